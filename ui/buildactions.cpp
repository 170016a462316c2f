#include "ui/buildactions.h"

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "publish/bookmaker.h"
#include "publish/booktypesetter.h"
#include "publish/worksheetmaker.h"
#include "typeset/batchtask.h"
#include "typeset/batchtypesetter.h"
#include "typeset/desktopopener.h"
#include "session/collectionsession.h"
#include "ui/documentview.h"
#include "ui/errorreportwindow.h"
#include "ui/placement.h"
#include "ui/selectionstate.h"
#include "ui/treemodel.h"
#include "ui/treepanel.h"
#include "ui/worksheetwindow.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QTreeView>

#include <utility>

BuildActions::BuildActions(CollectionSession &session, TreePanel &tree, DocumentView &document,
                           Dialogs &dialogs, QWidget *window)
    : QObject(window)
    , m_session(session)
    , m_tree(tree)
    , m_document(document)
    , m_dialogs(dialogs)
    , m_window(window)
{
    setObjectName(QStringLiteral("buildActions"));
    QMenu *menu = m_tree.contextMenu();
    menu->addSeparator();
    m_buildStale = menu->addAction(Texts::BuildStalePdfs);
    m_buildStale->setObjectName(QStringLiteral("buildStalePdfsAction"));
    m_buildAll = menu->addAction(Texts::BuildAllPdfs);
    m_buildAll->setObjectName(QStringLiteral("buildAllPdfsAction"));
    m_buildCollection = menu->addAction(Texts::BuildCollectionPdfs);
    m_buildCollection->setObjectName(QStringLiteral("buildCollectionPdfsAction"));
    menu->addSeparator();
    m_addToWorksheet = menu->addAction(Texts::AddToWorksheet);
    m_addToWorksheet->setObjectName(QStringLiteral("addToWorksheetAction"));
    m_showWorksheet = menu->addAction(Texts::ShowWorksheet);
    m_showWorksheet->setObjectName(QStringLiteral("showWorksheetAction"));
    // From anywhere in the window and the worksheet itself: brings the sheet to the front.
    m_showWorksheet->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    m_showWorksheet->setShortcutContext(Qt::WindowShortcut);
    window->addAction(m_showWorksheet);
    connect(&m_session, &CollectionSession::pdfsRebuilt, this, &BuildActions::showRebuiltPdf);
    connect(&m_session, &CollectionSession::latexError, this, &BuildActions::onLatexError);

    // Tasks are dragged from the tree onto the worksheet, whose uses the tooltips name.
    m_tree.model()->setDragMimeType(WorksheetWindow::TaskPathsMime);
    m_tree.treeView()->setDragEnabled(true);
    m_tree.treeView()->setDragDropMode(QAbstractItemView::DragOnly);
    m_worksheet = new WorksheetWindow(m_session.values().RootDir, m_dialogs, window);
    m_worksheet->setMaker([this](const Worksheet &sheet) { makeSheet(sheet); });
    m_worksheet->addAction(m_showWorksheet);

    connect(&m_tree, &TreePanel::contextMenuAboutToShow, this, &BuildActions::onContextMenuAboutToShow);
    connect(m_buildStale, &QAction::triggered, this, [this] { buildPdfsHere(false); });
    connect(m_buildAll, &QAction::triggered, this, [this] { buildPdfsHere(true); });
    connect(m_buildCollection, &QAction::triggered, this, &BuildActions::buildCollectionPdfs);
    connect(m_addToWorksheet, &QAction::triggered, this, &BuildActions::addPopupTaskToWorksheet);
    connect(m_showWorksheet, &QAction::triggered, this, &BuildActions::showWorksheet);
}

ErrorReportWindow *BuildActions::reportWindow() const
{
    return m_report;
}

void BuildActions::showRebuiltPdf(const TreeNode *task)
{
    // A source stays selected, with its text and editing mode; the new PDF is in front
    // until the source is shown again ("Zur Stelle", "Datei neu laden").
    if (SelectionKindOf(m_tree.selectedNode()) != SelectionKind::Source) {
        emit selectionOutdated();
        return;
    }
    const QString pdf = TaskPdf(task);
    if (!pdf.isEmpty())
        emit documentMade(pdf);
}

