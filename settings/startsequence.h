#pragma once

#include "typeset/programvalues.h"

#include <QString>

class Dialogs;

// The steps of the main window's creation that settle the program-wide values:
// read this PC's section, search missing tools, offer a section for this PC, settle
// noTeX, write the batch script, name the saves a crash cut short. Loading the tree
// follows in the window.
class StartSequence
{
public:
    struct Environment {
        QString programDir; // with trailing delimiter
        QString pcName;
    };

    // The tool searches, run between reading and the offer when PDF-only mode is off.
    // Returns true when the user accepted a search, which makes the offer due.
    class ToolSearch
    {
    public:
        virtual ~ToolSearch() = default;
        virtual bool searchTools(ProgramValues &values, Dialogs &dialogs) = 0;
    };

    // Writes the batch script; runs only while typesetting is available.
    class ScriptWriter
    {
    public:
        virtual ~ScriptWriter() = default;
        virtual void writeScript(const ProgramValues &values, Dialogs &dialogs) = 0;
    };

    StartSequence(Environment env, Dialogs &dialogs);
    void setToolSearch(ToolSearch *search) { m_search = search; }
    void setScriptWriter(ScriptWriter *writer) { m_writer = writer; }

    ProgramValues run();

private:
    Environment m_env;
    Dialogs &m_dialogs;
    ToolSearch *m_search = nullptr;
    ScriptWriter *m_writer = nullptr;
};
