/*
 * Runs the main window's parts first by themselves and then inside a real MainWindow: the
 * placement rule, the remembered geometry and tree state, the tree panel, the source pane, the
 * session and the menu bar. Tests that need a collection build a Setup, which writes a small one
 * to disk, and hand its env() or its fake dialogs to the object under test. A table test takes its
 * rows from the slot of the same name ending in _data. Restart tests close one window, then build
 * a second one on the same settings file and compare the two. Answers for the fake dialogs must be
 * set before the action that asks, and an empty list of shown dialogs afterwards proves that
 * nothing was asked.
 */
#include "app/commandlinemode.h"
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "publish/latexencoding.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "support/treetools.h"
#include "support/windowsetup.h"
#include "session/collectionsession.h"
#include "ui/icons.h"
#include "ui/mainmenu.h"
#include "ui/placement.h"
#include "ui/sourceeditor.h"
#include "ui/treemodel.h"
#include "ui/windowmemory.h"
#include "util/texts.h"
#include "vcs/gitrunner.h"
#include "windowtools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTimer>

#include <algorithm>

// The parts of the main window on their own, its menu bar and where it goes.
class TestWindowParts : public QObject
{
    Q_OBJECT
private slots:
    void placementRule_data();
    void placementRule();
    void rememberedPlace_data();
    void rememberedPlace();
    void windowKeepsItsPlace();
    void placeAndSplitterSurviveARestart();
    void treeViewSurvivesARestart_data();
    void treeViewSurvivesARestart();
    void everyControlFitsASmallScreen_data();
    void everyControlFitsASmallScreen();

    void treePanelOnItsOwn();
    void sourcePaneOnItsOwn();
    void sessionRunsActionsAfterTheLoad();

    void menuEntriesFollowButtons_data();
    void menuEntriesFollowButtons();
    void ctrlSSavesTheSource();
    void menuEntriesRunTheirJobs();
    void copyWithoutSolutionsIsTheSwitchsCopy();
};

namespace {

// Analysis/_001 with both sources (Windows-1252) and PDFs, Analysis/_002 without PDF.
struct Setup : WindowSetup {
    // Tests further down depend on these exact files. The byte \xf6 is ö in Windows-1252 and no
    // valid UTF-8 in this place, so Loesung.tex can only be read in the old encoding. The sources
    // end in CR LF while the editor's text is compared with a plain \n. The two topics are the 2
    // in the session test's "action 2".
    Setup()
    {
        fx.task(QStringLiteral("coll/Analysis/_001"), QStringLiteral("Folgen"));
        fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), "Aufgabe\r\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Loesung.tex"), "L\xf6sung\r\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.pdf"), "%PDF-1.4\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Loesung.pdf"), "%PDF-1.4\n");
        fx.task(QStringLiteral("coll/Analysis/_002"), QStringLiteral("Reihen"));
        fx.file(QStringLiteral("coll/Analysis/_002/Aufgabe.tex"), "Reihe\r\n");
        fx.task(QStringLiteral("coll/Algebra/_001"), QStringLiteral("Gruppen"));
    }
};

// A file that can't be opened gives a marker instead of an empty array, so a comparison tells a
// missing file from an empty one.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file below dir with its bytes, by relative path.
QMap<QString, QByteArray> filesBelow(const QString &dir)
{
    QMap<QString, QByteArray> files;
    // Hidden files are asked for as well, so that a dot file present in only one of two copies
    // shows up as a difference.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Cuts dir off the front. When dir has no slash at its end, the keys begin with one, as in
        // "/Analysis/_001/Loesung.pdf".
        files.insert(path.mid(dir.size()), readBytes(path));
    }
    return files;
}

QAction *entry(const MainWindow &form, const char *name)
{
    return childNamed<QAction>(form, name);
}

} // namespace