void BuildActions::onLatexError(const TreeNode *, const SourceRef &where)
{
    if (m_dialogs.choose(where.text, {Texts::Ok, Texts::GoToSource}, 0, 0) != 1)
        return;
    m_session.stopErrorReports();
    emit sourceLineWanted(where.file, where.line);
}

void BuildActions::onContextMenuAboutToShow(const TreeNode *node)
{
    m_addToWorksheet->setEnabled(IsTaskNode(node));
    // The menu of the whole collection has no entry to add.
    m_addToWorksheet->setVisible(node != nullptr);
    for (QAction *build : {m_buildStale, m_buildAll}) {
        build->setVisible(canBuildBelow(node, false));
        build->setEnabled(!m_session.values().noTeX);
    }
    // Offered on every node too: a tree opened all the way may leave no room beside it.
    m_buildCollection->setEnabled(!m_session.values().noTeX);
}

bool BuildActions::canBuildBelow(const TreeNode *node, bool noTeX)
{
    // Topics and tasks only; a source node has no tasks below it.
    const SelectionKind kind = SelectionKindOf(node);
    return !noTeX && (kind == SelectionKind::Task || kind == SelectionKind::Other);
}

void BuildActions::buildPdfsHere(bool all)
{
    buildPdfsBelow(m_tree.popupNode(), all);
}

void BuildActions::buildPdfsBelow(const TreeNode *start, bool all)
{
    if (!start || m_session.values().noTeX)
        return;
    buildPdfsOf(CollectBatchTasks(m_session.tree(), start, !all), Texts::NoTasksToBuild);
}

void BuildActions::buildCollectionPdfs()
{
    if (m_session.values().noTeX)
        return;
    // The root is no row of the tree: every task of the collection.
    buildPdfsOf(CollectBatchTasks(m_session.tree(), nullptr, true), Texts::NoCollectionTasksToBuild);
}

void BuildActions::buildPdfsOf(const QList<BatchTask> &tasks, const QString &nothingToDo)
{
    if (tasks.isEmpty()) {
        m_dialogs.message(nothingToDo);
        return;
    }
    if (m_report)
        m_report->close();

    BatchTypesetter batch(m_session.values(), m_dialogs);
    batch.setRecords(&m_session.records());
    const BatchResult result = batch.run(tasks);

    // A task in view shows its new PDFs; a source with the user's edits is left alone.
    if (SelectionKindOf(m_tree.selectedNode()) == SelectionKind::Task)
        emit selectionOutdated();
    if (result.startFailed)
        return;
    if (!result.failures.isEmpty())
        showReport(result.failures, result.total);
    // Always how many were made, how many failed and how long it took.
    if (result.canceled)
        m_dialogs.message(Texts::BatchCanceled(result.built, result.total));
    else if (!result.failures.isEmpty())
        m_dialogs.message(Texts::BatchSummary(result.built, FailedTaskCount(result.failures), result.milliseconds));
    else
        m_dialogs.message(Texts::BatchDone(result.built, result.milliseconds));
}

void BuildActions::makeSheet(const Worksheet &sheet)
{
    if (m_report)
        m_report->close();
    const QString rootDir = m_session.values().RootDir;
    // Lets go of the old sheet before it is replaced (Windows keeps open files).
    if (m_document.currentFile().startsWith(WorksheetMaker::SheetDir(rootDir, sheet.title)))
        emit letGoOfDocument();
    const WorksheetMaker::Result result = WorksheetMaker(m_session.values(), m_dialogs).run(sheet);
    if (result.built) {
        // The tooltips name the new sheet at once.
        m_session.reloadUsage();
        emit documentMade(result.sheetDir + WorksheetMaker::ProblemPdf);
    }
    if (!result.failures.isEmpty())
        showReport(result.failures, sheet.count());
}

void BuildActions::showReport(const QList<ChainFailure> &failures, int total)
{
    if (m_report)
        m_report->close();
    m_report = new ErrorReportWindow(failures, total, m_window);
    connect(m_report, &ErrorReportWindow::taskChosen, &m_tree, &TreePanel::selectTaskByDir);
    connect(m_report, &ErrorReportWindow::sourceChosen, this, &BuildActions::sourceLineWanted);
    m_report->show();
}

