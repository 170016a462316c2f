#pragma once

#include "typeset/chainfailure.h"
#include "typeset/isolatedchain.h"
#include "typeset/programnames.h"
#include "typeset/programvalues.h"
#include "util/dialogs.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// Runs PDF or page chains (IsolatedChain), as many at once as there are cores, each in a
// temporary directory of its own, under a progress window whose cancel stops the
// running programs; what finished before stays. Before anything runs, the chain's
// programs are looked for: one that cannot be started is reported once with the
// runner's message and nothing runs. One that goes missing during the run is reported
// the same way, once, and nothing further is started. Each chain's end is kept with its
// own job, whatever order the chains end in.
class ChainPool
{
public:
    struct Job {
        IsolatedChain::Job chain;
        ChainFailure report; // label, relPath, dir and pdf that a failure of this job names
    };

    struct JobResult {
        bool ended = false;                  // built or failed; false: canceled or never started
        std::optional<ChainFailure> failure; // why it failed: the job's report with file, line, error
        QString record;                      // the programs, their exit codes and the log's excerpt
        bool notStarted = false;             // failed because one of its programs could not be started
        bool built() const { return ended && !failure; }
    };

    struct Result {
        QList<JobResult> jobs; // in the order of the jobs given
        bool canceled = false;
        bool startFailed = false; // a program could not be started; its message was shown
        QString startFailure;     // that message (when quiet: not shown)
    };

    struct Hooks {
        // Before job i is handed over or refused: the progress text; false cancels the run.
        std::function<bool(Dialogs::Progress &, int job)> starting;
        // Why job i is not handed to the programs at all, or empty.
        std::function<QString(int job)> refusal;
        // Job i ended, built or failed; ended: how many jobs have ended so far.
        std::function<void(Dialogs::Progress &, int job, int ended)> ended;
        // Job i's programs ran (before ended): the chain's result, for a page chain
        // with its directory still there.
        std::function<void(int job, const IsolatedChain::Result &chain)> chainEnded;
    };

    ChainPool(const ProgramValues &values, Dialogs &dialogs,
              const ProgramNames &names = ProgramNames::native());

    // Chains at once; defaults to the number of cores.
    void setParallel(int chains) { m_parallel = qMax(1, chains); }
    // Where the temporary directories go; defaults to the system's.
    void setScratchBase(const QString &dir) { m_scratchBase = dir; }
    // Held: clicks and keys wait until the run is over, for a caller whose window takes
    // none meanwhile (a notice instead of the progress window). Off by default.
    void setInputHeld(bool held) { m_inputHeld = held; }
    // Quiet: no progress window (so no cancel; hooks are not called) and the message of a
    // program that cannot be started is left in the result for the caller to show.
    void setQuiet(bool quiet) { m_quiet = quiet; }

    // Blocks until every job has ended, the user canceled or a program went missing;
    // the window stays alive meanwhile.
    Result run(const QList<Job> &jobs, const QString &progressTitle, const Hooks &hooks = {});

    // The job that makes one sheet of a task: the root's wrapper typeset in the task's
    // directory dir (trailing delimiter), its PDF replaced there.
    static Job sheet(const QString &rootDir, PdfChain::Document document, const QString &label,
                     const QString &relPath, const QString &dir);

    // Why a sheet job is not to run: its own source (Loesung.tex for Loesung.pdf, else
    // Aufgabe.tex) is empty or only comments. With a wrapper that brings text of its own
    // latex would make a page, and a solution sheet would show the problem alone; either
    // would pass as built. Empty when it has text; else *source names that source.
    static QString sheetWithoutText(const Job &job, QString *source);
    // The row a chain that did not build leaves in the error report: the LaTeX error
    // with its file and line, or the reason.
    static ChainFailure failure(const ChainFailure &report, const IsolatedChain::Result &chain);

private:
    // The error number of the first of the jobs' programs that cannot be started, or 0.
    int missingProgram(const QList<Job> &jobs) const;

    const ProgramValues &m_values;
    Dialogs &m_dialogs;
    const ProgramNames &m_names;
    int m_parallel;
    QString m_scratchBase;
    bool m_inputHeld = false;
    bool m_quiet = false;
};