void TestWindowParts::placementRule_data()
{
    QTest::addColumn<bool>("first");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<QRect>("frame");
    QTest::addColumn<bool>("placed");
    // Covers x 300 to 999 and y 21 to 720, wholly on the first work area. The rows that use it
    // differ in the two flags only, so their results depend on nothing else.
    const QRect inside(300, 21, 700, 700);
    // The first activation places the window although its frame is fine where it is. A restored
    // place, in the next row, takes that reason away.
    QTest::newRow("first activation") << true << false << inside << true;
    QTest::newRow("first, remembered place") << true << true << inside << false;
    QTest::newRow("moved by the user") << false << false << inside << false;
    // Covers x 1700 to 2199 and y 100 to 599, inside the second work area (x 1600 to 2623, y 0 to
    // 767). Lying wholly on one screen is enough, whichever it is.
    QTest::newRow("on the second screen") << false << false << QRect(1700, 100, 500, 500) << false;
    QTest::newRow("title bar above the top") << false << false << QRect(300, -20, 700, 700) << true;
    // Covers x 1400 to 1899 and so crosses the border at 1600. Each pixel is on some screen, yet
    // no single work area holds the whole frame, and that is what counts.
    QTest::newRow("across both screens") << false << false << QRect(1400, 100, 500, 500) << true;
    QTest::newRow("off every screen") << false << false << QRect(5000, 100, 500, 500) << true;
    // A restored place protects the window only while it still lies on a screen, for example not
    // after a monitor was unplugged.
    QTest::newRow("remembered, now off") << true << true << QRect(5000, 100, 500, 500) << true;
}

void TestWindowParts::placementRule()
{
    QFETCH(bool, first);
    QFETCH(bool, restored);
    QFETCH(QRect, frame);
    QFETCH(bool, placed);
    // A 1600×1000 screen with a panel at the bottom, and a 1024×768 one to its right.
    const QList<QRect> workAreas = {QRect(0, 0, 1600, 970), QRect(1600, 0, 1024, 768)};
    QCOMPARE(NeedsPlacement(first, restored, frame, workAreas), placed);
}

void TestWindowParts::rememberedPlace_data()
{
    // The place is given relative to the work area because that area is known only when the test
    // runs and need not begin at 0, 0.
    QTest::addColumn<QPoint>("offset"); // from the work area's top left
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("restored");
    QTest::newRow("on the screen") << QPoint(20, 30) << QSize(300, 200) << true;
    QTest::newRow("off every screen") << QPoint(10000, 30) << QSize(300, 200) << false;
    QTest::newRow("above the top") << QPoint(20, -100) << QSize(300, 200) << false;
    // The top left corner is on the screen here, so this row fails a check that looks at the
    // corner alone.
    QTest::newRow("larger than the screen") << QPoint(0, 0) << QSize(10000, 10000) << false;
}

void TestWindowParts::rememberedPlace()
{
    QFETCH(QPoint, offset);
    QFETCH(QSize, size);
    QFETCH(bool, restored);
    Fixture fx;
    const QString file = fx.root() + QStringLiteral("cfg/fenster.ini");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect place(area.topLeft() + offset, size);
    {
        // This window and splitter live only inside the block. What restore() finds later can
        // therefore come from the file alone.
        QWidget window;
        QSplitter splitter;
        splitter.addWidget(new QWidget);
        splitter.addWidget(new QWidget);
        window.setGeometry(place);
        splitter.setSizes({70, 130});
        WindowMemory(file).save(window, splitter);
    }
    QWidget window;
    // A geometry that no row uses. After a refused restore it must still be there, so restore()
    // has to decide before it touches the window.
    window.setGeometry(QRect(1, 2, 3, 4));
    // The splitter is needed for the call, but its sizes are not compared here;
    // placeAndSplitterSurviveARestart() does that.
    QSplitter splitter;
    splitter.addWidget(new QWidget);
    splitter.addWidget(new QWidget);
    splitter.resize(200, 50);
    QCOMPARE(WindowMemory(file).restore(window, splitter), restored);
    QCOMPARE(window.geometry(), restored ? place : QRect(1, 2, 3, 4));
    // Nothing remembered, nothing restored.
    QVERIFY(!WindowMemory(fx.root() + QStringLiteral("none.ini")).restore(window, splitter));
    // Without a file name there is nothing to read, and the answer must be a plain no.
    QVERIFY(!WindowMemory(QString()).restore(window, splitter));
}

