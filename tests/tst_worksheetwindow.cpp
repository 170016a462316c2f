/*
 * Runs the worksheet window inside a real main window on a copy of the sample collection, from
 * adding tasks to the finished PDF or the error report. Each test makes its own Setup and then one
 * or more MainWindows on it; a later window over the same Setup stands for a restart and has to
 * find what the earlier one left. The helpers turn tree nodes into click positions, drop events
 * and path lists, so the tests can act as a user would and compare what the window shows. Fake
 * dialogs record what would have been shown, which lets a test count progress windows or require
 * silence.
 */
#include "collection/treenode.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "windowsetup.h"
#include "publish/usagelist.h"
#include "ui/errorreportwindow.h"
#include "ui/mainwindow.h"
#include "ui/pdfviewer.h"
#include "ui/treemodel.h"
#include "ui/worksheetwindow.h"
#include "util/texts.h"
#include "testtools.h"
#include "windowtools.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <memory>

namespace {

// A copy of the sample collection, and a program directory whose settings point at it
// with the real TeX programs.
struct Setup : WindowSetup {
    Setup()
        : WindowSetup(QStringLiteral("coll"), Tools::Installed)
    {
        const QString from = QStringLiteral(ZETTORA_EXAMPLES);
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Cutting the source prefix and the slash after it leaves the relative path, so the
            // sample's Stochastik/_001/Aufgabe.tex lands at the same place under coll. This relies
            // on ZETTORA_EXAMPLES having no trailing slash and coll having one.
            const QString to = coll + path.mid(from.size() + 1);
            // QFile::copy makes no directories, so the target's parent must exist first.
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(path, to);
        }
    }
};

// The link task of the sample (Analysis/_001 shows Lineare Algebra/_001).
TreeNode *linkNode(MainWindow &form)
{
    TreeNode *found = nullptr;
    form.tree().forEach([&](TreeNode *n) {
        // The walk goes on after a hit, so the !found test is what keeps the first match. Without
        // a match the result stays null, which the caller has to check.
        if (!found && n->label == QStringLiteral("Steckbriefaufgabe: Parabel durch drei Punkte"))
            found = n;
    });
    return found;
}

// Gives the point to click for a node, in the coordinates of the tree's viewport. Changes the view
// on the way: ancestors stay expanded and the row is scrolled into sight.
QPoint rowCenter(MainWindow &form, TreeNode *node)
{
    const QModelIndex index = form.model()->indexOf(node);
    // A row below a collapsed parent has no rectangle, so the whole chain of ancestors is opened.
    // Starting at the parent leaves the node itself as it was.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        treeView(form)->expand(p);
    // Scrolling moves the rows, so it has to come before the rectangle is read.
    treeView(form)->scrollTo(index);
    return treeView(form)->visualRect(index).center();
}

// Reads column 1 from top to bottom, so comparing the result checks the order as well as the
// paths. Column 0 holds the title.
QStringList shownPaths(const WorksheetWindow &w)
{
    QStringList paths;
    for (int i = 0; i < w.taskList->topLevelItemCount(); ++i)
        paths.append(w.taskList->topLevelItem(i)->text(1));
    return paths;
}

// Drops what the tree hands out for these nodes onto the worksheet window.
bool dropNodes(MainWindow &form, const QList<TreeNode *> &nodes)
{
    QModelIndexList indexes;
    for (TreeNode *n : nodes)
        indexes.append(form.model()->indexOf(n));
    // The caller owns what mimeData returns. It has to outlive both events, which only point to
    // it.
    std::unique_ptr<QMimeData> mime(form.model()->mimeData(indexes));
    if (!mime)
        return false;
    WorksheetWindow *w = worksheetWindow(form);
    const QPoint at = w->taskList->geometry().center();
    QDragEnterEvent enter(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    // The events are sent by hand, without Qt's own drag handling, so the rule that a refused
    // enter is followed by no drop has to be kept here.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, mime.get(), Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted();
}

} // namespace

// Qt Test calls each private slot as a test of its own, in the order declared. None builds on
// another's result.
class TestWorksheetWindow : public QObject
{
    Q_OBJECT

private slots:
    void contextMenuAddsTasksOnly();
    void dragFromTheTree();
    void buttonsReorderAndSurviveARestart();
    void makeSheetShowsItAndTooltipsNameIt();
    void failingTaskInTheReport();
};

