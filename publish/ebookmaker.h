#pragma once

#include "typeset/chainfailure.h"
#include "typeset/isolatedchain.h"
#include "typeset/programnames.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;
class TreeNode;
struct ProgramValues;

// Makes the HTML pages of an e-book: for every node labelled exactly "Aufgabe.tex" the
// problem and the solution go through latex, tex4ht and t4ht, and the page and style
// sheet that the chain leaves ("UebAufgH.html/.css", "UebAufgLoesH.html/.css") are
// collected into ".ebook" as "A_00001.html", "L_00001.html" and so on, numbered in tree
// order. The chains run in a ChainPool, as many at once as there are cores, each in a
// temporary directory of its own (IsolatedChain): latex runs in the task's directory
// and writes there, so the root's templates never stand in for the task's sources, and
// no chain finds what another one left. A page is collected as soon as its chain ends,
// under the number its task has in the tree. A progress window shows "Aufgabe k von n"
// as the tasks start; its cancel stops the running programs, and the pages collected
// so far stay.
//
// Before the first run the wrappers are checked for tex4ht: without it latex makes a
// DVI that tex4ht turns into plain text. After each chain its page is looked at: one
// that is missing, is no HTML (never collected) or shows nothing, and one whose latex
// log holds an error, gives a row of the error report with the log reader's reason.
// The run ends with the report and a message that names the folder.
class EbookMaker
{
public:
    enum class Document { Problem, Solution };
    // What a page the chain left shows.
    enum class PageContent { NotHtml, Empty, Content };

    struct Step {
        QString program;
        QStringList arguments;
        QString workingDir;
    };

    inline static const QString EbookDir = QStringLiteral(".ebook");

    EbookMaker(const ProgramValues &values, Dialogs &dialogs, const ProgramNames &names = ProgramNames::native());

    // Chains at once; defaults to the number of cores.
    void setParallel(int chains) { m_parallel = qMax(1, chains); }

    // The three steps for one document of the task in taskDir: latex on the root's
    // wrapper with the task directory as working directory and scratchDir as output
    // directory, then tex4ht and t4ht in scratchDir.
    static QList<Step> chain(Document document, const ProgramValues &values, const ProgramNames &names,
                             const QString &taskDir, const QString &scratchDir);
    // "UebAufgH" or "UebAufgLoesH".
    static QString wrapperBase(Document document);
    // The counter with at least five digits: "00001", "99999", "100000".
    static QString pageNumber(int counter);

    // Walks the nodes after start in pre-order. Returns the number of tasks whose
    // chains ran to the end (all of them unless cancelled). Missing wrappers and
    // programs are named at once and nothing runs, as do pages that would be collected
    // through a link out of the collection. Each chain runs in a scratch directory of
    // its own, so the root gets no scratch files.
    int run(const TreeNode *start);
    bool canceled() const { return m_canceled; }

    // The wrappers and programs the chains need but do not find.
    QStringList missingPieces() const;
    // The wrappers that do not load tex4ht.
    QStringList wrappersWithoutTex4ht() const;
    // Whether a wrapper's text loads tex4ht (\usepackage, \RequirePackage or \input
    // outside comments).
    static bool loadsTex4ht(const QString &wrapperText);
    static PageContent pageContent(const QByteArray &html);

    // Rows for the tasks whose pages are missing, empty or made with a LaTeX error;
    // without it they are named in a message.
    void setFailureReport(std::function<void(const QList<ChainFailure> &, int total)> show)
    {
        m_showFailures = std::move(show);
    }
    // Offers "Im Browser öffnen" in the end message; the first page is handed over.
    void setBrowserOpener(std::function<void(const QString &)> open) { m_openInBrowser = std::move(open); }
    // The rows of the last run, one per task and source.
    const QList<ChainFailure> &failures() const { return m_failures; }

private:
    // The page's path in ".ebook" without its extension.
    QString pagePath(Document document, const QString &page) const;
    // The page with each picture it names copied beside it as "<target>-<n>.<ext>" and
    // named so; what cannot be copied is added to missing and keeps its name.
    QByteArray withPictures(const QByteArray &page, const QString &target, const QString &taskDir,
                            const QString &scratchDir, QStringList &missing) const;
    // Why the document's own source of the task (report.dir) is empty or only comments,
    // or empty; then its page of an earlier run goes and a row names the source.
    QString refusedWithoutText(Document document, const QString &page, const ChainFailure &report,
                               QList<ChainFailure> &rows);
    // The page and style sheet that the chain left in its directory; whether a page was
    // collected. A page that is missing, no HTML or empty, or an error in latex's log,
    // adds a row for the task (report names it).
    bool collect(Document document, const QString &page, const ChainFailure &report,
                 const IsolatedChain::Result &chain, QList<ChainFailure> &rows);
    // The report and the message at the end of a run over total tasks.
    void finish(int done, int total);

    const ProgramValues &m_values;
    Dialogs &m_dialogs;
    const ProgramNames &m_names;
    int m_parallel;
    bool m_canceled = false;
    QList<ChainFailure> m_failures;
    QString m_firstPage;
    int m_pages = 0;
    std::function<void(const QList<ChainFailure> &, int)> m_showFailures;
    std::function<void(const QString &)> m_openInBrowser;
};

// The start flag /x: the pages of the collection from its first top-level node;
// nothing happens without one.
void MakeEbook(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs);
// The same from the window: the failures in its report, the pages in the browser.
void MakeEbook(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs,
               std::function<void(const QList<ChainFailure> &, int total)> showFailures,
               std::function<void(const QString &)> openInBrowser);