void TestWindowParts::windowKeepsItsPlace()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const QRect area = form.screen()->availableGeometry();
    // Compares the frame, title bar and borders included, since that is what the rule lays out.
    // The checks of the arranged place below use geometry(), the area inside the frame, because
    // setGeometry() sets that one.
    QCOMPARE(form.frameGeometry(), MainWindowPlacement(area));

    // Moved and resized by the teacher: a dialog closing activates the window again.
    const QRect arranged(area.left() + 10, area.top() + 20, 500, 400);
    form.setGeometry(arranged);
    // Sent by hand, so the test doesn't depend on a window manager. sendEvent() returns after the
    // event was handled, and the geometry can be compared at once.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(&form, &activate);
    QCOMPARE(form.geometry(), arranged);
    // The new-entry dialog opens and closes ("gar nichts").
    QTimer::singleShot(0, &form, [&] { QTest::keyClick(newEntryDialog(form), Qt::Key_Escape); });
    // The timer has to be set before this call. It can fire only when an event loop runs, which is
    // while the dialog is open; set afterwards, nothing would press Escape.
    form.newEntry();
    QApplication::sendEvent(&form, &activate);
    QCOMPARE(form.geometry(), arranged);
    QVERIFY(s.dialogs.shown.isEmpty());

    // Dragged off the screen: back to the rule's place.
    form.setGeometry(QRect(area.right() + 50, area.top(), 500, 400));
    QApplication::sendEvent(&form, &activate);
    // This is no longer the first activation, so the window moves only because its frame now fails
    // the screen test, as in the row "off every screen".
    QCOMPARE(form.frameGeometry(), MainWindowPlacement(area));
}

void TestWindowParts::placeAndSplitterSurviveARestart()
{
    Setup s;
    MainWindowHooks hooks;
    // Both windows get the same hooks and with them the same file, which is the only link between
    // the two runs.
    hooks.windowMemoryFile = s.fx.root() + QStringLiteral("config/Zettora/fenster.ini");
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect arranged(area.left() + 15, area.top() + 25, 520, 410);
    QList<int> split;
    {
        MainWindow form(s.env(), s.dialogs, hooks);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.setGeometry(arranged);
        auto *splitter = childNamed<QSplitter>(form, "splitter");
        splitter->setSizes({150, 370});
        // QSplitter fits the requested 150 and 370 to its real width and its children's minimum
        // sizes. The test keeps what came out of that, not what was asked for.
        split = splitter->sizes();
        // close() answers whether the window agreed to close, so a question that kept it open
        // would end the test here and not as a puzzling difference later.
        QVERIFY(form.close());
    }
    MainWindow again(s.env(), s.dialogs, hooks);
    again.show();
    QVERIFY(QTest::qWaitForWindowExposed(&again));
    QEvent activate(QEvent::WindowActivate);
    // A new window's first activation is the moment at which it would be given the standard place.
    // The restored geometry has to survive it.
    QApplication::sendEvent(&again, &activate);
    QCOMPARE(again.geometry(), arranged);
    QCOMPARE(childNamed<QSplitter>(again, "splitter")->sizes(), split);
}

void TestWindowParts::treeViewSurvivesARestart_data()
{
    QTest::addColumn<QString>("selected"); // labels from the top, joined by "/"
    QTest::addColumn<QString>("removed");  // a folder gone before the next start
    QTest::addColumn<QString>("restored"); // selected after the start; empty: none
    QTest::addColumn<QStringList>("open"); // open after the start
    // The two topics that the test opens by hand in each row. What a row lists beyond them was
    // opened on the way to the selection.
    const QStringList both = {"Algebra", "Analysis"};
    QTest::newRow("task") << "Analysis/Reihen" << "" << "Analysis/Reihen" << both;
    // A link is its own folder, not the task it shows.
    QTest::newRow("link task") << "Algebra/Verweis" << "" << "Algebra/Verweis" << both;
    // The expected labels come in the order in which forEach() visits the tree: Algebra, then
    // Verweis inside it, then Analysis.
    QTest::newRow("source of a link") << "Algebra/Verweis/Aufgabe.tex" << ""
                                      << "Algebra/Verweis/Aufgabe.tex" << (QStringList{"Algebra", "Verweis", "Analysis"});
    // QSettings keeps names with umlauts, quotes and commas whole; the way to the
    // selection opens so that it is in view.
    QTest::newRow("odd folder name") << "Lösungen \"alt\", neu/Alt" << "" << "Lösungen \"alt\", neu/Alt"
                                     << (both + QStringList{"Lösungen \"alt\", neu"});
    // The topic of the vanished task stays open, but the selection becomes none and does not slip
    // to a neighbouring task.
    QTest::newRow("selected task gone") << "Analysis/Reihen" << "Analysis/_002" << "" << both;
    QTest::newRow("open topic gone") << "Analysis/Folgen" << "Algebra" << "Analysis/Folgen" << QStringList{"Analysis"};
}