void TestWorksheetWindow::contextMenuAddsTasksOnly()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    form.show();
    // Showing a window is asynchronous; the row positions used below are taken once it is really
    // on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!worksheetWindow(form)->isVisible());

    // A topic gets the context menu as well, but with the add action disabled.
    QVERIFY(form.treePanel().openContextMenu(rowCenter(form, nodeAt(form, QStringLiteral("Stochastik")))));
    QVERIFY(!addToWorksheetAction(form)->isEnabled());
    treeContextMenu(form)->hide();

    QVERIFY(form.treePanel().openContextMenu(rowCenter(form, nodeAt(form, QStringLiteral("Stochastik/_002")))));
    QVERIFY(addToWorksheetAction(form)->isEnabled());
    QCOMPARE(addToWorksheetAction(form)->text(), QStringLiteral("Zum Arbeitsblatt hinzufügen"));
    addToWorksheetAction(form)->trigger();
    treeContextMenu(form)->hide();
    // Not modal: it opens beside the main window, which stays usable.
    QVERIFY(worksheetWindow(form)->isVisible());
    QVERIFY(!worksheetWindow(form)->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(shownPaths(*worksheetWindow(form)), QStringList{QStringLiteral("Stochastik/_002")});

    // The same task again changes nothing.
    QVERIFY(form.treePanel().openContextMenu(rowCenter(form, nodeAt(form, QStringLiteral("Stochastik/_002")))));
    addToWorksheetAction(form)->trigger();
    treeContextMenu(form)->hide();
    QCOMPARE(worksheetWindow(form)->worksheet().count(), 1);
}

void TestWorksheetWindow::dragFromTheTree()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    TreeNode *link = linkNode(form);
    TreeNode *target = nodeAt(form, QStringLiteral("Lineare Algebra/_001"));
    QVERIFY(link && target);
    // A topic can be picked up too (to move it in the tree), but it brings the
    // worksheet no task.
    QVERIFY(form.model()->flags(form.model()->indexOf(link)) & Qt::ItemIsDragEnabled);
    const QModelIndex topic = form.model()->indexOf(nodeAt(form, QStringLiteral("Analysis")));
    const std::unique_ptr<QMimeData> topicDrag(form.model()->mimeData({topic}));
    QVERIFY(topicDrag && !topicDrag->hasFormat(WorksheetWindow::TaskPathsMime));
    QVERIFY(treeView(form)->dragEnabled());

    QVERIFY(dropNodes(form, {link, nodeAt(form, QStringLiteral("Stochastik/_001"))}));
    // The target counts as the task the link already brought.
    QVERIFY(dropNodes(form, {target}));
    QCOMPARE(shownPaths(*worksheetWindow(form)),
             (QStringList{QStringLiteral("Lineare Algebra/_001"), QStringLiteral("Stochastik/_001")}));
    // The row carries this title and not the link's own label, which begins with
    // "Steckbriefaufgabe:".
    QCOMPARE(worksheetWindow(form)->taskList->topLevelItem(0)->text(0), QStringLiteral("Parabel durch drei Punkte"));

    // Something else dropped is refused.
    QMimeData text;
    // The text is the path of an existing task, so the refusal must come from the format and not
    // from the content.
    text.setText(s.coll + QStringLiteral("Stochastik/_002/"));
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(worksheetWindow(form), &enter);
    QVERIFY(!enter.isAccepted());
}

