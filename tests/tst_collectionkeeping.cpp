// The window's side of keeping a collection in order: the tree's edit entries, drops,
// the link mark, and the full-text search window, on a small collection with a link.
#include "collection/collectiontree.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "support/windowsetup.h"
#include "ui/collectionkeeping.h"
#include "ui/fulltextpanel.h"
#include "ui/mainwindow.h"
#include "ui/documentview.h"
#include "ui/treeeditactions.h"
#include "ui/treemodel.h"
#include "util/textfile.h"
#include "util/texts.h"
#include "windowtools.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>
#include <QTreeWidget>

namespace {

//   Lineare Algebra/_001  Parabel      both PDFs, Loesung.tex with "Kettenregel"
//   Lineare Algebra/_002  Vektoren
//   Analysis/_001         link to Lineare Algebra\_001
//   Stochastik/_001       Würfeln
struct Setup : WindowSetup {
    // WindowSetup is built first, so fx is ready here. The folders have to be on disk before a
    // MainWindow is made from env(), which is why each test declares its Setup ahead of the
    // window.
    Setup()
    {
        fx.task(QStringLiteral("coll/Lineare Algebra/_001"), QStringLiteral("Parabel"));
        fx.file(QStringLiteral("coll/Lineare Algebra/_001/Aufgabe.pdf"), "%PDF-1.4\n");
        fx.file(QStringLiteral("coll/Lineare Algebra/_001/Loesung.pdf"), "%PDF-1.4\n");
        fx.file(QStringLiteral("coll/Lineare Algebra/_001/Aufgabe.tex"), "Bestimme die Parabel.\r\n");
        // The word sits on the second line on purpose: the full-text test expects the cursor in
        // block 1, counted from 0.
        fx.file(QStringLiteral("coll/Lineare Algebra/_001/Loesung.tex"), "Erst\r\nmit der Kettenregel\r\n");
        fx.task(QStringLiteral("coll/Lineare Algebra/_002"), QStringLiteral("Vektoren"));
        // The target is stored relative to the collection and with a backslash. The tests read it
        // back as the first line of Aufgabe.dir, so a rename or move of the target has to show up
        // there.
        fx.link(QStringLiteral("coll/Analysis/_001"), QStringLiteral("Parabel (Verweis)"),
                QStringLiteral("Lineare Algebra\\_001"));
        // The numbers expected later follow from this layout: Stochastik holds _001 alone, so the
        // next task to arrive there becomes _002 and the one after it _003.
        fx.task(QStringLiteral("coll/Stochastik/_001"), QStringLiteral("Würfeln"));
        fx.file(QStringLiteral("coll/hilfe.pdf"), "%PDF-1.4\n");
    }
};

// Returns the first node in forEach order whose whole label matches, or nullptr. "Parabel"
// therefore does not find "Parabel (Verweis)". The walk itself runs on after a hit. The tests look
// nodes up again after a change rather than keep a pointer, as a reload may replace the nodes.
TreeNode *byLabel(MainWindow &form, const QString &label)
{
    TreeNode *found = nullptr;
    form.tree().forEach([&](TreeNode *n) {
        if (!found && n->label == label)
            found = n;
    });
    return found;
}

} // namespace