void TestWindowParts::treeViewSurvivesARestart()
{
    QFETCH(QString, selected);
    QFETCH(QString, removed);
    QFETCH(QString, restored);
    QFETCH(QStringList, open);
    Setup s;
    // Algebra/_002 is a link to Analysis/_001, so the path "Algebra/Verweis/Aufgabe.tex" reaches
    // the target's source by way of the link.
    s.fx.link(QStringLiteral("coll/Algebra/_002"), QStringLiteral("Verweis"), QStringLiteral("Analysis\\_001"));
    s.fx.task(QStringLiteral("coll/Lösungen \"alt\", neu/_001"), QStringLiteral("Alt"));
    MainWindowHooks hooks;
    hooks.windowMemoryFile = s.fx.root() + QStringLiteral("config/Zettora/fenster.ini");
    // Walks down one label at a time and gives nullptr as soon as one is not found.
    // "Analysis/Reihen" looks for Analysis among the topics, then for Reihen among its children. A
    // label in these tests must not contain "/", because the path is split there.
    const auto byLabels = [](MainWindow &form, const QString &labels) {
        TreeNode *node = nullptr;
        for (const QString &label : labels.split(u'/')) {
            const auto &list = node ? node->children() : form.tree().topLevel();
            const auto it = std::find_if(list.cbegin(), list.cend(), [&](const auto &n) { return n->label == label; });
            // The cast gives this return the same type as the last one. A bare nullptr would have
            // a type of its own, and the lambda's return type could not be deduced.
            if (it == list.cend())
                return static_cast<TreeNode *>(nullptr);
            node = it->get();
        }
        return node;
    };
    // Collects the labels in visiting order, so comparing with the expected list checks the order
    // as well as the set.
    const auto openLabels = [](MainWindow &form) {
        QStringList labels;
        form.tree().forEach([&](TreeNode *n) {
            if (treeView(form)->isExpanded(form.model()->indexOf(n)))
                labels.append(n->label);
        });
        return labels;
    };
    {
        MainWindow form(s.env(), s.dialogs, hooks);
        for (const char *topic : {"Algebra", "Analysis"})
            treeView(form)->expand(form.model()->indexOf(byLabels(form, QString::fromUtf8(topic))));
        TreeNode *node = byLabels(form, selected);
        QVERIFY(node);
        // True only in the row "source of a link", where the node's parent is the link task
        // itself. In the row "link task" the parent is Algebra, which is open already.
        if (node->parent() && node->parent()->label == QStringLiteral("Verweis"))
            treeView(form)->expand(form.model()->indexOf(node->parent()));
        QVERIFY(form.selectNode(node));
        QVERIFY(form.close());
    }
    // The folder goes after the first window has closed and before the second one is built, so the
    // remembered state names something the new tree doesn't have.
    if (!removed.isEmpty())
        QVERIFY(QDir(s.coll + removed).removeRecursively());

    MainWindow again(s.env(), s.dialogs, hooks);
    QCOMPARE(again.selectedNode(), restored.isEmpty() ? nullptr : byLabels(again, restored));
    QCOMPARE(openLabels(again), open);
    // The window's selected node and the view's current row are two records of the same choice,
    // and restoring has to set both.
    QCOMPARE(treeView(again)->currentIndex(), again.model()->indexOf(again.selectedNode()));
    QVERIFY(s.dialogs.shown.isEmpty());

    // Another collection in the same place of the settings shows nothing of this one.
    const TreePanel::ViewState other = WindowMemory(hooks.windowMemoryFile).treeView(s.fx.root() + QStringLiteral("andere"));
    // The state is looked up by the collection's directory. The file holds what was stored for
    // s.coll, and asking for another directory must not find it.
    QVERIFY(other.expanded.isEmpty());
    QVERIFY(other.selected.isEmpty());
}

void TestWindowParts::everyControlFitsASmallScreen_data()
{
    QTest::addColumn<QSize>("inside");
    // These are sizes inside the frame. 743 is 25 less than 768, and 975 is 25 less than 1000,
    // which leaves the room for the title bar.
    QTest::newRow("1024×768 with a title bar") << QSize(766, 743);
    QTest::newRow("1600×1000 with a title bar") << QSize(998, 975);
}