void TestWorksheetWindow::buttonsReorderAndSurviveARestart()
{
    Setup s;
    {
        // The block destroys the first window before the next one is made.
        MainWindow form(s.env(), s.dialogs);
        WorksheetWindow *w = worksheetWindow(form);
        QCOMPARE(w->addTaskPaths({s.coll + QStringLiteral("Stochastik/_001/"), s.coll + QStringLiteral("Stochastik/_002/"),
                                  s.coll + QStringLiteral("Lineare Algebra/_002/")}),
                 3);
        // The last one added is current: it cannot go further down.
        QVERIFY(!w->moveDownButton->isEnabled());
        // Two clicks bring the third entry to the top: _001, _002, LA/_002 becomes _001, LA/_002,
        // _002 and then LA/_002, _001, _002. The moved row stays current, so the second click acts
        // on it again.
        w->moveUpButton->click();
        w->moveUpButton->click();
        QVERIFY(!w->moveUpButton->isEnabled());
        QCOMPARE(shownPaths(*w), (QStringList{QStringLiteral("Lineare Algebra/_002"), QStringLiteral("Stochastik/_001"),
                                              QStringLiteral("Stochastik/_002")}));
        w->moveDownButton->click();
        w->removeButton->click(); // the moved one, now second
        QCOMPARE(shownPaths(*w), (QStringList{QStringLiteral("Stochastik/_001"), QStringLiteral("Stochastik/_002")}));
        w->titleEdit->setText(QStringLiteral("Test 10a: Stochastik"));
        // setText does not emit editingFinished, which normally comes with Enter or the loss of
        // focus, so it is sent by hand.
        emit w->titleEdit->editingFinished();
    }
    // A new start of the program finds the worksheet as it was left.
    MainWindow again(s.env(), s.dialogs);
    WorksheetWindow *w = worksheetWindow(again);
    QCOMPARE(w->titleEdit->text(), QStringLiteral("Test 10a: Stochastik"));
    QCOMPARE(shownPaths(*w), (QStringList{QStringLiteral("Stochastik/_001"), QStringLiteral("Stochastik/_002")}));
    w->clearButton->click();
    QVERIFY(shownPaths(*w).isEmpty());
    QVERIFY(!w->makeSheetButton->isEnabled());
    // The window before is still open here, so the emptied list has to reach the new one without
    // waiting for a close.
    MainWindow third(s.env(), s.dialogs);
    QVERIFY(shownPaths(*worksheetWindow(third)).isEmpty());
    // ".blatt" is no topic of the tree.
    QVERIFY(!nodeAt(third, QStringLiteral(".blatt")));
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestWorksheetWindow::makeSheetShowsItAndTooltipsNameIt()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    WorksheetWindow *w = worksheetWindow(form);
    w->titleEdit->setText(QStringLiteral("Übungsblatt 3"));
    QCOMPARE(w->addTaskPaths({s.coll + QStringLiteral("Stochastik/_001/"),
                              s.coll + QStringLiteral("Analysis/Integralrechnung/_001/")}),
             2);
    // A second click while the programs run starts nothing more.
    bool clickedWhileRunning = false;
    // The click below returns only when the sheet is done. The timer is therefore set first and
    // fires from the event processing inside that run. Calling the slot directly gets past the
    // disabled window, which would not let a click through.
    QTimer::singleShot(0, w, [&] {
        clickedWhileRunning = !w->isEnabled();
        w->onMakeSheetClicked();
    });
    w->makeSheetButton->click();
    QVERIFY(clickedWhileRunning);
    // One progress window means that the second call started no run of its own.
    QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Progress).size(), 1);
    QVERIFY(w->isEnabled());
    const QString sheetDir = s.coll + QStringLiteral(".blatt/Übungsblatt 3/");
    QCOMPARE(documentView(form)->currentFile(), sheetDir + QStringLiteral("Blatt.pdf"));
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
    QVERIFY(documentView(form)->pageCount() >= 1);
    // Nothing but progress may have been shown; if something else was, its messages are printed
    // with the failure.
    QVERIFY2(s.dialogs.shown.size() == s.dialogs.texts(FakeDialogs::Kind::Progress).size(),
             qPrintable(s.dialogs.messages().join(u'|')));

    // The tooltip of a task names the sheet it was used on, a link's its target's.
    const QString today = QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"));
    const QString used = QStringLiteral("Verwendet in: Übungsblatt 3 (") + today + u')';
    const QString tip = form.model()->data(form.model()->indexOf(nodeAt(form, QStringLiteral("Stochastik/_001"))), Qt::ToolTipRole).toString();
    // The path stands without a trailing slash, and the usage follows on a line of its own. A task
    // on no sheet, checked next, shows the path alone.
    QCOMPARE(tip, s.coll + QStringLiteral("Stochastik/_001\n") + used);
    const QString unused = form.model()->data(form.model()->indexOf(nodeAt(form, QStringLiteral("Stochastik/_002"))), Qt::ToolTipRole).toString();
    QCOMPARE(unused, s.coll + QStringLiteral("Stochastik/_002"));

    // After a restart the lists are read with the tree.
    MainWindow again(s.env(), s.dialogs);
    QVERIFY(again.model()->data(again.model()->indexOf(nodeAt(again, QStringLiteral("Analysis/Integralrechnung/_001"))), Qt::ToolTipRole).toString().endsWith(used));
}

void TestWorksheetWindow::failingTaskInTheReport()
{
    Setup s;
    // Replaces the copied source before the window is made. The undefined command stands on the
    // second line, which is the number the report must give back.
    s.fx.file(QStringLiteral("coll/Stochastik/_002/Aufgabe.tex"), "Zeile eins\r\n\\kaputt\r\n");
    MainWindow form(s.env(), s.dialogs);
    WorksheetWindow *w = worksheetWindow(form);
    w->addTaskPaths({s.coll + QStringLiteral("Stochastik/_001/"), s.coll + QStringLiteral("Stochastik/_002/")});
    w->makeSheetButton->click();
    QVERIFY(errorReport(form));
    QVERIFY(errorReport(form)->isVisible());
    // One row for the task and its file, naming both sheets that it kept from being made.
    QCOMPARE(errorReport(form)->failures().size(), 1);
    const ChainFailure &f = errorReport(form)->failures().first();
    QCOMPARE(f.pdf, QStringLiteral("Blatt.pdf, BlattLoes.pdf"));
    QCOMPARE(f.relPath, QStringLiteral("Stochastik/_002"));
    QCOMPARE(f.file, QStringLiteral("Aufgabe.tex"));
    QCOMPARE(f.line, 2);
    // Choosing the entry selects the task in the tree.
    emit errorReport(form)->taskChosen(f.dir);
    QCOMPARE(form.selectedNode(), nodeAt(form, QStringLiteral("Stochastik/_002")));
    // One broken task keeps the whole sheet from appearing, though Stochastik/_001 is unchanged.
    QVERIFY(!QFileInfo::exists(s.coll + QStringLiteral(".blatt/Arbeitsblatt/Blatt.pdf")));
}

// The moc file has to be included here because the Q_OBJECT class is defined in a .cpp and not in
// a header.
QTEST_MAIN(TestWorksheetWindow)
#include "tst_worksheetwindow.moc"
