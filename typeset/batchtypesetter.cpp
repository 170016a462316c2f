#include "typeset/batchtypesetter.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "typeset/chainpool.h"
#include "typeset/latexlog.h"
#include "typeset/typesetrecords.h"
#include "util/dialogs.h"
#include "util/safewrite.h"
#include "util/texts.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>

#include <vector>

namespace {

// Why a task cannot be handed to the programs at all, or empty.
QString refusal(const QString &rootDir, const BatchTask &task)
{
    // A task directory that leads out of the collection (a symlink) gets nothing written.
    if (!IsBelowRoot(task.dir, rootDir))
        return Texts::TaskOutsideRoot;
    // latex would wait for ever on a pipe.
    for (const QString &name : {Layout::ProblemSource, Layout::SolutionSource}) {
        const QFileInfo source(task.dir + name);
        if (source.exists() && !source.isFile())
            return Texts::NotAPlainFile(name);
    }
    return QString();
}

} // namespace

BatchTypesetter::BatchTypesetter(const ProgramValues &values, Dialogs &dialogs, const ProgramNames &names)
    : m_values(values)
    , m_dialogs(dialogs)
    , m_names(names)
    , m_parallel(qMax(1, QThread::idealThreadCount()))
{
}

BatchResult BatchTypesetter::run(const QList<BatchTask> &tasks)
{
    BatchResult result;
    result.total = int(tasks.size());
    QElapsedTimer clock;
    clock.start();
    if (tasks.isEmpty())
        return result;

    QList<ChainPool::Job> jobs;
    QList<int> taskOf; // per job
    for (int i = 0; i < tasks.size(); ++i) {
        const BatchTask &task = tasks[i];
        for (const bool solution : {false, true}) {
            if (!(solution ? task.solution : task.problem))
                continue;
            taskOf.append(i);
            jobs.append(ChainPool::sheet(m_values.RootDir,
                                         solution ? PdfChain::Document::Solution : PdfChain::Document::Problem,
                                         task.label, task.relPath, task.dir));
        }
    }

    // The progress window counts tasks, not documents.
    int tasksStarted = 0;
    int lastTask = -1;
    ChainPool::Hooks hooks;
    hooks.starting = [&](Dialogs::Progress &progress, int job) {
        const BatchTask &task = tasks[taskOf[job]];
        if (taskOf[job] != lastTask) {
            lastTask = taskOf[job];
            ++tasksStarted;
        }
        return progress.update(tasksStarted, result.total,
                               Texts::BatchItem(task.label, task.relPath));
    };
    QStringList refusedFile(jobs.size()); // per job: the source a refusal names
    hooks.refusal = [&](int job) {
        const BatchTask &task = tasks[taskOf[job]];
        if (const QString refused = refusal(m_values.RootDir, task); !refused.isEmpty())
            return refused;
        return ChainPool::sheetWithoutText(jobs[job], &refusedFile[job]);
    };

    ChainPool pool(m_values, m_dialogs, m_names);
    pool.setParallel(m_parallel);
    pool.setScratchBase(m_scratchBase);
    const ChainPool::Result ran = pool.run(jobs, Texts::BatchTitle, hooks);
    result.canceled = ran.canceled;
    result.startFailed = ran.startFailed;
    // Each sheet that ran leaves its record for "Protokoll".
    for (int job = 0; m_records && job < jobs.size(); ++job) {
        if (!ran.jobs[job].record.isEmpty())
            m_records->keep(tasks[taskOf[job]].dir,
                            jobs[job].report.pdf == Layout::SolutionPdf ? PdfChain::Document::Solution
                                                                         : PdfChain::Document::Problem,
                            ran.jobs[job].record);
    }

    // A task is made when all its documents were: the ones asked for ended without a
    // failure and, unless the run broke off, both its PDFs are there. One whose solution
    // was never asked for (no Loesung.tex) is left with only Aufgabe.pdf and counts as a
    // failure.
    QList<QList<ChainFailure>> failed(tasks.size());
    std::vector<bool> done(tasks.size(), true);
    for (int job = 0; job < jobs.size(); ++job) {
        const ChainPool::JobResult &r = ran.jobs[job];
        if (r.failure) {
            failed[taskOf[job]].append(*r.failure);
            // The report's row opens that source.
            if (!refusedFile[job].isEmpty())
                failed[taskOf[job]].back().file = refusedFile[job];
        }
        if (!r.ended)
            done[taskOf[job]] = false;
    }
    for (int i = 0; i < tasks.size(); ++i) {
        if (!result.canceled && !result.startFailed && failed[i].isEmpty()) {
            for (const QString &pdf : {Layout::ProblemPdf, Layout::SolutionPdf}) {
                if (!QFileInfo(tasks[i].dir + pdf).isFile()) {
                    failed[i].append(ChainFailure{tasks[i].label, tasks[i].relPath, tasks[i].dir, pdf,
                                                  QString(), 0, Texts::PdfNotThere(pdf)});
                    break;
                }
            }
        }
        if (done[i] && failed[i].isEmpty())
            ++result.built;
        result.failures += failed[i];
    }
    result.failures = MergeFailures(result.failures);
    result.milliseconds = clock.elapsed();
    return result;
}
