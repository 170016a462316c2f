#pragma once

#include "typeset/programnames.h"
#include "typeset/typesetrecords.h"

#include <QList>
#include <QString>

class Dialogs;
struct ProgramValues;

// Rebuilds a task's Aufgabe.pdf and Loesung.pdf: the batch's two jobs for the task, run
// by the chain pool, so that scratch files go to temporary directories, never into the
// root. It shows nothing itself: what the run has to say comes back in the result, the
// problem's messages before the solution's, for the caller to tell.
class PdfRegeneration
{
public:
    struct Message {
        QString text;
        QString source; // the task's source the error lies in; empty: none
        int line = 0;   // from 1, with source
    };
    struct Result {
        // Every program of the solution chain started: the task's PDFs are worth showing.
        bool solutionStarted = false;
        QList<Message> messages;
    };

    PdfRegeneration(ProgramValues &values, Dialogs &dialogs, const ProgramNames &names = ProgramNames::native());

    // taskPath: the selected node's path (NodePath); for a link that is its target's
    // directory, so the target's PDFs are rebuilt. Clicks and keys wait until it returns.
    Result run(const QString &taskPath);
    // What the last run did, per sheet: each program with its arguments, and the part
    // of latex's log around an error.
    const TypesetRecord &record() const { return m_record; }

private:
    ProgramValues &m_values;
    Dialogs &m_dialogs;
    const ProgramNames &m_names;
    TypesetRecord m_record;
};