void TestWindowParts::everyControlFitsASmallScreen()
{
    QFETCH(QSize, inside);
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.resize(inside);
    // A resize may take effect only after the window system has answered, so the size is polled.
    // It also can't go below the window's minimum size: a layout that needs more than this already
    // fails here.
    QTRY_COMPARE(form.size(), inside);
    const QRect all = form.rect();
    QList<QWidget *> controls = {childNamed<QWidget>(form, "menuBar"), editModeGroup(form), searchEdit(form),
                                 searchButton(form)};
    // findChildren() searches the whole tree below the form, so dialogs that have the form as
    // parent add their buttons too. The window() test in the loop sorts those out.
    for (QPushButton *button : form.findChildren<QPushButton *>())
        controls << button;
    for (QWidget *control : std::as_const(controls)) {
        if (control->window() != &form)
            continue; // the dialogs' buttons
        // Only a hidden ancestor excuses a control. The walk starts at the parent, so a control
        // that is hidden itself is not skipped and fails at isVisibleTo().
        bool inHiddenBar = false; // the find bar and the like open on demand
        for (QWidget *w = control->parentWidget(); w && w != &form; w = w->parentWidget())
            inHiddenBar = inHiddenBar || w->isHidden();
        if (inHiddenBar)
            continue;
        QVERIFY2(control->isVisibleTo(&form), qPrintable(control->objectName()));
        // Translates the position into the form's coordinates, however deeply the control is
        // nested, so that one rectangle serves for all of them.
        const QRect at(control->mapTo(&form, QPoint(0, 0)), control->size());
        QVERIFY2(all.contains(at), qPrintable(control->objectName()));
        // Whole: not squeezed below what its text needs.
        QVERIFY2(control->width() >= control->minimumSizeHint().width(), qPrintable(control->objectName()));
    }
}

void TestWindowParts::treePanelOnItsOwn()
{
    Setup s;
    CollectionTree tree;
    tree.setRootDir(s.coll);
    // Needs the root directory set just before. The model and the panel are built on the same tree
    // object and must not outlive it, which the order of these locals ensures.
    LoadCollection(tree);
    TreeModel model(tree, TreeIcons());
    TreePanel panel(tree, &model, s.dialogs);
    panel.resize(300, 400);
    panel.show();
    QVERIFY(QTest::qWaitForWindowExposed(&panel));

    // The lower-case text is meant to find the task labelled "Reihen", which lies inside the
    // closed topic Analysis.
    panel.search(QStringLiteral("reihe"));
    TreeNode *analysis = nodeIn(tree, s.coll + QStringLiteral("Analysis"));
    QVERIFY(analysis);
    QVERIFY(panel.treeView()->isExpanded(model.indexOf(analysis)));
    // Analysis was just opened by the search, yet the panel still counts as collapsed. The state
    // follows openCloseAll() and not the single rows, so the next call opens the tree instead of
    // closing it.
    QVERIFY(panel.isFullyCollapsed());

    panel.openCloseAll();
    QVERIFY(!panel.isFullyCollapsed());
    QCOMPARE(panel.findChild<QPushButton *>(QStringLiteral("openCloseAllButton"))->text(), Texts::TreeClose);

    // Another part's entry is set up for the node the menu opens on.
    QAction *extra = panel.contextMenu()->addAction(QStringLiteral("Extra"));
    const TreeNode *offeredFor = nullptr;
    connect(&panel, &TreePanel::contextMenuAboutToShow, this, [&](const TreeNode *node) {
        offeredFor = node;
        extra->setEnabled(IsTaskNode(node));
    });
    const QModelIndex task = model.indexOf(analysis->children().front().get());
    // visualRect() gives an empty rectangle for a row inside a closed branch. The task has a real
    // position only because openCloseAll() opened the tree before.
    QVERIFY(panel.openContextMenu(panel.treeView()->visualRect(task).center()));
    // The call comes back with the menu still open, so it has to be hidden before the test goes
    // on.
    panel.contextMenu()->hide();
    QCOMPARE(offeredFor, analysis->children().front().get());
    QVERIFY(extra->isEnabled());
    QCOMPARE(panel.popupNode(), offeredFor);
    // Opening the menu on a node also selects it. The guard check below builds on this, since
    // offeredFor is the selection that has to stay.
    QCOMPARE(panel.selectedNode(), offeredFor);

    // A guard that says no keeps the selection.
    panel.setSelectionGuard([] { return false; });
    QVERIFY(!panel.selectNode(analysis));
    QCOMPARE(panel.selectedNode(), offeredFor);
}