// Each test slot makes its own collection and window, so the slots share no files of the
// collection. What they do share is the data folder set up in initTestCase().
class TestCollectionKeeping : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this before the test slots. GenericDataLocation follows XDG_DATA_HOME, so
    // deleted tasks land in a temporary trash and not in that of the person running the tests. The
    // folder is static because a local one would be removed on return, leaving the variable
    // pointing at nothing.
    void initTestCase()
    {
        static QTemporaryDir home;
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }

    // The steps build on each other: Lineare Algebra becomes Geometrie, its _001 moves to
    // Stochastik/_002, a copy there becomes _003, and Geometrie/_002 goes to the trash. A step put
    // in between shifts the numbers expected further down.
    void renameMoveCopyDeleteThenReload()
    {
        Setup s;
        MainWindow form(s.env(), s.dialogs);
        auto *keeping = &form.keeping();
        TreeEditActions *actions = keeping->editActions();
        auto *treeView = form.findChild<QTreeView *>(QStringLiteral("treeView"));
        QString answer;
        // Stands in for the name prompt. It captures answer by reference, so the value that counts
        // is the one held when the action fires; set it before trigger().
        actions->setNameAsker([&](const QString &, const QString &) { return answer; });

        // The link shows its mark and names its target.
        TreeNode *link = byLabel(form, QStringLiteral("Parabel (Verweis)"));
        QVERIFY(link);
        const QModelIndex linkIndex = form.model()->indexOf(link);
        // Aufgabe.dir holds the relative form with a backslash, while the tooltip shows the full
        // path with slashes.
        QCOMPARE(linkIndex.data(Qt::ToolTipRole).toString(),
                 Texts::LinkTarget(s.coll + QStringLiteral("Lineare Algebra/_001")));

        // F2 on a topic the link points into.
        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Lineare Algebra"))));
        QVERIFY(actions->renameAction->isEnabled());
        QVERIFY(!actions->copyTaskAction->isEnabled());
        answer = QStringLiteral("Geometrie");
        actions->renameAction->trigger();
        QCOMPARE(form.selectedNode(), byLabel(form, QStringLiteral("Geometrie")));
        // Renaming the topic has to rewrite links from elsewhere: Analysis/_001 pointed to Lineare
        // Algebra\_001 and must now say Geometrie\_001, or it would dangle.
        QCOMPARE(ReadFirstLine(s.coll + QStringLiteral("Analysis/_001/Aufgabe.dir")), QStringLiteral("Geometrie\\_001"));

        // Cut the link's target and paste it into another topic.
        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Parabel"))));
        actions->cutAction->trigger();
        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Stochastik"))));
        QVERIFY(actions->pasteAction->isEnabled());
        actions->pasteAction->trigger();
        // Stochastik already has _001, so the pasted task takes _002 and the link follows it a
        // second time, now across topics.
        QCOMPARE(ReadFirstLine(s.coll + QStringLiteral("Analysis/_001/Aufgabe.dir")), QStringLiteral("Stochastik\\_002"));
        QCOMPARE(form.selectedNode(), byLabel(form, QStringLiteral("Parabel")));

        // A copy, and a task to the trash.
        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Würfeln"))));
        // Copying within the topic takes the next number after _001 and _002 and marks the label
        // with "(Kopie)", which keeps the two tasks apart for byLabel().
        actions->copyTaskAction->trigger();
        QCOMPARE(form.selectedNode(), byLabel(form, QStringLiteral("Würfeln (Kopie)")));
        QVERIFY(QFileInfo(s.coll + QStringLiteral("Stochastik/_003/Aufgabe.diz")).isFile());
        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Vektoren"))));
        // The deletion asks first, so the answer must be in place before the action is triggered.
        s.dialogs.confirmAnswers = {true};
        actions->deleteAction->trigger();
        // Vektoren is still _002 although _001 has left the topic: moving a task away does not
        // renumber those that stay.
        QVERIFY(!QFileInfo::exists(s.coll + QStringLiteral("Geometrie/_002")));
        QVERIFY(QFileInfo(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                          + QStringLiteral("/Trash/files/_002/Aufgabe.diz")).isFile());

        // After a reload the link still shows its target's PDF.
        form.findChild<QPushButton *>(QStringLiteral("reloadTreeButton"))->click();
        // The reload may need further turns of the event loop, so wait for the link's node before
        // selecting it.
        QTRY_VERIFY(byLabel(form, QStringLiteral("Parabel (Verweis)")));
        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Parabel (Verweis)"))));
        const QString shown = form.documentView().currentFile();
        // Either PDF of the task will do; what matters is that it comes from the folder the target
        // was moved to.
        QVERIFY2(shown.startsWith(s.coll + QStringLiteral("Stochastik/_002/")) && shown.endsWith(QLatin1String(".pdf")),
                 qPrintable(shown));
        QVERIFY(treeView);
        // Comparing with an empty list covers all the steps above and prints the warning texts if
        // there were some.
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning), QStringList());
    }

    void dropMovesIntoTopic()
    {
        Setup s;
        MainWindow form(s.env(), s.dialogs);
        TreeModel *model = form.model();
        TreeNode *task = byLabel(form, QStringLiteral("Würfeln"));
        TreeNode *topic = byLabel(form, QStringLiteral("Lineare Algebra"));
        // mimeData() hands over a new object that the caller owns, hence the unique_ptr.
        std::unique_ptr<QMimeData> mime(model->mimeData({model->indexOf(task)}));
        // Row -1 with the topic as parent means a drop onto the topic itself, not between two of
        // its rows.
        QVERIFY(model->canDropMimeData(mime.get(), Qt::MoveAction, -1, 0, model->indexOf(topic)));
        // Onto a task: no.
        QVERIFY(!model->canDropMimeData(mime.get(), Qt::MoveAction, -1, 0,
                                        model->indexOf(byLabel(form, QStringLiteral("Vektoren")))));
        model->dropMimeData(mime.get(), Qt::MoveAction, -1, 0, model->indexOf(topic));
        // The files may move after dropMimeData() has returned, so this waits. Lineare Algebra
        // holds _001 and _002, which makes the dropped task _003.
        QTRY_VERIFY(QFileInfo(s.coll + QStringLiteral("Lineare Algebra/_003/Aufgabe.diz")).isFile());
        QCOMPARE(byLabel(form, QStringLiteral("Würfeln"))->parent(), byLabel(form, QStringLiteral("Lineare Algebra")));
    }

    // Ctrl+C on a task and Ctrl+V on another topic copy it there, its label kept; the
    // menu bar's "Bearbeiten" names the step, Ctrl+Z in the tree takes it back, and the
    // keys stay the editor's while it has the focus. Shift+F10 opens the context menu.
    void copyToAnotherTopicAndUndoFromTheKeyboard()
    {
        Setup s;
        MainWindow form(s.env(), s.dialogs);
        form.show();
        // Shortcuts do not fire in a hidden window, so the keys below have to wait until it is on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *treeView = form.findChild<QTreeView *>(QStringLiteral("treeView"));
        auto *editMenu = form.findChild<QMenu *>(QStringLiteral("editMenu"));
        QVERIFY(treeView && editMenu);
        QAction *undo = form.keeping().editActions()->undoAction;
        QVERIFY(editMenu->actions().contains(undo));
        QVERIFY(!undo->isEnabled());

        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Würfeln"))));
        treeView->setFocus();
        QTest::keyClick(treeView, Qt::Key_C, Qt::ControlModifier);
        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Analysis"))));
        treeView->setFocus();
        QTest::keyClick(treeView, Qt::Key_V, Qt::ControlModifier);
        // The link already occupies Analysis/_001, so the copy becomes _002.
        const QString copy = s.coll + QStringLiteral("Analysis/_002");
        QCOMPARE(ReadFirstLine(copy + QStringLiteral("/Aufgabe.diz")), QStringLiteral("Würfeln"));
        // Two nodes are now labelled "Würfeln", and byLabel() would return whichever comes first.
        // The parent tells the copy from its source.
        QCOMPARE(form.selectedNode()->parent(), byLabel(form, QStringLiteral("Analysis")));
        QCOMPARE(undo->text(), Texts::MenuUndoStep(Texts::CopyTask));

        // Shift+F10 opens the context menu of the current row.
        treeView->setFocus();
        QTest::keyClick(treeView, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(form.treePanel().contextMenu()->isVisible());
        // An open popup takes the keyboard, so it has to go before Ctrl+Z is sent to the tree.
        form.treePanel().contextMenu()->hide();

        treeView->setFocus();
        QTest::keyClick(treeView, Qt::Key_Z, Qt::ControlModifier);
        QTRY_VERIFY(!QFileInfo::exists(copy));
        // The copy's folder can be gone before the tree is complete again; the lookup after this
        // needs the finished tree.
        QTRY_VERIFY(form.isTreeLoaded());
        QCOMPARE(byLabel(form, QStringLiteral("Würfeln"))->parent(), byLabel(form, QStringLiteral("Stochastik")));
        QVERIFY(form.keeping().editActions()->redoAction->isEnabled());

        // Delete in the editor deletes text, not the task.
        QVERIFY(form.selectNode(byLabel(form, QStringLiteral("Vektoren"))));
        // Vektoren is selected, so a Delete that got through to the tree would aim at Lineare
        // Algebra/_002. The empty list of confirmations shows that it did not even get as far as
        // the question.
        auto *editor = form.findChild<QPlainTextEdit *>(QStringLiteral("sourceEditor"));
        editor->setFocus();
        QTest::keyClick(editor, Qt::Key_Delete);
        QVERIFY(QFileInfo::exists(s.coll + QStringLiteral("Lineare Algebra/_002")));
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Confirm), QStringList());
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning), QStringList());
    }

    void fullTextHitOpensTheSourceAtItsLine()
    {
        Setup s;
        MainWindow form(s.env(), s.dialogs);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *keeping = &form.keeping();
        QTest::keyClick(&form, Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
        // Fetched after the shortcut, since the panel need not exist before it; the next check
        // covers a null pointer.
        FullTextPanel *panel = keeping->fullTextPanel();
        QVERIFY(panel && panel->isVisible());
        // The source spells it "Kettenregel", so a hit also shows that the search ignores case.
        panel->setQuery(QStringLiteral("KETTENREGEL"));
        panel->startSearch();
        QTRY_VERIFY(!panel->isSearching());
        // The link's target is searched once.
        QCOMPARE(panel->hitCount(), 1);
        QCOMPARE(panel->statusLabel()->text(), Texts::FullTextStatus(1, 1, false));
        QTreeWidget *list = panel->resultList();
        // Emitting the signal does what a double click or Enter on the first hit would do.
        emit list->itemActivated(list->topLevelItem(0), 0);
        auto *editor = form.findChild<QPlainTextEdit *>(QStringLiteral("sourceEditor"));
        QCOMPARE(form.selectedNode()->path(), s.coll + QStringLiteral("Lineare Algebra/_001/Loesung.tex"));
        // Blocks count from 0: "Erst" is block 0 and "mit der Kettenregel" block 1. The selection
        // carries the spelling of the file, not that of the query.
        QCOMPARE(editor->textCursor().blockNumber(), 1);
        QCOMPARE(editor->textCursor().selectedText(), QStringLiteral("Kettenregel"));
        QVERIFY(!editor->isReadOnly());

        // No source contains this word, so the status line has to change from the count to the
        // text for no hits.
        panel->setQuery(QStringLiteral("Integral"));
        panel->startSearch();
        QTRY_VERIFY(!panel->isSearching());
        QCOMPARE(panel->statusLabel()->text(), Texts::NoHits);
    }
};

QTEST_MAIN(TestCollectionKeeping)
#include "tst_collectionkeeping.moc"
