#pragma once

#include "typeset/programnames.h"
#include "typeset/typesetrecords.h"

#include <QString>

#include <functional>

class Dialogs;
struct ProgramValues;

// Rebuilds a task's Aufgabe.pdf and Loesung.pdf under a notice that goes whatever
// happens: the batch's two jobs for the task, run by the chain pool, so that scratch
// files go to temporary directories, never into the root. What the run has to say is
// shown once the notice is gone, the problem's messages before the solution's.
class PdfRegeneration
{
public:
    struct Callbacks {
        // Before anything runs: the view lets go of the task's PDF (the help page).
        std::function<void()> showHelpPage;
        // After a solution chain whose programs all started: show the task's PDFs again.
        std::function<void()> showTaskAgain;
        // Set: a LaTeX error in a source of the task is handed here (the source's path,
        // the line and the message) instead of being shown; the caller decides whether
        // to offer the place. False: the messages after it are not shown.
        std::function<bool(const QString &path, int line, const QString &text)> sourceError;
    };

    PdfRegeneration(ProgramValues &values, Dialogs &dialogs, Callbacks callbacks,
                    const ProgramNames &names = ProgramNames::native());

    // taskPath: the selected node's path (NodePath); for a link that is its target's
    // directory, so the target's PDFs are rebuilt. True when every program of the
    // solution chain started.
    bool run(const QString &taskPath);
    // What the last run did, per sheet: each program with its arguments, and the part
    // of latex's log around an error.
    const TypesetRecord &record() const { return m_record; }

private:
    ProgramValues &m_values;
    Dialogs &m_dialogs;
    Callbacks m_callbacks;
    const ProgramNames &m_names;
    TypesetRecord m_record;
};