namespace {

// A row of the books' check, as the teacher agreed to leave it out.
QString checkKey(const ChainFailure &row)
{
    return row.dir + row.file + u'\n' + row.error;
}

} // namespace

void BuildActions::makeBooks(bool typeset, const QStringList &accepted)
{
    const TreeNode *start = m_session.tree().first();
    if (!start || (typeset && m_session.values().noTeX))
        return;
    if (m_report)
        m_report->close();
    // The check's rows wait in the report window; the run goes on only with rows the
    // teacher has seen there. One that came up since is shown again.
    const BookMaker::Review review = [this, typeset, accepted](const QList<ChainFailure> &rows) {
        QStringList keys;
        for (const ChainFailure &row : rows)
            keys.append(checkKey(row));
        bool seen = true;
        for (const QString &key : std::as_const(keys))
            seen = seen && accepted.contains(key);
        if (!seen)
            showBookCheck(rows, keys, typeset);
        return seen;
    };
    const QString opener = m_tree.desktopOpener();
    if (!typeset) {
        WriteBooksAndTell(m_session.values().RootDir, start, m_dialogs, opener, review);
        return;
    }
    BookTypesetter books(m_session.values(), m_dialogs);
    books.setReview(review);
    const BookTypesetter::Result result = books.run(start);
    if (!result.written || result.startFailed)
        return;
    const QString dir = ExcludeBackslash(result.bookDir);
    if (result.canceled) {
        m_dialogs.message(Texts::BooksTypesetCanceled);
        return;
    }
    if (!result.failures.isEmpty()) {
        const QString text = Texts::BooksNotTypeset(BookMaker::BookCount - int(result.pdfs.size()), dir);
        showReport(result.failures, FailedTaskCount(result.failures));
        m_report->setIntro(Texts::ReportTitle, text);
        TellAndOfferToOpen(text, Texts::OpenFolder, dir, opener, m_dialogs);
        return;
    }
    // The problem book first: the one a teacher hands out.
    switch (m_dialogs.choose(Texts::BooksTypeset(dir, result.leftOut), {Texts::Ok, Texts::OpenPdf, Texts::OpenFolder},
                             0, 0)) {
    case 1: OpenWithDesktop(opener, result.pdfs.first(), ShowNormal, m_dialogs); break;
    case 2: OpenWithDesktop(opener, dir, ShowNormal, m_dialogs); break;
    default: break;
    }
}

void BuildActions::showBookCheck(const QList<ChainFailure> &rows, const QStringList &keys, bool typeset)
{
    showReport(rows, 0);
    m_report->setIntro(Texts::BooksCheckTitle, Texts::BooksCheckIntro(int(rows.size()), FailedTaskCount(rows)));
    QPushButton *goOn = m_report->addChoice(Texts::BooksGoOnWithout, "goOnWithoutButton");
    // After the window has gone: the run closes any report it finds.
    connect(goOn, &QPushButton::clicked, this,
            [this, typeset, keys] { QTimer::singleShot(0, this, [this, typeset, keys] { makeBooks(typeset, keys); }); });
}

void BuildActions::addPopupTaskToWorksheet()
{
    const QString path = m_tree.popupPath();
    if (path.isEmpty())
        return;
    // The node's path: for a link that is its target, which the worksheet keeps.
    m_worksheet->addTaskPaths({path});
    showWorksheet();
}

void BuildActions::showWorksheet()
{
    // At its first showing it opens over the main window; later where the user left it.
    if (!std::exchange(m_worksheetPlaced, true)) {
        const QScreen *screen = m_window->screen();
        QRect place = CentredOver(m_window->frameGeometry(), m_worksheet->size());
        if (screen)
            place = FittedInto(place, screen->availableGeometry() - FrameMargins(*m_window));
        m_worksheet->setGeometry(place);
    }
    m_worksheet->show();
    m_worksheet->raise();
    m_worksheet->activateWindow();
}