void TestWindowParts::sourcePaneOnItsOwn()
{
    Setup s;
    CollectionTree tree;
    tree.setRootDir(s.coll);
    LoadCollection(tree);
    TreeNode *source = nodeIn(tree, s.coll + QStringLiteral("Analysis/_001/Loesung.tex"));
    QVERIFY(source);
    SourcePane pane(s.dialogs);
    pane.setRootDir(s.coll, CollectionLatexEncoding(s.coll));
    // The pane asks for the selection through this callback and so needs no tree panel. Here the
    // answer is the same source each time.
    pane.setSelectedNode([&] { return source; });
    QVERIFY(pane.loadSource(source));
    QCOMPARE(pane.text(), QStringLiteral("Lösung\n"));
    QCOMPARE(pane.encoding(), TextEncoding::Ansi);
    // click() does nothing on a disabled button, so the group has to be enabled before the mode is
    // switched.
    pane.editModeGroup()->setEnabled(true);
    pane.findChild<QButtonGroup *>(QStringLiteral("editModeButtons"))->button(SourcePane::ModeIntern)->click();
    QVERIFY(!pane.editor()->isReadOnly());
    QCOMPARE(pane.lastSelected(), source);
    pane.editor()->moveCursor(QTextCursor::End);
    pane.editor()->insertPlainText(QStringLiteral("ä"));
    QVERIFY(pane.isModified());

    // Leaving asks; Abbrechen keeps the edits.
    s.dialogs.chooseAnswers = {2};
    QVERIFY(!pane.mayLeave(source));
    QVERIFY(pane.save());
    QVERIFY(!pane.isModified());
    // The old line has its CR LF back although the editor works with \n, and ä is written as the
    // single Windows-1252 byte \xe4. No line end follows it because the cursor stood behind the
    // last one.
    QCOMPARE(readBytes(source->path()), QByteArray("L\xf6sung\r\n\xe4"));
    // The same call as before the save, now with no edits left: the answer turns from no to yes.
    QVERIFY(pane.mayLeave(source));
}

void TestWindowParts::sessionRunsActionsAfterTheLoad()
{
    Setup s;
    CollectionSession session(s.dialogs);
    session.start(s.env(), nullptr, nullptr, true);
    // The spies are attached after start() and before reload(), so they count the signals of this
    // one load.
    QSignalSpy started(&session, &CollectionSession::loadStarted);
    QSignalSpy loaded(&session, &CollectionSession::treeLoaded);
    QStringList order;
    connect(&session, &CollectionSession::treeTaken, this, [&] { order << QStringLiteral("taken"); });
    connect(&session, &CollectionSession::treeLoaded, this, [&] { order << QStringLiteral("loaded"); });
    session.reload();
    QCOMPARE(started.size(), 1);
    QVERIFY(!session.isTreeLoaded());
    // reload() empties the tree at once, long before the new one arrives. Code that needs nodes
    // has to go through whenTreeLoaded().
    QVERIFY(session.tree().isEmpty());
    // The number of topics is read when the action runs. "action 2" therefore shows that it ran
    // with the new tree; run at once, it would have noted 0.
    session.whenTreeLoaded([&] { order << QStringLiteral("action ") + QString::number(session.tree().topLevel().size()); });
    session.windowPainted(); // the load waits for the window's first paint
    QTRY_COMPARE(loaded.size(), 1);
    QCOMPARE(order, QStringList({"taken", "loaded", "action 2"}));
    // Once loaded, an action runs at once.
    bool ran = false;
    session.whenTreeLoaded([&] { ran = true; });
    // No event loop runs between the call and this check, so the action must have run inside
    // whenTreeLoaded() itself.
    QVERIFY(ran);
}

void TestWindowParts::menuEntriesFollowButtons_data()
{
    QTest::addColumn<QString>("entryName");
    QTest::addColumn<QString>("buttonName");
    QTest::newRow("save") << "saveEntry" << "remakeOrSaveButton";
    QTest::newRow("reload file") << "reloadFileEntry" << "reloadFileButton";
    QTest::newRow("new entry") << "newEntryEntry" << "newEntryButton";
    QTest::newRow("reload tree") << "reloadTreeEntry" << "reloadTreeButton";
    QTest::newRow("open/close tree") << "openCloseTreeEntry" << "openCloseAllButton";
    QTest::newRow("help") << "helpEntry" << "helpButton";
}

