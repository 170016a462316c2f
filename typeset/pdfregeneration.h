#pragma once

#include "typeset/pdfchain.h"
#include "typeset/typesetrecords.h"

#include <QProcessEnvironment>
#include <QString>
#include <QList>
#include <QStringList>

#include <functional>

class Dialogs;
struct ProgramNames;
struct ProgramValues;

// Rebuilds a task's Aufgabe.pdf and Loesung.pdf: the problem chain, then the solution
// chain, each program waited for, under a notice that goes whatever happens. The chain
// is the batch's: its scratch files go to a temporary directory, never into the root.
class PdfRegeneration
{
public:
    // RunProgram's signature, so tests can stand in for the outside programs.
    using Runner = std::function<bool(const QString &program, const QString &parameters,
                                      const QString &workingDir, int showMode, bool wait,
                                      Dialogs &dialogs, const QProcessEnvironment &extraEnvironment)>;

    struct Callbacks {
        // Before anything runs: the view lets go of the task's PDF (the help page).
        std::function<void()> showHelpPage;
        // After a solution chain whose programs all started: show the task's PDFs again.
        std::function<void()> showTaskAgain;
        // Set: a LaTeX error in a source of the task offers "Zur Stelle", which calls
        // this with the source's path and the line.
        std::function<void(const QString &path, int line)> goToSource;
    };

    PdfRegeneration(ProgramValues &values, Dialogs &dialogs, Callbacks callbacks);
    PdfRegeneration(ProgramValues &values, Dialogs &dialogs, Callbacks callbacks, Runner runner,
                    const ProgramNames &names);

    // taskPath: the selected node's path (NodePath); for a link that is its target's
    // directory, so the target's PDFs are rebuilt. Sets GhostScriptExe. True when every
    // program of the solution chain started.
    bool run(const QString &taskPath);
    // What the last run did, per sheet: each program with its arguments, and the part
    // of latex's log around an error.
    const TypesetRecord &record() const { return m_record; }

private:
    // One sheet's chain, its record kept in m_record.
    bool runChain(PdfChain::Document document, const QString &workDir);
    bool runSteps(PdfChain::Document document, const QString &workDir);

    ProgramValues &m_values;
    Dialogs &m_dialogs;
    Callbacks m_callbacks;
    Runner m_runner;
    const ProgramNames &m_names;
    QStringList m_protocol; // of the chain running now
    TypesetRecord m_record;
    // Shown once the notice is gone, so that nothing hides them.
    struct Pending {
        QString text;
        QString source; // the task's file the error lies in; empty: none
        int line = 0;
    };
    QList<Pending> m_pending;
};
