#include "typeset/batchtypesetter.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "typeset/isolatedchain.h"
#include "typeset/programrunner.h"
#include "typeset/typesetrecords.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// How often the progress window repaints and takes a cancel while programs run.
constexpr int KeepAliveMs = 100;

struct Job {
    int task = 0;
    bool solution = false;
};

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

    // A missing program would fail every task alike: one message, before anything runs.
    const QString programs[] = {m_values.MikTexDir + m_names.latex, m_values.MikTexDir + m_names.dvips,
                                m_values.GhostScriptDir + m_names.ghostScriptExe(m_values.GhostScriptDir)};
    const auto programProblem = [](const QString &program) {
        QProcess probe;
        return PrepareProgram(probe, program, QString(), QString(), ShowNormal);
    };
    for (const QString &program : programs) {
        if (const int code = programProblem(program)) {
            m_dialogs.message(StartFailureText(code));
            result.startFailed = true;
            result.milliseconds = clock.elapsed();
            return result;
        }
    }

    QList<Job> jobs;
    for (int i = 0; i < tasks.size(); ++i) {
        if (tasks[i].problem)
            jobs.append({i, false});
        if (tasks[i].solution)
            jobs.append({i, true});
    }
    std::vector<int> remaining(tasks.size(), 0);
    for (const Job &job : jobs)
        ++remaining[job.task];
    std::vector<bool> failed(tasks.size(), false);
    QList<std::pair<Job, BatchFailure>> failures;

    const auto progress = m_dialogs.progress(Texts::BatchTitle);
    QEventLoop loop;
    const int chainCount = int(qMin<qsizetype>(m_parallel, jobs.size()));
    std::vector<std::unique_ptr<IsolatedChain>> chains;
    std::vector<Job> placeJob(chainCount);
    qsizetype next = 0;
    int running = 0;
    int tasksStarted = 0;
    int lastTask = -1;
    bool stop = false;

    const auto cancelAll = [&] {
        stop = true;
        result.canceled = true;
        for (auto &chain : chains)
            chain->cancel();
        running = 0;
        loop.quit();
    };
    const auto fail = [&](const Job &job, const QString &file, int line, const QString &error) {
        const BatchTask &task = tasks[job.task];
        failed[job.task] = true;
        failures.append({job, {task.label, task.relPath, task.dir,
                               job.solution ? Layout::SolutionPdf : Layout::ProblemPdf, file, line, error}});
    };
    const auto jobDone = [&](const Job &job) {
        if (--remaining[job.task] == 0 && !failed[job.task])
            ++result.built;
    };

    std::function<void(int)> startNext = [&](int place) {
        while (!stop && next < jobs.size()) {
            const Job job = jobs[next++];
            const BatchTask &task = tasks[job.task];
            if (job.task != lastTask) {
                lastTask = job.task;
                ++tasksStarted;
            }
            if (!progress->update(tasksStarted, result.total,
                                  Texts::BatchItem(tasksStarted, result.total, task.label, task.relPath))) {
                cancelAll();
                return;
            }
            if (stop)
                return;
            if (const QString refused = refusal(m_values.RootDir, task); !refused.isEmpty()) {
                fail(job, QString(), 0, refused);
                jobDone(job);
                continue;
            }
            placeJob[place] = job;
            ++running;
            chains[place]->start({m_values.RootDir + (job.solution ? Layout::SolutionWrapper : Layout::ProblemWrapper),
                                 ExcludeBackslash(task.dir),
                                 task.dir + (job.solution ? Layout::SolutionPdf : Layout::ProblemPdf)});
            return;
        }
        if (running == 0)
            loop.quit();
    };

    const auto finished = [&](int place, const IsolatedChain::Result &chainResult) {
        if (result.canceled)
            return;
        --running;
        const Job job = placeJob[place];
        if (m_records)
            m_records->keep(tasks[job.task].dir,
                            job.solution ? PdfChain::Document::Solution : PdfChain::Document::Problem,
                            chainResult.protocol);
        switch (chainResult.outcome) {
        case IsolatedChain::Result::Outcome::Built:
            break;
        case IsolatedChain::Result::Outcome::StartFailed:
            if (const int code = programProblem(chainResult.program)) {
                // The program itself is gone: say so once and start nothing more.
                if (!result.startFailed)
                    m_dialogs.message(StartFailureText(code));
                result.startFailed = true;
                stop = true;
            } else {
                fail(job, QString(), 0, StartFailureText(chainResult.startError));
            }
            break;
        case IsolatedChain::Result::Outcome::Failed:
            if (chainResult.latexError)
                fail(job, chainResult.latexError->file, chainResult.latexError->line,
                     LatexErrorMessage(*chainResult.latexError));
            else
                fail(job, QString(), 0, chainResult.reason);
            break;
        case IsolatedChain::Result::Outcome::Canceled:
            break;
        }
        if (chainResult.outcome != IsolatedChain::Result::Outcome::StartFailed || !stop)
            jobDone(job);
        startNext(place);
        if (stop && running == 0)
            loop.quit();
    };

    for (int place = 0; place < chainCount; ++place) {
        chains.push_back(std::make_unique<IsolatedChain>(m_values, m_scratchBase, m_names));
        QObject::connect(chains.back().get(), &IsolatedChain::finished, &loop,
                         [&finished, place](const IsolatedChain::Result &r) { finished(place, r); });
    }

    QTimer keepAlive;
    QObject::connect(&keepAlive, &QTimer::timeout, &loop, [&] {
        if (!stop && !progress->keepAlive())
            cancelAll();
    });
    keepAlive.start(KeepAliveMs);

    for (int place = 0; place < chainCount && !stop; ++place)
        startNext(place);
    // Everything may be over already (all refused, or canceled on the first update).
    if (running > 0)
        loop.exec();
    keepAlive.stop();
    chains.clear();

    // A task is made when both its PDFs are there: one whose solution was never asked
    // for (no Loesung.tex) is left with only Aufgabe.pdf and counts as a failure.
    if (!result.canceled && !result.startFailed) {
        for (int i = 0; i < tasks.size(); ++i) {
            if (failed[i])
                continue;
            for (const bool solution : {false, true}) {
                const QString pdf = solution ? Layout::SolutionPdf : Layout::ProblemPdf;
                if (!QFileInfo(tasks[i].dir + pdf).isFile() && !failed[i]) {
                    fail({i, solution}, QString(), 0, Texts::PdfNotThere(pdf));
                    if (remaining[i] == 0)
                        --result.built;
                }
            }
        }
    }
    std::stable_sort(failures.begin(), failures.end(), [](const auto &a, const auto &b) {
        return a.first.task != b.first.task ? a.first.task < b.first.task : !a.first.solution && b.first.solution;
    });
    QList<BatchFailure> rows;
    for (const auto &f : failures)
        rows.append(f.second);
    result.failures = MergeFailures(rows);
    result.milliseconds = clock.elapsed();
    return result;
}

QList<BatchFailure> MergeFailures(const QList<BatchFailure> &failures)
{
    QList<BatchFailure> rows;
    for (const BatchFailure &f : failures) {
        auto same = std::find_if(rows.begin(), rows.end(), [&f](const BatchFailure &row) {
            return row.dir == f.dir && row.file == f.file;
        });
        if (same == rows.end()) {
            rows.append(f);
        } else if (!same->pdf.split(QStringLiteral(", ")).contains(f.pdf)) {
            same->pdf += QStringLiteral(", ") + f.pdf;
        }
    }
    return rows;
}

int FailedTaskCount(const QList<BatchFailure> &failures)
{
    QStringList dirs;
    for (const BatchFailure &f : failures)
        if (!dirs.contains(f.dir))
            dirs.append(f.dir);
    return int(dirs.size());
}