void TestWindowParts::menuEntriesFollowButtons()
{
    QFETCH(QString, entryName);
    QFETCH(QString, buttonName);
    Setup s;
    MainWindowHooks hooks;
    // Keeps the loading state alive long enough to compare it. The window isn't shown in this
    // test, so the load waits for the windowPainted() call below.
    hooks.loadTreeInBackground = true;
    MainWindow form(s.env(), s.dialogs, hooks);
    auto *action = form.findChild<QAction *>(entryName);
    auto *button = form.findChild<QPushButton *>(buttonName);
    QVERIFY(action && button);
    // Runs the pending events once, so that updates posted while the window was built have arrived
    // before the first comparison.
    QTest::qWait(0);
    // While loading, after it, with a task, with a source, edited, saved.
    const auto same = [&] {
        // This button has two jobs and tells them apart by its text. While it is enabled with a
        // text other than SaveFile, the save entry must be disabled. The new-entry button is
        // treated the same way.
        if (entryName == QLatin1String("saveEntry"))
            return action->isEnabled() == (button->isEnabled() && button->text() == Texts::SaveFile);
        if (entryName == QLatin1String("newEntryEntry"))
            return action->isEnabled() == (button->isEnabled() && button->text() == Texts::NewEntry);
        return action->isEnabled() == button->isEnabled();
    };
    QVERIFY(same());
    form.session().windowPainted();
    QTRY_VERIFY(form.isTreeLoaded());
    QVERIFY(same());
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_001"))));
    QVERIFY(same());
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002/Aufgabe.tex"))));
    QVERIFY(same());
    editModeButtons(form)->button(SourcePane::ModeIntern)->click();
    QTest::keyClicks(sourceEditor(form), QStringLiteral("x"));
    QVERIFY(same());
    form.saveFile();
    QVERIFY(same());
}

void TestWindowParts::ctrlSSavesTheSource()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    form.show();
    form.activateWindow();
    // Qt runs a window's shortcuts only while that window is active, so Ctrl+S would go nowhere
    // without this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form));
    const QString file = s.coll + QStringLiteral("Analysis/_002/Aufgabe.tex");
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002/Aufgabe.tex"))));
    editModeButtons(form)->button(SourcePane::ModeIntern)->click();
    sourceEditor(form)->moveCursor(QTextCursor::Start);
    QTest::keyClicks(sourceEditor(form), QStringLiteral("Neue "));
    QTest::keySequence(sourceEditor(form), QKeySequence::Save);
    QCOMPARE(readBytes(file), QByteArray("Neue Reihe\r\n"));
    QVERIFY(!sourceEditor(form)->document()->isModified());
    QVERIFY(!remakeOrSaveButton(form)->isEnabled());
    // Nothing edited: Ctrl+S writes nothing.
    QFile::remove(file);
    QTest::keySequence(sourceEditor(form), QKeySequence::Save);
    QVERIFY(!QFile::exists(file));
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestWindowParts::menuEntriesRunTheirJobs()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QStringList menus = {Texts::MenuFile, Texts::MenuEdit, Texts::MenuCollection, Texts::MenuView};
    // The versions' menu is there only where git is; help comes last.
    if (GitRunner::Available())
        menus << Texts::VersionsMenu;
    menus << Texts::MenuHelpMenu;
    QStringList titles;
    for (QAction *menu : form.findChild<QMenuBar *>(QStringLiteral("menuBar"))->actions())
        titles << menu->text();
    QCOMPARE(titles, menus);
    // Alt and a letter reach one entry: no letter twice in the bar or in one menu.
    const auto mnemonics = [](const QList<QAction *> &actions) {
        // Gives one string per entry with a marked letter, the letter first: "&Datei" becomes "d
        // &Datei". "&&" is Qt's way to write a real ampersand and is taken out beforehand. The
        // text is kept for the failure message.
        QStringList letters;
        for (const QAction *action : actions) {
            const QString text = QString(action->text()).remove(QStringLiteral("&&"));
            // An "&" at the very end has no letter after it and is passed over.
            if (const qsizetype at = text.indexOf(u'&'); at >= 0 && at + 1 < text.size())
                letters << text.at(at + 1).toLower() + u' ' + text;
        }
        return letters;
    };
    // The bar's own titles form the first group and each menu's entries one more. A letter may
    // thus occur in two menus, but not twice in one.
    QList<QList<QAction *>> groups{form.findChild<QMenuBar *>(QStringLiteral("menuBar"))->actions()};
    for (QAction *menu : std::as_const(groups.first()))
        groups << menu->menu()->actions();
    for (const QList<QAction *> &group : std::as_const(groups)) {
        const QStringList letters = mnemonics(group);
        QStringList firsts;
        for (const QString &letter : letters)
            firsts << letter.left(1);
        // removeDuplicates() returns how many strings it dropped, so 0 means that the letters of
        // this group are all different.
        QVERIFY2(firsts.removeDuplicates() == 0, qPrintable(letters.join(u'\n')));
    }
    QCOMPARE(entry(form, "saveEntry")->shortcut(), QKeySequence(QKeySequence::Save));
    QCOMPARE(entry(form, "quitEntry")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_Q));
    QCOMPARE(entry(form, "newEntryEntry")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    QCOMPARE(entry(form, "reloadTreeEntry")->shortcut(), QKeySequence(Qt::Key_F5));
    QCOMPARE(entry(form, "helpEntry")->shortcut(), QKeySequence(Qt::Key_F1));

    // "Baum öffnen / schließen" is the button's job.
    entry(form, "openCloseTreeEntry")->trigger();
    QVERIFY(!form.treePanel().isFullyCollapsed());
    QCOMPARE(openCloseAllButton(form)->text(), Texts::TreeClose);

    // "Datei neu laden" drops the edits as the button does.
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002/Aufgabe.tex"))));
    editModeButtons(form)->button(SourcePane::ModeIntern)->click();
    QTest::keyClicks(sourceEditor(form), QStringLiteral("x"));
    entry(form, "reloadFileEntry")->trigger();
    QCOMPARE(sourceEditor(form)->toPlainText(), QStringLiteral("Reihe\n"));

    // "Hilfe" shows the help page in front.
    entry(form, "helpEntry")->trigger();
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));

    // "Beenden" runs the discard check: No keeps the window.
    editModeButtons(form)->button(SourcePane::ModeIntern)->click();
    QTest::keyClicks(sourceEditor(form), QStringLiteral("y"));
    // Makes sure there is an unsaved edit. Without one there would be nothing to ask about, and
    // the check below would prove little.
    QVERIFY(sourceEditor(form)->document()->isModified());
    // The window is shown only now because isVisible() is false for one that was never shown,
    // whatever the quit entry does.
    form.show();
    s.dialogs.chooseAnswers = {2};
    entry(form, "quitEntry")->trigger();
    QVERIFY(form.isVisible());
    QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Choose).size(), 1);

    // The PDF builds need a selected topic or task, not a source.
    form.menu().refresh();
    // The last node this test selected is the source Aufgabe.tex. refresh() is called first so
    // that the entry's state is up to date when it is read.
    QVERIFY(!entry(form, "buildStaleEntry")->isEnabled());
}

