#pragma once

#include "typeset/chainfailure.h"

#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class Dialogs;
class QTemporaryDir;
class TreeNode;
struct ProgramNames;
struct ProgramValues;

// Makes the HTML pages of an e-book: for every node labelled exactly "Aufgabe.tex" the
// problem and then the solution go through latex, tex4ht and t4ht, and the page and
// style sheet that the chain leaves ("UebAufgH.html/.css", "UebAufgLoesH.html/.css")
// are collected into ".ebook" as "A_00001.html", "L_00001.html" and so on, numbered
// in tree order. Each chain works in a temporary directory of its own, as the PDF
// chains do (IsolatedChain): latex runs in the task's directory and writes there, so
// the root's templates never stand in for the task's sources, and no chain finds what
// the one before it left. A progress window shows "Aufgabe k von n" and repaints while
// the programs run; its cancel stops the run after the program at work, and the pages
// collected so far stay.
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

    // RunProgramAndWait's signature, so tests can stand in for the outside programs.
    using Runner = std::function<bool(const QString &program, const QStringList &arguments,
                                      const QString &workingDir, int showMode, Dialogs &dialogs,
                                      const std::function<void()> &whileWaiting,
                                      const QProcessEnvironment &extraEnvironment)>;

    struct Step {
        QString program;
        QStringList arguments;
        QString workingDir;
    };

    inline static const QString EbookDir = QStringLiteral(".ebook");

    EbookMaker(const ProgramValues &values, Dialogs &dialogs);
    EbookMaker(const ProgramValues &values, Dialogs &dialogs, Runner runner,
               const ProgramNames &names);
    ~EbookMaker();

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
    // chains ran to the end (all of them unless cancelled). Missing wrappers (and, with
    // the real programs, missing TeX4ht programs) are named at once and nothing runs,
    // as do pages that would be collected through a link out of the collection. Each
    // chain runs in a scratch directory of its own, so the root gets no scratch files.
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
    // One chain in a new scratch directory; false when a program could not be started
    // (or the directory not made). Stops early on a cancel.
    bool runChain(Document document, const QString &taskDir);
    // The page with each picture it names copied beside it as "<target>-<n>.<ext>" and
    // named so; what cannot be copied is added to missing and keeps its name.
    QByteArray withPictures(const QByteArray &page, const QString &target, const QString &taskDir,
                            QStringList &missing) const;
    // Whether the document's own source of the task is empty or only comments; then its
    // page of an earlier run goes and a row names the source.
    bool refusedWithoutText(Document document, const QString &page, const TreeNode *task, const QString &taskDir);
    // The page and style sheet of the last chain, then its scratch directory goes. A
    // page that is missing, no HTML or empty, or an error in latex's log, adds a row
    // for task (its directory taskDir).
    void collect(Document document, const QString &page, const TreeNode *task, const QString &taskDir);
    // The report and the message at the end of a run over total tasks.
    void finish(int done, int total);

    const ProgramValues &m_values;
    Dialogs &m_dialogs;
    Runner m_runner;
    const ProgramNames &m_names;
    std::function<void()> m_whileWaiting;
    std::unique_ptr<QTemporaryDir> m_scratch;
    bool m_canceled = false;
    QList<ChainFailure> m_failures;
    QString m_firstPage;
    int m_pages = 0;
    std::function<void(const QList<ChainFailure> &, int)> m_showFailures;
    std::function<void(const QString &)> m_openInBrowser;
    // Only the real programs are looked for; a stand-in runner needs none.
    bool m_checkPrograms = false;
};

// The start flag /x: the pages of the collection from its first top-level node;
// nothing happens without one.
void MakeEbook(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs);
// The same from the window: the failures in its report, the pages in the browser.
void MakeEbook(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs,
               std::function<void(const QList<ChainFailure> &, int total)> showFailures,
               std::function<void(const QString &)> openInBrowser);
