#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

class CollectionSession;
class Dialogs;
class DocumentView;
class ErrorReportWindow;
class QAction;
class QWidget;
class TreeNode;
class TreePanel;
class Worksheet;
class WorksheetWindow;
struct BatchTask;
struct ChainFailure;
struct SourceRef;

// What the window builds with TeX: one task's PDFs, every task below a topic, and
// worksheets; failures of the last run are listed in one error report window. Its
// entries of the tree's context menu are added here.
class BuildActions : public QObject
{
    Q_OBJECT
public:
    // window: the parent of the worksheet and report windows.
    BuildActions(CollectionSession &session, TreePanel &tree, DocumentView &document,
                 Dialogs &dialogs, QWidget *window);

    // Builds the PDFs of every task below start: the out-of-date ones, or all. Ends with
    // the error report or a short message.
    void buildPdfsBelow(const TreeNode *start, bool all);
    // The same for the node the context menu was opened for.
    void buildPdfsHere(bool all);
    // The out-of-date PDFs of every task of the collection, with one report.
    void buildCollectionPdfs();
    // Produces the worksheet's sources and PDFs and shows its problem sheet.
    void makeSheet(const Worksheet &sheet);
    void showWorksheet();
    // "Bücher schreiben" and "Bücher setzen": the books from the collection's first
    // top-level node, typeset or not. What the check finds unusable is listed in the
    // report window, which offers to go on without those tasks (accepted: the rows the
    // teacher agreed to leave out).
    void makeBooks(bool typeset, const QStringList &accepted = {});

    // Lists the documents a run could not make in the report window (the last one goes).
    void showReport(const QList<ChainFailure> &failures, int total);

    // Whether PDFs can be built below node: a topic or a task, with TeX at hand.
    static bool canBuildBelow(const TreeNode *node, bool noTeX);

    WorksheetWindow *worksheetWindow() const { return m_worksheet; }
    // The report of the last run with failures while it is open; else nullptr.
    ErrorReportWindow *reportWindow() const;

signals:
    // Before a PDF that may be in view is rewritten: the view lets go of it.
    void letGoOfDocument();
    // The selected task's files may have changed: show them again.
    void selectionOutdated();
    // A document was made and is to be shown in front.
    void documentMade(const QString &pdf);
    // "Zur Stelle" or a row of the error report: the source at path, at that line.
    void sourceLineWanted(const QString &path, int line);

private:
    void onContextMenuAboutToShow(const TreeNode *node);
    // After F9: the task's new PDF in front.
    void showRebuiltPdf(const TreeNode *task);
    // A LaTeX error in a task's source: offers "Zur Stelle".
    void onLatexError(const TreeNode *task, const SourceRef &where);
    void buildPdfsOf(const QList<BatchTask> &tasks, const QString &nothingToDo);
    void addPopupTaskToWorksheet();
    void showBookCheck(const QList<ChainFailure> &rows, const QStringList &keys, bool typeset);

    CollectionSession &m_session;
    TreePanel &m_tree;
    DocumentView &m_document;
    Dialogs &m_dialogs;
    QWidget *m_window;
    WorksheetWindow *m_worksheet = nullptr;
    bool m_worksheetPlaced = false;
    QPointer<ErrorReportWindow> m_report;
    QAction *m_buildStale = nullptr;
    QAction *m_buildAll = nullptr;
    QAction *m_buildCollection = nullptr;
    QAction *m_addToWorksheet = nullptr;
    QAction *m_showWorksheet = nullptr;
};
