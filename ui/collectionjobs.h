#pragma once

#include <QChar>
#include <QList>
#include <QString>

#include <functional>

class CollectionSession;
class Dialogs;
struct ChainFailure;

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

    // How the window shows what the web page and the e-book made: a page in the
    // browser, and the tasks without a page in the report window.
    void setBrowserOpener(std::function<void(const QString &)> open) { m_openInBrowser = std::move(open); }
    void setFailureReport(std::function<void(const QList<ChainFailure> &, int)> show)
    {
        m_showFailures = std::move(show);
    }

    // As /w and /x: from the collection's first top-level node.
    void writeWeb();
    void writeEbook();
    // As /c, /s, /z and /u (with /p: onlyPdf), from the collection root.
    void distribute(QChar letter, bool onlyPdf);

private:
    CollectionSession &m_session;
    Dialogs &m_dialogs;
    std::function<void(const QString &)> m_openInBrowser;
    std::function<void(const QList<ChainFailure> &, int)> m_showFailures;
};