void TestWindowParts::copyWithoutSolutionsIsTheSwitchsCopy()
{
    Setup s;
    // The templates that stand in for withheld solutions.
    for (const char *name : {"Aufgabe.pdf", "Loesung.pdf", "Loesung.tex"})
        s.fx.file(QStringLiteral("coll/") + QLatin1String(name), "Vorlage");
    MainWindow form(s.env(), s.dialogs);
    const QString byMenu = s.fx.dir(QStringLiteral("byMenu"));
    s.dialogs.directoryAnswers = {byMenu};
    QVERIFY(entry(form, "copyNoSolutionsEntry")->isEnabled());
    entry(form, "copyNoSolutionsEntry")->trigger();

    // The switch /s on the same collection, named by the working directory's settings.
    const QString work = s.fx.dir(QStringLiteral("work"));
    // The command line run learns the collection from this file in its working directory, while
    // the window got it from s.env(). Both must name s.coll for the copies to be comparable.
    s.fx.file(QStringLiteral("work/Zettora.ini"), "[Paths]\r\nroot=" + s.coll.toUtf8() + "\r\n");
    const QString bySwitch = s.fx.dir(QStringLiteral("bySwitch"));
    // The second run gets dialogs of its own, so its answers and messages don't mix with the
    // window's.
    FakeDialogs switchDialogs;
    switchDialogs.directoryAnswers = {bySwitch};
    RunCommandLine({QStringLiteral("/s")}, work, s.program, switchDialogs);

    const QMap<QString, QByteArray> menuFiles = filesBelow(byMenu);
    // Two empty copies would be equal too, so this has to hold before the comparison means
    // anything.
    QVERIFY(!menuFiles.isEmpty());
    QVERIFY(!menuFiles.contains(QStringLiteral("/coll/Analysis/_001/Loesung.pdf"))
            && !menuFiles.contains(QStringLiteral("/Analysis/_001/Loesung.pdf")));
    // Compares the names and the bytes of the files, so a template used in one copy only would
    // show up.
    QCOMPARE(menuFiles, filesBelow(bySwitch));
    // The same messages, but for the destination.
    QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Message).join(u'|').replace(byMenu, QStringLiteral("DEST")),
             switchDialogs.texts(FakeDialogs::Kind::Message).join(u'|').replace(bySwitch, QStringLiteral("DEST")));
}

// Widgets need a full QApplication, which this macro creates. The include after it is needed
// because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(TestWindowParts)
#include "tst_windowparts.moc"
