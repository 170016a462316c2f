#pragma once

#include <QChar>

class CollectionSession;
class Dialogs;

// The whole-collection jobs of the "Sammlung" menu: the same generators and the same
// copy and archive runs as the command-line switches, on the collection in the window.
class CollectionJobs
{
public:
    CollectionJobs(CollectionSession &session, Dialogs &dialogs)
        : m_session(session)
        , m_dialogs(dialogs)
    {
    }

    // As /w and /x: from the collection's first top-level node.
    void writeWeb();
    void writeEbook();
    // As /c, /s, /z and /u (with /p: onlyPdf), from the collection root.
    void distribute(QChar letter, bool onlyPdf);

private:
    CollectionSession &m_session;
    Dialogs &m_dialogs;
};
