#include "typeset/pdfregeneration.h"

#include "typeset/chainpool.h"
#include "typeset/programvalues.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QList>
#include <QStringList>

PdfRegeneration::PdfRegeneration(ProgramValues &values, Dialogs &dialogs, const ProgramNames &names)
    : m_values(values)
    , m_dialogs(dialogs)
    , m_names(names)
{
}

PdfRegeneration::Result PdfRegeneration::run(const QString &taskPath)
{
    m_record = {};

    const QString dir = IncludeBackslash(ExcludeBackslash(taskPath));
    const PdfChain::Document sheets[] = {PdfChain::Document::Problem, PdfChain::Document::Solution};
    QList<ChainPool::Job> jobs;
    for (const PdfChain::Document document : sheets)
        jobs.append(ChainPool::sheet(m_values.RootDir, document, QString(), QString(), dir));

    Result result;
    QList<Message> &messages = result.messages;
    {
        // No progress window (and so no cancel): the caller shows that the run is going
        // on, and what the pool has to say comes back in the result.
        ChainPool pool(m_values, m_dialogs, m_names);
        pool.setQuiet(true);
        pool.setParallel(int(jobs.size()));
        // The window must not take a second run or an edit while this one works on the
        // task.
        pool.setInputHeld(true);
        // An empty source is named, as in the batch build, rather than typeset.
        ChainPool::Hooks hooks;
        QStringList refusedSource(jobs.size());
        hooks.refusal = [&](int job) { return ChainPool::sheetWithoutText(jobs[job], &refusedSource[job]); };
        const ChainPool::Result ran = pool.run(jobs, Texts::PdfNotice, hooks);

        for (int i = 0; i < jobs.size(); ++i) {
            const ChainPool::JobResult &r = ran.jobs[i];
            m_record.of(sheets[i]) = r.record;
            // A program the pool found missing stopped every sheet that had not ended.
            const bool started = r.ended ? !r.notStarted : !ran.startFailed;
            if (!started) {
                QStringList why;
                if (r.notStarted)
                    why << r.failure->error;
                else if (!ran.startFailure.isEmpty())
                    why << ran.startFailure;
                for (const QString &text : why)
                    messages.append({text, QString(), 0});
                // "Protokoll" says why nothing ran rather than showing an earlier run.
                if (r.record.isEmpty())
                    m_record.of(sheets[i]) = why.join(u'\n');
                messages.append({sheets[i] == PdfChain::Document::Problem ? Texts::ProblemPdfFailed
                                                                           : Texts::SolutionPdfFailed(),
                                 QString(), 0});
            } else if (r.failure) {
                // A document with errors is not made: the old PDF stays, and the user
                // learns where the first error is.
                ChainFailure f = *r.failure;
                if (!refusedSource[i].isEmpty()) {
                    // "Zur Stelle" opens the empty source; "Protokoll" says why nothing ran.
                    f.file = refusedSource[i];
                    f.line = 1;
                    m_record.of(sheets[i]) = f.error;
                }
                messages.append({f.inLog ? Texts::LatexErrorAt(f.file, f.line, f.error) : f.error,
                                 f.taskSource(), f.line});
            }
            if (sheets[i] == PdfChain::Document::Solution)
                result.solutionStarted = started;
        }
    }
    return result;
}
