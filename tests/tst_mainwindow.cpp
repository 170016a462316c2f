/*
 * Drives the main window as a user would, with clicks, keys and menus, and checks what it shows,
 * what it asks and what lands on the disk. Most tests build a Setup, a fresh collection in a
 * temporary directory with fake dialogs that record each message and answer from a queue, and then
 * open a MainWindow on it. Files changed before the window is made are part of the first load;
 * files changed afterwards play someone else's edits. Answers have to be queued before the action
 * that asks. Without hooks the tree is loaded when the constructor returns; the hooks add loading
 * in the background or following changes on the disk, and those tests wait on the event loop.
 */
#include "collection/treenode.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "support/windowsetup.h"
#include "typeset/programrunner.h"
#include "typeset/desktopopener.h"
#include "ui/findbar.h"
#include "ui/pdfviewer.h"
#include "ui/placement.h"
#include "ui/scrollbarrule.h"
#include "ui/selectionstate.h"
#include "ui/mainwindow.h"
#include "ui/treemodel.h"
#include "collection/helppage.h"
#include "session/collectionsession.h"
#include "util/safewrite.h"
#include "util/texts.h"
#include "windowtools.h"

#include <QAbstractItemModelTester>
#include <QPainter>
#include <QPdfWriter>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QLabel>
#include <QSignalSpy>

#include <sys/stat.h>
#include <unistd.h>

#include <sys/stat.h>

using Kind = FakeDialogs::Kind;

// QtTest runs the private slots in the order they are declared and pairs each test with the slot
// of the same name ending in _data. A test that needs a window builds its own collection and
// window, so the order carries no meaning.
class TestMainWindow : public QObject
{
    Q_OBJECT
private slots:
    void layoutAndCaptions();
    void showsSortedTreeWithIcons();
    void expandSwitchesIcon();
    void treeFollowsOutsideChanges();
    void sourceChangedOutsideIsOffered_data();
    void sourceChangedOutsideIsOffered();
    void sourceChangeIsAskedOncePerOutsideChange();
    void placement_data();
    void placement();

    // Selection
    void selectionKinds_data();
    void selectionKinds();
    void selectionStates_data();
    void selectionStates();
    void unreadableSource_data();
    void unreadableSource();
    void hostileSourceIsRefused_data();
    void hostileSourceIsRefused();
    void lossySourceIsShownOnly_data();
    void lossySourceIsShownOnly();
    void reloadFileDropsEditsWithoutQuestion();
    void helpShowsHelpPageOnly();
    void helpPageInViewWithNoSelection_data();
    void helpPageInViewWithNoSelection();
    void scrollBarRule_data();
    void scrollBarRule();
    void scrollBarFollowsShownLines();

    // Discard check
    void discardCheck_data();
    void discardCheck();
    void refusedChangeHoldsForEveryWayOfSelecting_data();
    void refusedChangeHoldsForEveryWayOfSelecting();
    void rightClickAsksOnce_data();
    void rightClickAsksOnce();

    // Editing and saving
    void editingModes();
    void editingStaysOnAcrossSelections();
    void savingKeepsEncoding_data();
    void savingKeepsEncoding();
    void failedSaveKeepsEverything_data();
    void failedSaveKeepsEverything();
    void clipboardGetsWholeText();
    void titleMarksEdits();
    void savingAfterAChangeOnDisk_data();
    void savingAfterAChangeOnDisk();
    void goToSourceLine();

    // Tree navigation
    void search_data();
    void search();
    void searchStepsThroughHits();
    void searchFromFieldAndButton();
    void searchInEmptyTree();
    void openCloseAll();
    void tabChainReachesEveryControl();
    void contextMenu();
    void fileManagerGetsExactPath_data();
    void fileManagerGetsExactPath();
    void quotedParameterIsOneArgument_data();
    void quotedParameterIsOneArgument();

    // PDF button
    void pdfButtonWithWrongToolDirectories();
    void pdfButtonRebuildsAndShowsSolution();

    // Loading the tree
    void backgroundLoadShowsPlaceholderThenTree();
    void closingWhileLoadingGivesUpTheLoad();
    void skippedNamesAreReportedOnce();
};

namespace {

// A program directory whose settings point at a small collection:
//   Analysis/            topic with a sub-topic and three tasks
//     Übungen/           topic without children
//     _001 Folgen        both PDFs, Aufgabe.tex, Loesung.tex
//     _002 Reihen        only Aufgabe.pdf, Aufgabe.tex
//     _003 Grenzwerte    no PDF, Aufgabe.tex
//   Algebra/_001 Gruppen no PDF, no source
//   apfel/Unter/_001     Äpfel zählen
//   Birne, Vektoren      empty topics
struct Setup : WindowSetup {
    // The PDFs are no more than a header line. That is enough for tests that ask which file is
    // shown, but not for tests that count pages or need the viewer's controls; those make a real
    // PDF. The sources are written in Windows-1252 with CR LF, so "L\xf6sung\r\n" reaches the
    // editor as "Lösung" and one line break.
    Setup()
    {
        fx.dir(QStringLiteral("coll/Analysis/Übungen"));
        fx.task(QStringLiteral("coll/Analysis/_001"), QStringLiteral("Folgen"));
        fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.pdf"), "%PDF-1.4\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Loesung.pdf"), "%PDF-1.4\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), "Aufgabe\r\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Loesung.tex"), "L\xf6sung\r\n");
        fx.task(QStringLiteral("coll/Analysis/_002"), QStringLiteral("Reihen"));
        fx.file(QStringLiteral("coll/Analysis/_002/Aufgabe.pdf"), "%PDF-1.4\n");
        fx.file(QStringLiteral("coll/Analysis/_002/Aufgabe.tex"), "Reihe\r\n");
        fx.task(QStringLiteral("coll/Analysis/_003"), QStringLiteral("Grenzwerte"));
        fx.file(QStringLiteral("coll/Analysis/_003/Aufgabe.tex"), "Grenzwert\r\n");
        fx.task(QStringLiteral("coll/Algebra/_001"), QStringLiteral("Gruppen"));
        fx.task(QStringLiteral("coll/apfel/Unter/_001"), QStringLiteral("Äpfel zählen"));
        fx.dir(QStringLiteral("coll/Birne"));
        fx.dir(QStringLiteral("coll/Vektoren"));
        // The help page lies beside the topics but makes no row: the tree still has five top-level
        // nodes.
        fx.file(QStringLiteral("coll/hilfe.pdf"), "%PDF-1.4\n");
    }

    // A script in place of xdg-open that writes each call's arguments, one a line,
    // followed by a line "--".
    QString recorder() const
    {
        // Calls are appended, so a second start would show as a second block. One call with one
        // argument gives exactly the path, a line break, "--" and a line break, and that text
        // proves both the number of calls and that the path was not split.
        const QString out = fx.root() + QStringLiteral("opened.txt");
        const QString script = fx.file(
            QStringLiteral("bin/opener"),
            "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '" + out.toUtf8()
                + "'\necho -- >> '" + out.toUtf8() + "'\n");
        QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
        return script;
    }
    // Gives an empty string while the script has not written yet, so a waiting comparison can poll
    // it from the start.
    QString opened() const
    {
        QFile f(fx.root() + QStringLiteral("opened.txt"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
};

// Looks the node up afresh. After the tree has been read again an older index or node pointer is
// no longer valid, so tests ask by relative path instead of keeping one.
QModelIndex indexAt(MainWindow &form, const QString &rel)
{
    return form.model()->indexOf(nodeAt(form, rel));
}

void showForm(MainWindow &form)
{
    form.show();
    // A failed check in a helper leaves the helper only; the test that called it goes on, with the
    // failure recorded.
    QVERIFY(QTest::qWaitForWindowExposed(&form));
}

// Makes a row visible so it can be clicked.
QPoint rowCenter(MainWindow &form, const QString &rel)
{
    const QModelIndex index = indexAt(form, rel);
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        treeView(form)->expand(p);
    // The order matters: the parents are open by now, scrolling moves the row into view, and only
    // then is its rectangle the final one. The point is in the viewport's coordinates and goes
    // stale when the tree is scrolled or a row above it opens or closes.
    treeView(form)->scrollTo(index);
    return treeView(form)->visualRect(index).center();
}

// A file that cannot be opened gives a marker text, so a missing file is not mistaken for an empty
// one.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Selects a source, switches to "intern" and types at the start of the text.
void editSource(MainWindow &form, const QString &rel, const QString &typed)
{
    // Selecting comes first because the edit modes are off until a source is shown. Button 1 is
    // "intern", the mode that makes the editor writable, and the cursor goes to the start so that
    // the expected text is what was typed followed by the file: "neu " and "Aufgabe" give "neu
    // Aufgabe".
    QVERIFY(form.selectNode(nodeAt(form, rel)));
    editModeButtons(form)->button(1)->click();
    QVERIFY(!sourceEditor(form)->isReadOnly());
    sourceEditor(form)->moveCursor(QTextCursor::Start);
    QTest::keyClicks(sourceEditor(form), typed);
    QVERIFY(sourceEditor(form)->document()->isModified());
}

} // namespace

void TestMainWindow::layoutAndCaptions()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QCOMPARE(form.windowTitle(), QStringLiteral("Zettora"));
    QCOMPARE(reloadFileButton(form)->text(), QStringLiteral("Datei neu laden"));
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("PDFs neu erzeugen"));
    QCOMPARE(newEntryButton(form)->text(), QStringLiteral("Neuer Eintrag"));
    QCOMPARE(reloadTreeButton(form)->text(), QStringLiteral("Struktur neu einlesen"));
    QCOMPARE(helpButton(form)->text(), QStringLiteral("Hilfe"));
    QCOMPARE(openCloseAllButton(form)->text(), QStringLiteral("Baum öffnen"));
    QCOMPARE(editModeGroup(form)->title(), QStringLiteral("Editieren"));
    QVERIFY(!reloadFileButton(form)->isEnabled());
    QVERIFY(!remakeOrSaveButton(form)->isEnabled());
    QVERIFY(newEntryButton(form)->isEnabled());
    QVERIFY(!editModeGroup(form)->isEnabled());
    // No mode is chosen at start: -1 is what a button group reports when no button is checked.
    QCOMPARE(editModeButtons(form)->checkedId(), -1);
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
    // The entry holds a placeholder until a context menu is opened, and only then gets a path.
    QCOMPARE(openFolderAction(form)->text(), QStringLiteral("1"));
    QVERIFY(s.dialogs.shown.isEmpty());
    QCOMPARE(form.values().RootDir, s.coll);
}

void TestMainWindow::showsSortedTreeWithIcons()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    // Watches the model for as long as it lives and fails the test when a signal, index or row
    // count contradicts another.
    QAbstractItemModelTester tester(form.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeModel *m = form.model();
    QStringList top;
    for (int r = 0; r < m->rowCount(); ++r)
        top << m->index(r, 0).data().toString();
    // Upper and lower case do not matter for the order. By character code "apfel" would come last,
    // after "Vektoren", while here it stands between "Analysis" and "Birne".
    QCOMPARE(top, QStringList({"Algebra", "Analysis", "apfel", "Birne", "Vektoren"}));
    const QModelIndex task = indexAt(form, QStringLiteral("apfel/Unter/_001"));
    // A task shows the title stored with it, not the name of its directory, so the row for _001
    // reads "Äpfel zählen".
    QCOMPARE(task.data().toString(), QStringLiteral("Äpfel zählen"));
    QCOMPARE(m->iconOf(m->nodeOf(task)), IconTask);
    QVERIFY(!m->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(form.treePanel().isFullyCollapsed());
    QCOMPARE(form.sourcePane().lastSelected(), nullptr);
}

void TestMainWindow::expandSwitchesIcon()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    const QModelIndex apfel = indexAt(form, QStringLiteral("apfel"));
    treeView(form)->expand(apfel);
    // Here the view is opened and the model asked: the view's expand and collapse have to reach
    // the model's open state, from which the icon comes.
    QCOMPARE(form.model()->iconOf(form.model()->nodeOf(apfel)), IconTopicOpen);
    treeView(form)->collapse(apfel);
    QCOMPARE(form.model()->iconOf(form.model()->nodeOf(apfel)), IconTopicClosed);
}

void TestMainWindow::treeFollowsOutsideChanges()
{
    Setup s;
    MainWindowHooks hooks;
    // Following the disk is off unless asked for. Other tests change files behind the window's
    // back and rely on nothing happening until they act.
    hooks.followDiskChanges = true;
    MainWindow form(s.env(), s.dialogs, std::move(hooks));
    showForm(form);
    QTreeView *view = treeView(form);
    view->expand(indexAt(form, QStringLiteral("apfel")));
    view->expand(indexAt(form, QStringLiteral("Analysis")));
    QVERIFY(form.treePanel().selectNode(nodeAt(form, QStringLiteral("Analysis/_002"))));
    // Looks up the nodes each time it is called, since a change on the disk may have replaced
    // them. It compares the selection with the node now at that path.
    const auto kept = [&] {
        return view->isExpanded(indexAt(form, QStringLiteral("Analysis")))
            && view->isExpanded(indexAt(form, QStringLiteral("apfel")))
            && form.selectedNode() == nodeAt(form, QStringLiteral("Analysis/_002"));
    };

    // Each change made by someone else shows within a second, the view as it was.
    s.fx.task(QStringLiteral("coll/Analysis/_004"), QStringLiteral("Ableitung"));
    // The waiting check runs the event loop, and that is how the news of a change gets to the
    // window. A plain check here would look before it had arrived.
    QTRY_VERIFY_WITH_TIMEOUT(nodeAt(form, QStringLiteral("Analysis/_004")), 1000);
    QVERIFY(kept());
    QVERIFY(QDir(s.coll + QStringLiteral("Analysis/_003")).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!nodeAt(form, QStringLiteral("Analysis/_003")), 1000);
    QVERIFY(kept());
    // A move touches two topics at once: the task has to appear under Birne and be gone from
    // Analysis, and the open topics and the selection have to survive both.
    QVERIFY(QDir().rename(s.coll + QStringLiteral("Analysis/_004"), s.coll + QStringLiteral("Birne/_001")));
    QTRY_VERIFY_WITH_TIMEOUT(nodeAt(form, QStringLiteral("Birne/_001")), 1000);
    QVERIFY(!nodeAt(form, QStringLiteral("Analysis/_004")));
    QVERIFY(kept());
    QCOMPARE(form.sourcePane().isModified(), false);
    QVERIFY(s.dialogs.texts(FakeDialogs::Kind::Warning).isEmpty());
}

void TestMainWindow::sourceChangedOutsideIsOffered_data()
{
    QTest::addColumn<QString>("typed"); // typed here before the file changes; none: unedited
    QTest::addColumn<bool>("reload");   // the answer
    QTest::addColumn<QString>("shown"); // the editor's text afterwards

    // The answer and the edits are independent. Only "kept" leaves the typed text, and a reload
    // replaces it even when it was edited: "XAufgabe" gives way to the text from outside.
    QTest::newRow("unedited, reloaded") << QString() << true << "Neu von au\u00dfen";
    QTest::newRow("unedited, kept") << QString() << false << "Aufgabe";
    QTest::newRow("edited, kept") << "X" << false << "XAufgabe";
    QTest::newRow("edited, reloaded") << "X" << true << "Neu von au\u00dfen";
}

void TestMainWindow::sourceChangedOutsideIsOffered()
{
    QFETCH(QString, typed);
    QFETCH(bool, reload);
    QFETCH(QString, shown);
    Setup s;
    MainWindowHooks hooks;
    hooks.followDiskChanges = true;
    MainWindow form(s.env(), s.dialogs, std::move(hooks));
    const QString rel = QStringLiteral("Analysis/_001/Aufgabe.tex");
    if (typed.isEmpty())
        QVERIFY(form.selectNode(nodeAt(form, rel)));
    else
        editSource(form, rel, typed);
    // Queued before the file is written, because the question comes up from the event loop while
    // the test is already waiting.
    s.dialogs.confirmAnswers = {reload};
    QFile file(s.coll + rel);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The literal is split after \xdf because a hex escape takes as many hex digits as follow, and
    // the "e" of "en" is one. The bytes are Windows-1252 and read "Neu von außen".
    file.write("Neu von au\xdf" "en\r\n");
    file.close();
    QTRY_COMPARE_WITH_TIMEOUT(s.dialogs.texts(FakeDialogs::Kind::Confirm).size(), 1, 2000);
    // The question is worded differently when there are unsaved edits to lose, hence the second
    // argument.
    QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Confirm).first(),
             Texts::SourceChangedOutside(s.coll + rel, !typed.isEmpty()));
    // Compares the first line only, which is all the text there is before the final break.
    QCOMPARE(sourceEditor(form)->toPlainText().section(u'\n', 0, 0), shown);
    QCOMPARE(form.sourcePane().isModified(), !typed.isEmpty() && !reload);
}

void TestMainWindow::sourceChangeIsAskedOncePerOutsideChange()
{
    Setup s;
    MainWindowHooks hooks;
    hooks.followDiskChanges = true;
    MainWindow form(s.env(), s.dialogs, std::move(hooks));
    const QString rel = QStringLiteral("Analysis/_001/Aufgabe.tex");
    // Counts the notices that the file changed, whether or not a question follows. Without it the
    // test could not tell "noticed and rightly not asked" from "not noticed yet".
    QSignalSpy told(&form.session(), &CollectionSession::fileChangedOnDisk);
    const auto confirms = [&] { return s.dialogs.texts(FakeDialogs::Kind::Confirm).size(); };
    // The file is truncated, gets three bytes and then the rest, so a reader that is too quick can
    // see it half written. The test expects one question for all of it and, after a reload, the
    // whole text.
    const auto writeOutside = [&](const QByteArray &bytes) {
        QFile file(s.coll + rel);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes.left(3)); // in steps, as a slow writer does
        file.flush();
        file.write(bytes.mid(3));
    };

    // Our own save is no change from outside.
    editSource(form, rel, QStringLiteral("X"));
    form.saveFile();
    // Waits for the notice of the window's own save before counting. Without the wait the count
    // would be zero simply because nothing had happened yet.
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 2000);
    QCOMPARE(confirms(), 0);

    // Edited again and kept against an outside change: the same file is not offered again.
    QTest::keyClicks(sourceEditor(form), QStringLiteral("Y"));
    s.dialogs.confirmAnswers = {false};
    // Cleared before each write, so that what arrives next belongs to that write.
    told.clear();
    writeOutside("Von drau\xdf" "en\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(confirms(), 1, 2000);
    told.clear();
    // The same bytes once more: the file is written and the notice comes, but the content is the
    // one already refused, so the count stays at 1.
    writeOutside("Von drau\xdf" "en\r\n");
    QTRY_VERIFY_WITH_TIMEOUT(!told.isEmpty(), 2000);
    QCOMPARE(confirms(), 1);
    // "X" went in at the start, the cursor stayed behind it through the save, and "Y" followed
    // there. Both refused offers left the text alone.
    QCOMPARE(sourceEditor(form)->toPlainText().section(u'\n', 0, 0), QStringLiteral("XYAufgabe"));

    // A further change is offered; reloaded, the editor shows it whole.
    s.dialogs.confirmAnswers = {true};
    writeOutside("Noch einmal anders\r\n");
    QTRY_COMPARE_WITH_TIMEOUT(confirms(), 2, 2000);
    QCOMPARE(sourceEditor(form)->toPlainText().section(u'\n', 0, 0), QStringLiteral("Noch einmal anders"));
    QVERIFY(!form.sourcePane().isModified());
}

void TestMainWindow::placement_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("window");
    // A QRect made from two corners includes both, so this area is 1920 by 1040. The window takes
    // 1664 of the width and the full height and sits at the right edge: 1920 - 1664 = 256.
    QTest::newRow("plain") << QRect(QPoint(0, 0), QPoint(1919, 1039)) << QRect(256, 0, 1664, 1040);
    QTest::newRow("left offset") << QRect(QPoint(60, 0), QPoint(1919, 1039)) << QRect(196, 0, 1664, 1040);
    // Smaller screens are filled.
    QTest::newRow("1600x1000") << QRect(0, 0, 1600, 1000) << QRect(0, 0, 1600, 1000);
    // On an area this size the window takes all of it and starts at the corner.
    QTest::newRow("1024x768") << QRect(0, 0, 1024, 768) << QRect(0, 0, 1024, 768);
}

void TestMainWindow::placement()
{
    QFETCH(QRect, workArea);
    QFETCH(QRect, window);
    QCOMPARE(MainWindowPlacement(workArea), window);
}

// The kind of the node and the end of its label both count. A task or link task is Task whatever
// its label says. Otherwise a label ending in ".tex" makes it Source, even for a topic, and the
// ending is matched by case: "Aufgabe.TEX" on a topic is Other.
void TestMainWindow::selectionKinds_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("nodeKind");
    QTest::addColumn<int>("kind");
    QTest::newRow("task") << "Folgen" << int(NodeKind::Task) << int(SelectionKind::Task);
    QTest::newRow("task labelled like a source") << "x.tex" << int(NodeKind::Task) << int(SelectionKind::Task);
    QTest::newRow("link task") << "Verweis" << int(NodeKind::LinkTask) << int(SelectionKind::Task);
    QTest::newRow("source") << "Aufgabe.tex" << int(NodeKind::Source) << int(SelectionKind::Source);
    QTest::newRow("topic") << "Analysis" << int(NodeKind::Topic) << int(SelectionKind::Other);
    QTest::newRow("topic named like a source") << "Kapitel.tex" << int(NodeKind::Topic) << int(SelectionKind::Source);
    QTest::newRow("source named like a task") << "_x.tex" << int(NodeKind::Source) << int(SelectionKind::Source);
    QTest::newRow("upper-case extension") << "Aufgabe.TEX" << int(NodeKind::Topic) << int(SelectionKind::Other);
}

void TestMainWindow::selectionKinds()
{
    QFETCH(QString, label);
    QFETCH(int, nodeKind);
    QFETCH(int, kind);
    // The node stands alone, without a tree, because the rule reads no more than the node itself.
    // A null node has its own answer, NoNode.
    const TreeNode node(label, QStringLiteral("/c/") + label, NodeKind(nodeKind));
    QCOMPARE(int(SelectionKindOf(&node)), kind);
    QCOMPARE(int(SelectionKindOf(nullptr)), int(SelectionKind::NoNode));
}

void TestMainWindow::selectionStates_data()
{
    QTest::addColumn<QString>("node"); // empty: no node
    QTest::addColumn<bool>("noTeX");
    QTest::addColumn<QString>("front"); // "editor", "document"
    QTest::addColumn<QString>("shownPdf");
    QTest::addColumn<QString>("editorText");
    QTest::addColumn<bool>("reloadFileEnabled");
    QTest::addColumn<QString>("button2");
    QTest::addColumn<bool>("remakeOrSaveEnabled");
    QTest::addColumn<QString>("button3");
    QTest::addColumn<bool>("newEntryEnabled");
    QTest::addColumn<bool>("radioEnabled");
    QTest::addColumn<int>("radioItem");

    // No node: the help page goes to the document view, everything else as at start.
    QTest::newRow("no node") << "" << false << "document" << "hilfe.pdf" << "" << false
                             << "PDFs neu erzeugen" << false << "Neuer Eintrag" << true << false << -1;
    // Each kind of task comes with and without noTeX. The one column that differs is whether the
    // PDF button can be pressed; the page shown, the captions and the other buttons stay the same.
    for (const bool noTeX : {false, true}) {
        const QByteArray tag = noTeX ? " (noTeX)" : "";
        // With both PDFs there the solution is shown. The next row has no Loesung.pdf and falls
        // back to Aufgabe.pdf.
        QTest::newRow("task with both PDFs" + tag)
            << "Analysis/_001" << noTeX << "document" << "Analysis/_001/Loesung.pdf" << ""
            << true << "PDFs neu erzeugen" << !noTeX << "Neuer Eintrag" << true << false << -1;
        QTest::newRow("task with problem PDF only" + tag)
            << "Analysis/_002" << noTeX << "document" << "Analysis/_002/Aufgabe.pdf" << ""
            << true << "PDFs neu erzeugen" << !noTeX << "Neuer Eintrag" << true << false << -1;
        // Without a PDF the editor comes to the front with a single line break as its text,
        // reloading is off because no file is shown, and the caption reads "PDFs erzeugen" without
        // the "neu".
        QTest::newRow("task without PDF" + tag)
            << "Analysis/_003" << noTeX << "editor" << "" << "\n" << false << "PDFs erzeugen"
            << !noTeX << "Neuer Eintrag" << true << false << 0;
    }
    // A topic has nothing to save, yet the second button carries the save caption; it is disabled,
    // so the caption alone does not say what can be done.
    QTest::newRow("topic") << "Analysis" << false << "editor" << "" << "" << false
                           << "Datei speichern" << false << "Neuer Eintrag" << true << false << 0;
    // The one row where the edit modes can be used. The second button saves now and stays off
    // until something is typed, and the third copies the text instead of making a new entry.
    QTest::newRow("source") << "Analysis/_001/Loesung.tex" << false << "editor" << ""
                            << "Lösung\n" << true << "Datei speichern" << false
                            << "Datei ins Clipboard" << true << true << 0;
}

void TestMainWindow::selectionStates()
{
    QFETCH(QString, node);
    QFETCH(bool, noTeX);
    QFETCH(QString, front);
    QFETCH(QString, shownPdf);
    QFETCH(QString, editorText);
    QFETCH(bool, reloadFileEnabled);
    QFETCH(QString, button2);
    QFETCH(bool, remakeOrSaveEnabled);
    QFETCH(QString, button3);
    QFETCH(bool, newEntryEnabled);
    QFETCH(bool, radioEnabled);
    QFETCH(int, radioItem);

    Setup s;
    MainWindow form(s.env(), s.dialogs);
    // Set before the selection, because selecting a node is what works out the state of the
    // buttons.
    form.values().noTeX = noTeX;
    if (node.isEmpty())
        form.reloadFile(); // the handler for the current selection, which is none
    else
        QVERIFY(form.selectNode(nodeAt(form, node)));

    // The casts give both branches of the choice one common type, QWidget pointer; the compiler
    // cannot find it from two different widget classes.
    QCOMPARE(contentArea(form)->currentWidget(),
             front == QLatin1String("document") ? static_cast<QWidget *>(documentView(form))
                                                : static_cast<QWidget *>(&form.sourcePane()));
    // An empty column means that no PDF is expected in front. The document view may still hold an
    // earlier file, so it is not asked.
    if (!shownPdf.isEmpty())
        QCOMPARE(documentView(form)->currentFile(), s.coll + shownPdf);
    QCOMPARE(sourceEditor(form)->toPlainText(), editorText);
    QVERIFY(!sourceEditor(form)->document()->isModified());
    QCOMPARE(reloadFileButton(form)->isEnabled(), reloadFileEnabled);
    QCOMPARE(remakeOrSaveButton(form)->text(), button2);
    QCOMPARE(remakeOrSaveButton(form)->isEnabled(), remakeOrSaveEnabled);
    QCOMPARE(newEntryButton(form)->text(), button3);
    QCOMPARE(newEntryButton(form)->isEnabled(), newEntryEnabled);
    QCOMPARE(editModeGroup(form)->isEnabled(), radioEnabled);
    QCOMPARE(editModeButtons(form)->checkedId(), radioItem);
    // Whether the editor is read-only is checked once a node has been selected; the row without a
    // node leaves it open.
    if (!node.isEmpty())
        QVERIFY(sourceEditor(form)->isReadOnly());
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestMainWindow::unreadableSource_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("reason");
    QTest::newRow("deleted after loading") << "Analysis/_002/Aufgabe.tex"
                                           << "No such file or directory";
    QTest::newRow("directory named like a source") << "Analysis/_002/alt.tex"
                                                   << "Is a directory";
}

void TestMainWindow::unreadableSource()
{
    QFETCH(QString, node);
    QFETCH(QString, reason);
    Setup s;
    // Made before the window, so the loader finds it and gives it a node: a directory whose name
    // ends like a source.
    s.fx.dir(QStringLiteral("coll/Analysis/_002/alt.tex"));
    MainWindow form(s.env(), s.dialogs);
    // The task is selected first so that there is a state to keep. The failed selection after it
    // has to leave this task's page and buttons in place.
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002"))));
    // Gone after the load, so its node is still in the tree and leads to no file. For the
    // directory row this removal has no effect on the result.
    QFile::remove(s.coll + QStringLiteral("Analysis/_002/Aufgabe.tex"));

    QVERIFY(form.selectNode(nodeAt(form, node)));
    // The reason is the system's own error text, passed on with the full path of the file.
    QCOMPARE(s.dialogs.texts(Kind::Warning),
             QStringList{Texts::CannotReadFile(s.coll + node, reason)});
    // The node stays selected and the task's state is left as it was.
    QCOMPARE(form.selectedNode(), nodeAt(form, node));
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("PDFs neu erzeugen"));
    QCOMPARE(newEntryButton(form)->text(), QStringLiteral("Neuer Eintrag"));
    QVERIFY(!editModeGroup(form)->isEnabled());
}

void TestMainWindow::hostileSourceIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo" << Texts::NotARegularFile;
    QTest::newRow("symlink to /dev/zero") << "zero" << Texts::NotARegularFile;
    // The message names the real size and the limit, so the size expected here has to match the
    // one the test gives the file.
    QTest::newRow("above 16 MB") << "huge" << Texts::FileTooLarge(MaxSourceSize + 4096, MaxSourceSize);
}

void TestMainWindow::hostileSourceIsRefused()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    // Replaced after the load, so the node is there whatever the loader lists.
    const QString path = s.coll + QStringLiteral("Analysis/_002/Aufgabe.tex");
    QVERIFY(QFile::remove(path));
    if (kind == QLatin1String("fifo")) {
        // Opening a FIFO for reading waits until somebody writes to it, which here is nobody. A
        // window that opened it like a file would hang, so it has to look at the kind of file
        // first.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    } else if (kind == QLatin1String("zero")) {
        // Reading this device does not come to an end, so a limit on the size reported by the
        // system would not help; the file has to be refused for its kind.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    } else {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sets the length without writing the content, which makes a file above the limit quickly.
        QVERIFY(f.resize(MaxSourceSize + 4096));
    }

    // The selection itself succeeds although the file is refused; the warning and the empty editor
    // are the outcome.
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002/Aufgabe.tex"))));
    QCOMPARE(s.dialogs.texts(Kind::Warning), QStringList{Texts::CannotReadFile(path, reason)});
    QVERIFY(sourceEditor(form)->toPlainText().isEmpty());
}

void TestMainWindow::lossySourceIsShownOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // The mark says UTF-8, but 0xFC cannot occur there. Decoding would put a replacement character
    // in its place, and saving would write that over the original byte.
    QTest::newRow("UTF-8 mark with a stray byte") << QByteArray("\xEF\xBB\xBF" "a\xFC" "b\r\n");
    // The text is valid, but the editor turns U+2028 into an ordinary line break when it hands the
    // text back, so saving would change the file. The paragraph separator in the next row meets
    // the same fate.
    QTest::newRow("line separator") << QByteArray("\xEF\xBB\xBF" "a\xE2\x80\xA8" "b");
    QTest::newRow("paragraph separator") << QByteArray("\xEF\xBB\xBF" "a\xE2\x80\xA9" "b");
    // The length is given because the bytes contain a zero, at which a plain string would end.
    // After the mark come one whole character, "a", and half of another.
    QTest::newRow("UTF-16 with an odd trailing byte") << QByteArray("\xFF\xFE" "a\x00" "b", 5);
}

void TestMainWindow::lossySourceIsShownOnly()
{
    QFETCH(QByteArray, bytes);
    Setup s;
    const QString path = s.fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), bytes);
    const QString other = s.coll + QStringLiteral("Analysis/_003/Aufgabe.tex");
    MainWindow form(s.env(), s.dialogs);
    // "intern" on a sound file first: that file stays the save target afterwards.
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_003/Aufgabe.tex"))));
    // Leaves a valid save target behind on purpose. If the read-only file did not replace or block
    // it, the later save could write this editor's text into the wrong file, which is why both
    // files are compared at the end.
    editModeButtons(form)->button(1)->click();

    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_001/Aufgabe.tex"))));
    QCOMPARE(s.dialogs.texts(Kind::Warning), QStringList{Texts::SourceReadOnly(path)});
    QVERIFY(sourceEditor(form)->isReadOnly());
    QVERIFY(!editModeButtons(form)->button(1)->isEnabled());
    QVERIFY(editModeButtons(form)->button(2)->isEnabled());
    // A disabled button ignores click(), so the mode cannot change this way either.
    editModeButtons(form)->button(1)->click();
    QVERIFY(sourceEditor(form)->isReadOnly());

    // Even text that reaches the editor some other way is not saved over the file.
    sourceEditor(form)->setReadOnly(false);
    sourceEditor(form)->moveCursor(QTextCursor::End);
    QTest::keyClicks(sourceEditor(form), QStringLiteral("x"));
    remakeOrSaveButton(form)->click();
    QCOMPARE(s.dialogs.texts(Kind::Warning).size(), 2);
    QCOMPARE(readBytes(path), bytes);
    QCOMPARE(readBytes(other), QByteArray("Grenzwert\r\n"));

    // A sound file is editable again.
    sourceEditor(form)->document()->setModified(false);
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_003/Aufgabe.tex"))));
    QVERIFY(editModeButtons(form)->button(1)->isEnabled());
    editSource(form, QStringLiteral("Analysis/_003/Aufgabe.tex"), QStringLiteral("neu "));
    remakeOrSaveButton(form)->click();
    QCOMPARE(readBytes(s.coll + QStringLiteral("Analysis/_003/Aufgabe.tex")), QByteArray("neu Grenzwert\r\n"));
}

void TestMainWindow::reloadFileDropsEditsWithoutQuestion()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    editSource(form, QStringLiteral("Analysis/_001/Aufgabe.tex"), QStringLiteral("neu "));
    // Written after the edit, so the text that appears can only have come from the disk. The split
    // literal keeps the "e" out of the hex escape.
    s.fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), "von au\xdf" "en\r\n");
    reloadFileButton(form)->click();
    QCOMPARE(sourceEditor(form)->toPlainText(), QStringLiteral("von außen\n"));
    QVERIFY(!sourceEditor(form)->document()->isModified());
    QVERIFY(!remakeOrSaveButton(form)->isEnabled());
    // Reloading is itself the wish to drop the edits, so the question that other changes ask is
    // left out here.
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestMainWindow::helpShowsHelpPageOnly()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_001/Aufgabe.tex"))));
    // Help changes which page is in front and nothing else. The text, the third button and the
    // edit modes are still those of the source selected before, so work can go on from there.
    helpButton(form)->click();
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
    QCOMPARE(documentView(form)->currentFile(), s.coll + QStringLiteral("hilfe.pdf"));
    QCOMPARE(sourceEditor(form)->toPlainText(), QStringLiteral("Aufgabe\n"));
    QCOMPARE(newEntryButton(form)->text(), QStringLiteral("Datei ins Clipboard"));
    QVERIFY(editModeGroup(form)->isEnabled());
}

void TestMainWindow::helpPageInViewWithNoSelection_data()
{
    QTest::addColumn<bool>("collectionHasHelp");
    QTest::newRow("the collection's own page") << true;
    // A teacher's new collection has none; the page installed with the program shows.
    QTest::newRow("installed page") << false;
}

void TestMainWindow::helpPageInViewWithNoSelection()
{
    QFETCH(bool, collectionHasHelp);
    Setup s;
    // Has to happen before the window is made, since the help page is chosen at start.
    if (!collectionHasHelp)
        QVERIFY(QFile::remove(s.coll + QStringLiteral("hilfe.pdf")));
    // The installed page is written for both rows. In the first one the collection's own page has
    // to win over it.
    const QString installed = InstalledDataDir(s.program) + QStringLiteral("hilfe.pdf");
    QDir().mkpath(QFileInfo(installed).path());
    QFile page(installed);
    QVERIFY(page.open(QIODevice::WriteOnly));
    page.write("%PDF-1.4\n");
    page.close();
    const QString help = collectionHasHelp ? s.coll + QStringLiteral("hilfe.pdf") : installed;

    // At start nothing is selected and the help page is in view, not an empty editor.
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    QCOMPARE(form.selectedNode(), nullptr);
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
    QCOMPARE(documentView(form)->currentFile(), help);

    // A topic brings the editor to the front; re-reading the tree empties the
    // selection and brings the help page back.
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis"))));
    QCOMPARE(contentArea(form)->currentWidget(), &form.sourcePane());
    // Without the background hook the tree is read within the click, so the result can be checked
    // on the next line.
    reloadTreeButton(form)->click();
    QCOMPARE(form.selectedNode(), nullptr);
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
    QCOMPARE(documentView(form)->currentFile(), help);
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestMainWindow::scrollBarRule_data()
{
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("bar");
    // The names give the sum: lines times 15 against a height of 772. 51 lines take 765 and fit,
    // 52 take 780 and need the bar.
    QTest::newRow("40 lines: 600 of 772") << 40 << false;
    QTest::newRow("51 lines: 765 of 772") << 51 << false;
    QTest::newRow("52 lines: 780 of 772") << 52 << true;
    QTest::newRow("60 lines: 900 of 772") << 60 << true;
}

void TestMainWindow::scrollBarRule()
{
    QFETCH(int, lines);
    QFETCH(bool, bar);
    QCOMPARE(NeedsVerticalScrollBar(lines, 15, 772), bar);
}

void TestMainWindow::scrollBarFollowsShownLines()
{
    Setup s;
    QByteArray many;
    for (int i = 0; i < 60; ++i)
        many += "Zeile\r\n";
    s.fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), many);
    s.fx.file(QStringLiteral("coll/Analysis/_002/Aufgabe.tex"), "eins\r\nzwei\r\n");
    MainWindow form(s.env(), s.dialogs);
    // A fixed size, so that sixty lines do not fit and two do on any screen the test runs on.
    form.resize(1234, 814);
    showForm(form);

    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_001/Aufgabe.tex"))));
    QCOMPARE(ShownLineCount(*sourceEditor(form)), 60); // the empty line after the last break is not counted
    // The policy is set outright to on or off and follows from the line count, instead of being
    // left to the editor.
    QCOMPARE(sourceEditor(form)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);

    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002/Aufgabe.tex"))));
    QCOMPARE(ShownLineCount(*sourceEditor(form)), 2);
    QCOMPARE(sourceEditor(form)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);

    // A wrapped line counts once for every screen line it takes.
    sourceEditor(form)->setPlainText(QString(2000, u'x') + QStringLiteral(" kurz"));
    QVERIFY(ShownLineCount(*sourceEditor(form)) > 2);
}

void TestMainWindow::discardCheck_data()
{
    QTest::addColumn<QString>("action"); // select, close, reload
    QTest::addColumn<bool>("modified");
    QTest::addColumn<int>("answer"); // 0 Speichern, 1 Verwerfen, 2 Abbrechen (Esc)
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("allowed");
    // Three actions with four rows each: one without edits, where no question may come, and one
    // for each answer. "Abbrechen" alone stops the action; saving and discarding both let it go
    // on.
    for (const char *action : {"select", "close", "reload"}) {
        const QByteArray a(action);
        QTest::newRow(a + ", unmodified") << QString::fromLatin1(a) << false << 2 << false << true;
        QTest::newRow(a + ", modified, Speichern") << QString::fromLatin1(a) << true << 0 << true << true;
        QTest::newRow(a + ", modified, Verwerfen") << QString::fromLatin1(a) << true << 1 << true << true;
        QTest::newRow(a + ", modified, Abbrechen") << QString::fromLatin1(a) << true << 2 << true << false;
    }
}

void TestMainWindow::discardCheck()
{
    QFETCH(QString, action);
    QFETCH(bool, modified);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, allowed);

    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    const QString source = QStringLiteral("Analysis/_001/Aufgabe.tex");
    TreeNode *edited = nodeAt(form, source);
    // Kept from before the edit, so that later on any difference means that something was saved.
    const QByteArray bytes = readBytes(s.coll + source);
    if (modified)
        editSource(form, source, QStringLiteral("neu "));
    else
        QVERIFY(form.selectNode(edited));
    const QString text = sourceEditor(form)->toPlainText();
    s.dialogs.chooseAnswers = {answer};
    // Tells a reload from a refused one. The directory is on the disk in each case and appears in
    // the tree only if the tree was really read again.
    s.fx.dir(QStringLiteral("coll/Neu")); // shows up only when the tree is re-read

    bool done = false;
    if (action == QLatin1String("select"))
        done = form.selectNode(nodeAt(form, QStringLiteral("Analysis")));
    else if (action == QLatin1String("close"))
        done = form.close();
    else {
        reloadTreeButton(form)->click();
        done = nodeAt(form, QStringLiteral("Neu")) != nullptr;
    }

    QCOMPARE(s.dialogs.texts(Kind::Choose),
             asked ? QStringList{QStringLiteral("Aufgabe.tex wurde geändert.\r\nSollen die Änderungen "
                                                "gespeichert werden?")}
                   : QStringList());
    // The first button is the one Enter presses, and it is the one that loses nothing.
    if (asked) // Enter saves
        QCOMPARE(s.dialogs.shown.last().buttons.value(0), QStringLiteral("&Speichern"));
    QCOMPARE(done, allowed);
    // Saved only on "Speichern", the file otherwise as it was.
    QCOMPARE(readBytes(s.coll + source) != bytes, modified && answer == 0);
    if (action == QLatin1String("close"))
        QCOMPARE(form.isVisible(), !allowed);
    if (!allowed) {
        // The old pointer may be compared here because a refused action leaves the tree as it was.
        // After an allowed reload that node is gone, so the branch below checks against null
        // instead.
        QCOMPARE(form.selectedNode(), edited);
        QCOMPARE(sourceEditor(form)->toPlainText(), text);
        QVERIFY(sourceEditor(form)->document()->isModified());
        QCOMPARE(form.sourcePane().lastSelected(), edited);
    } else if (action == QLatin1String("reload")) {
        QCOMPARE(form.sourcePane().lastSelected(), nullptr);
        QCOMPARE(form.selectedNode(), nullptr);
        QCOMPARE(sourceEditor(form)->toPlainText(), QString());
    }
}

void TestMainWindow::refusedChangeHoldsForEveryWayOfSelecting_data()
{
    QTest::addColumn<QString>("way");
    QTest::newRow("click") << "click";
    QTest::newRow("key") << "key";
    QTest::newRow("right-click") << "right-click";
    QTest::newRow("program") << "program";
}

void TestMainWindow::refusedChangeHoldsForEveryWayOfSelecting()
{
    QFETCH(QString, way);
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    const QString source = QStringLiteral("Analysis/_001/Aufgabe.tex");
    const QString other = QStringLiteral("Analysis/_001/Loesung.tex"); // the row below
    // Measured first. Finding the row opens Analysis and _001, and the edited source lies just
    // above it under the same parents, so the point still holds after the edit.
    const QPoint otherCenter = rowCenter(form, other);
    // No answer is queued, and the checks below expect the change to be refused in that case.
    editSource(form, source, QStringLiteral("neu "));

    if (way == QLatin1String("click")) {
        QTest::mouseClick(treeView(form)->viewport(), Qt::LeftButton, {}, otherCenter);
    } else if (way == QLatin1String("key")) {
        treeView(form)->setFocus();
        // One row down from Aufgabe.tex is Loesung.tex, so a single key press asks for the same
        // change as the click.
        QTest::keyClick(treeView(form), Qt::Key_Down);
    } else if (way == QLatin1String("right-click")) {
        // Sent straight to the viewport without a mouse press, so the menu itself has to ask for
        // the selection. The menu still opens after the refusal.
        QContextMenuEvent menu(QContextMenuEvent::Mouse, otherCenter,
                               treeView(form)->viewport()->mapToGlobal(otherCenter));
        QApplication::sendEvent(treeView(form)->viewport(), &menu);
        QVERIFY(treeContextMenu(form)->isVisible());
        // The entry still names the node under the mouse.
        QCOMPARE(openFolderAction(form)->text(), s.coll + other + u'/');
        treeContextMenu(form)->hide();
    } else {
        QVERIFY(!form.selectNode(nodeAt(form, other)));
    }

    QCOMPARE(s.dialogs.texts(Kind::Choose).size(), 1);
    const QModelIndex kept = indexAt(form, source);
    // Qt keeps the current row and the selected rows apart, and a refused change can put back one
    // and forget the other. Both have to name the edited source.
    QCOMPARE(treeView(form)->currentIndex(), kept);
    QCOMPARE(treeView(form)->selectionModel()->selectedIndexes(), QModelIndexList{kept});
    QCOMPARE(sourceEditor(form)->toPlainText(), QStringLiteral("neu Aufgabe\n"));
    QVERIFY(sourceEditor(form)->document()->isModified());
    QCOMPARE(newEntryButton(form)->text(), QStringLiteral("Datei ins Clipboard"));

    // "Verwerfen" lets the change through.
    s.dialogs.chooseAnswers = {1};
    // Shows that the earlier refusal left no lock behind: with "Verwerfen" queued the same
    // selection goes through.
    QVERIFY(form.selectNode(nodeAt(form, other)));
    QCOMPARE(sourceEditor(form)->toPlainText(), QStringLiteral("Lösung\n"));
}

void TestMainWindow::rightClickAsksOnce_data()
{
    QTest::addColumn<bool>("answer"); // "Verwerfen", else "Abbrechen"
    QTest::newRow("Abbrechen") << false;
    QTest::newRow("Verwerfen") << true;
}

void TestMainWindow::rightClickAsksOnce()
{
    // The real right mouse press moves the selection before the context menu comes;
    // one right-click on another node asks about unsaved edits once, not twice.
    QFETCH(bool, answer);
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    const QString source = QStringLiteral("Analysis/_001/Aufgabe.tex");
    const QString other = QStringLiteral("Analysis/_002");
    editSource(form, source, QStringLiteral("neu "));
    const QPoint otherCenter = rowCenter(form, other);
    // Two equal answers are queued although one is expected. A wrong second question would then
    // get the same answer and show in the count, and not be hidden by whatever the dialogs do
    // without an answer.
    s.dialogs.chooseAnswers = {answer ? 1 : 2, answer ? 1 : 2};

    // Through the window, as the window system delivers it: the press reaches the
    // tree, and the context menu event follows from it.
    const QPoint inWindow = treeView(form)->viewport()->mapTo(&form, otherCenter);
    QTest::mousePress(form.windowHandle(), Qt::RightButton, {}, inWindow);
    // The menu comes through the event loop after the press, so it has to be waited for.
    QTRY_VERIFY(treeContextMenu(form)->isVisible());
    QCOMPARE(s.dialogs.texts(Kind::Choose), QStringList{Texts::SaveOrDiscardChanges(QStringLiteral("Aufgabe.tex"))});
    QCOMPARE(openFolderAction(form)->text(), s.coll + other + u'/');
    treeContextMenu(form)->hide();
    QTest::mouseRelease(form.windowHandle(), Qt::RightButton, {}, inWindow);

    // The menu opened for the task in both cases, but the selection moves there only after
    // "Verwerfen". Refused, the source stays selected with its edits.
    QCOMPARE(form.selectedNode(), nodeAt(form, answer ? other : source));
    QCOMPARE(sourceEditor(form)->document()->isModified(), !answer);
    QCOMPARE(s.dialogs.texts(Kind::Choose).size(), 1);
}

void TestMainWindow::editingStaysOnAcrossSelections()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    const QString first = QStringLiteral("Analysis/_001/Aufgabe.tex");
    const QString second = QStringLiteral("Analysis/_002/Aufgabe.tex");
    QVERIFY(form.selectNode(nodeAt(form, first)));
    // Read-only looks it.
    QVERIFY(sourceEditor(form)->isReadOnly());
    // The grey of a window behind the text marks it as read-only; the usual base colour returns
    // with "intern".
    QCOMPARE(sourceEditor(form)->viewport()->backgroundRole(), QPalette::Window);
    editModeButtons(form)->button(SourcePane::ModeIntern)->click();
    QCOMPARE(sourceEditor(form)->viewport()->backgroundRole(), QPalette::Base);

    // Through a task to another source, as from the tree: still "intern", the new file
    // is the one saved, and the focus stays in the tree.
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002"))));
    treeView(form)->setFocus();
    QVERIFY(form.selectNode(nodeAt(form, second)));
    QCOMPARE(editModeButtons(form)->checkedId(), int(SourcePane::ModeIntern));
    QVERIFY(!sourceEditor(form)->isReadOnly());
    // The save target moves along without another click on "intern". If it stayed behind, the save
    // below would write into the first file.
    QCOMPARE(form.sourcePane().lastSelected(), nodeAt(form, second));
    QCOMPARE(form.focusWidget(), static_cast<QWidget *>(treeView(form)));
    sourceEditor(form)->moveCursor(QTextCursor::End);
    QTest::keyClicks(sourceEditor(form), QStringLiteral("n"));
    form.saveFile();
    // The cursor was at the very end, after the last break, so the "n" stands on a line of its own
    // and has no break after it.
    QCOMPARE(readBytes(s.coll + second), QByteArray("Reihe\r\nn"));

    // "nein" ends it for the next selections.
    editModeButtons(form)->button(SourcePane::ModeNo)->click();
    QVERIFY(form.selectNode(nodeAt(form, first)));
    QVERIFY(sourceEditor(form)->isReadOnly());
    QCOMPARE(editModeButtons(form)->checkedId(), int(SourcePane::ModeNo));
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestMainWindow::editingModes()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    form.setDesktopOpener(s.recorder());
    const QString path = s.coll + QStringLiteral("Analysis/_001/Aufgabe.tex");
    // Selecting this task first gives lastSelected a known value. The source selected next is only
    // being read, so the value stays at the task until "intern" makes the source the target of
    // saving.
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002"))));
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_001/Aufgabe.tex"))));
    QVERIFY(sourceEditor(form)->isReadOnly());
    QCOMPARE(form.sourcePane().lastSelected(), nodeAt(form, QStringLiteral("Analysis/_002")));

    // intern: editable, the target of saving, typing enables saving; Tab types a tab.
    editModeButtons(form)->button(1)->click();
    QVERIFY(!sourceEditor(form)->isReadOnly());
    QCOMPARE(form.sourcePane().lastSelected(), nodeAt(form, QStringLiteral("Analysis/_001/Aufgabe.tex")));
    QVERIFY(!remakeOrSaveButton(form)->isEnabled());
    sourceEditor(form)->moveCursor(QTextCursor::Start);
    QTest::keyClick(sourceEditor(form), Qt::Key_Tab);
    QCOMPARE(sourceEditor(form)->toPlainText(), QStringLiteral("\tAufgabe\n"));
    QVERIFY(remakeOrSaveButton(form)->isEnabled());

    // nein: read-only, edits and mark stay, saving still possible.
    editModeButtons(form)->button(0)->click();
    QVERIFY(sourceEditor(form)->isReadOnly());
    QVERIFY(sourceEditor(form)->document()->isModified());
    QVERIFY(remakeOrSaveButton(form)->isEnabled());

    // extern: read-only, the file goes to the desktop's opener once; choosing the
    // chosen item again runs nothing.
    editModeButtons(form)->button(2)->click();
    QVERIFY(sourceEditor(form)->isReadOnly());
    editModeButtons(form)->button(2)->click();
    QTRY_COMPARE(s.opened(), path + QStringLiteral("\n--\n"));

    // Pressed while the mode is "extern": edits made earlier can still be saved, and the tab is
    // written along with the file's own line end.
    remakeOrSaveButton(form)->click();
    QCOMPARE(readBytes(path), QByteArray("\tAufgabe\r\n"));
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestMainWindow::savingKeepsEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QByteArray>("after"); // with "x" typed at the start, line ends kept
    QTest::addColumn<int>("encoding");

    // The mark is no part of the text, so the typed "x" lands behind it and not before it. The
    // last line has no break and must not gain one.
    QTest::newRow("UTF-8 with mark, LF, no final break")
        << QByteArray("\xEF\xBB\xBF\xC3\x84rger\nGr\xC3\xBC\xC3\x9F" "e")
        << QStringLiteral("Ärger\nGrüße")
        << QByteArray("\xEF\xBB\xBFx\xC3\x84rger\nGr\xC3\xBC\xC3\x9F" "e")
        << int(TextEncoding::Utf8);
    // The length is given because of the zero bytes: two for the mark, two for "Ä", four for CR
    // LF, two for the euro sign and four for CR LF make 14. The typed "x" adds two.
    QTest::newRow("UTF-16 LE with mark, CR LF, final break")
        << QByteArray("\xFF\xFE\xC4\x00\r\x00\n\x00\xAC\x20\r\x00\n\x00", 14)
        << QStringLiteral("Ä\n€\n")
        << QByteArray("\xFF\xFEx\x00\xC4\x00\r\x00\n\x00\xAC\x20\r\x00\n\x00", 16)
        << int(TextEncoding::Utf16LE);
    // A lone CR is the line end here. The editor shows it as an ordinary break and the save has to
    // write CR again.
    QTest::newRow("UTF-16 BE with mark, lone CR")
        << QByteArray("\xFE\xFF\x00\xC4\x00\r\x00" "b", 8) << QStringLiteral("Ä\nb")
        << QByteArray("\xFE\xFF\x00x\x00\xC4\x00\r\x00" "b", 10)
        << int(TextEncoding::Utf16BE);
    // In Windows-1252 0xA0 is the no-break space and 0x80 the euro sign. Both have to come back as
    // the same single bytes.
    QTest::newRow("Windows-1252, LF, no-break space, final break")
        << QByteArray("\xC4rger\n\xA0\x80\n") << QStringLiteral("Ärger\n\u00A0€\n")
        << QByteArray("x\xC4rger\n\xA0\x80\n") << int(TextEncoding::Ansi);
    // Nothing in the file names its encoding, so it is recognised by being valid UTF-8. Saving
    // must not add a mark.
    QTest::newRow("UTF-8 without mark stays UTF-8 without mark")
        << QByteArray("Gr\xC3\xB6\xC3\x9F" "e\n\xC3\xA4") << QStringLiteral("Größe\nä")
        << QByteArray("xGr\xC3\xB6\xC3\x9F" "e\n\xC3\xA4") << int(TextEncoding::Utf8NoMark);
    // The first two bytes alone would be a valid "ä", but 0xE4 begins a longer character that does
    // not follow. One such byte decides for the whole file, so the first two show as two
    // characters.
    QTest::newRow("UTF-8 with a stray byte is read as Windows-1252")
        << QByteArray("\xC3\xA4\xE4") << QStringLiteral("Ã¤ä") << QByteArray("x\xC3\xA4\xE4")
        << int(TextEncoding::Ansi);
}

void TestMainWindow::savingKeepsEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, shown);
    QFETCH(QByteArray, after);
    QFETCH(int, encoding);

    Setup s;
    const QString path = s.fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), before);
    MainWindow form(s.env(), s.dialogs);
    editSource(form, QStringLiteral("Analysis/_001/Aufgabe.tex"), QStringLiteral("x"));
    QCOMPARE(int(form.sourcePane().encoding()), encoding);
    // Uses the raw text because toPlainText turns no-break spaces into plain ones, which would
    // hide a loss. In the raw text the breaks are paragraph separators and are translated here.
    QCOMPARE(sourceEditor(form)->document()->toRawText().replace(QChar::ParagraphSeparator, u'\n'),
             QStringLiteral("x") + shown);

    // Saving after "Hilfe" brings the editor back.
    helpButton(form)->click();
    // The help page is in front, but the edits are still there, so saving stays possible and
    // brings the editor back.
    QVERIFY(remakeOrSaveButton(form)->isEnabled());
    remakeOrSaveButton(form)->click();

    QCOMPARE(readBytes(path), after);
    QVERIFY(s.dialogs.shown.isEmpty());
    QVERIFY(!sourceEditor(form)->document()->isModified());
    QCOMPARE(contentArea(form)->currentWidget(), &form.sourcePane());
    QVERIFY(reloadFileButton(form)->isEnabled());
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("Datei speichern"));
    QVERIFY(!remakeOrSaveButton(form)->isEnabled());
    QCOMPARE(newEntryButton(form)->text(), QStringLiteral("Datei ins Clipboard"));
    QVERIFY(!sourceEditor(form)->isReadOnly()); // the mode stays "intern"

    // The next change enables saving again.
    QTest::keyClicks(sourceEditor(form), QStringLiteral("y"));
    QVERIFY(remakeOrSaveButton(form)->isEnabled());
}

void TestMainWindow::failedSaveKeepsEverything_data()
{
    QTest::addColumn<QString>("file"); // below coll/Analysis/_001
    QTest::addColumn<QString>("reason");
    // Both fail for root too: no directory to write into, and no room in the name for
    // the temporary file beside the target.
    QTest::newRow("task directory replaced by a file") << "Aufgabe.tex" << "Not a directory";
    // The name has 245 + 4 = 249 characters. Usual file systems on Linux allow 255 bytes, so the
    // file itself can be made, but a longer name beside it has only six more.
    QTest::newRow("name too long for the temporary file")
        << QString(245, u'a') + QStringLiteral(".tex") << "File name too long";
}

void TestMainWindow::failedSaveKeepsEverything()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);

    Setup s;
    const QByteArray before("alt\r\n");
    const QString path = s.fx.file(QStringLiteral("coll/Analysis/_001/") + file, before);
    MainWindow form(s.env(), s.dialogs);
    editSource(form, QStringLiteral("Analysis/_001/") + file, QStringLiteral("neu "));
    // Where the original bytes are to be found after the failure: in the same place, or in the
    // renamed directory for the first row.
    QString kept = path;
    if (file == QLatin1String("Aufgabe.tex")) {
        const QString dir = s.coll + QStringLiteral("Analysis/_001");
        // Done after the edit, as the file has to be readable until then. A plain file takes the
        // directory's name, so any path through it fails with "Not a directory".
        QVERIFY(QDir().rename(dir, dir + QStringLiteral(".alt")));
        s.fx.file(QStringLiteral("coll/Analysis/_001"), "kein Verzeichnis");
        kept = dir + QStringLiteral(".alt/Aufgabe.tex");
    }

    // Hidden entries are listed too, since a temporary file may well begin with a dot.
    const QStringList entries = QDir(QFileInfo(kept).path()).entryList(QDir::AllEntries | QDir::Hidden);

    remakeOrSaveButton(form)->click();

    QCOMPARE(s.dialogs.texts(Kind::Warning), QStringList{Texts::CannotWriteFile(path, reason)});
    // The editor is the only place that still has the edits, so the text, the mark and the save
    // button all have to survive for another try.
    QCOMPARE(sourceEditor(form)->toPlainText(), QStringLiteral("neu alt\n"));
    QVERIFY(sourceEditor(form)->document()->isModified());
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("Datei speichern"));
    QVERIFY(remakeOrSaveButton(form)->isEnabled());
    QCOMPARE(newEntryButton(form)->text(), QStringLiteral("Datei ins Clipboard"));
    QCOMPARE(readBytes(kept), before);
    // No temporary file is left beside the target.
    QCOMPARE(QDir(QFileInfo(kept).path()).entryList(QDir::AllEntries | QDir::Hidden), entries);
}

void TestMainWindow::clipboardGetsWholeText()
{
    Setup s;
    s.fx.file(QStringLiteral("coll/Analysis/_001/Loesung.tex"), "erste\r\nzweite\xa0Zeile\r\ndritte");
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_001/Loesung.tex"))));
    QTextCursor cursor = sourceEditor(form)->textCursor();
    // Selects characters 2 to 8, so that a copy of the selection alone would be noticed.
    cursor.setPosition(2);
    cursor.setPosition(8, QTextCursor::KeepAnchor);
    sourceEditor(form)->setTextCursor(cursor);
    QVERIFY(sourceEditor(form)->textCursor().hasSelection());

    // Emptied first, or a text left by somebody else could pass for the result.
    QApplication::clipboard()->clear();
    newEntryButton(form)->click();
    // The clipboard gets plain line breaks in place of the file's CR LF, and the no-break space
    // stays one.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("erste\nzweite\u00A0Zeile\ndritte"));
    QCOMPARE(newEntryButton(form)->text(), QStringLiteral("Datei ins Clipboard"));
}

// Algebra is in every row because the test opens it by hand. Beyond that a search opens the nodes
// above a hit and not the hit itself, unless another hit lies inside it. "ü", "ue" and "u" count
// as equal, and so do upper and lower case.
void TestMainWindow::search_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("open"); // nodes opened, relative paths, sorted
    QTest::addColumn<QString>("first");    // the first hit, selected
    QTest::addColumn<int>("hits");

    QTest::newRow("übung finds Übungen") << "übung" << QStringList{"Algebra", "Analysis"} << "Analysis/Übungen" << 1;
    QTest::newRow("ÜBUNG") << "ÜBUNG" << QStringList{"Algebra", "Analysis"} << "Analysis/Übungen" << 1;
    QTest::newRow("Uebung") << "Uebung" << QStringList{"Algebra", "Analysis"} << "Analysis/Übungen" << 1;
    QTest::newRow("ubung") << "ubung" << QStringList{"Algebra", "Analysis"} << "Analysis/Übungen" << 1;
    QTest::newRow("lösung finds Loesung.tex")
        << "lösung" << QStringList{"Algebra", "Analysis", "Analysis/_001"} << "Analysis/_001/Loesung.tex" << 1;
    // Four hits: two sources in _001 and one each in _002 and _003.
    QTest::newRow("tex opens tasks with sources")
        << "tex" << QStringList{"Algebra", "Analysis", "Analysis/_001", "Analysis/_002", "Analysis/_003"}
        << "Analysis/_001/Aufgabe.tex" << 4;
    // Two hits, the topic apfel and the task "Äpfel zählen" inside it. The topic is open because
    // of the task below it, and the first hit from the top is selected.
    QTest::newRow("äpfel finds Äpfel and apfel")
        << "äpfel" << QStringList{"Algebra", "apfel", "apfel/Unter"} << "apfel" << 2;
    QTest::newRow("zahlen finds zählen") << "zahlen" << QStringList{"Algebra", "apfel", "apfel/Unter"}
                                         << "apfel/Unter/_001" << 1;
    // Nothing is opened and the selection stays on Birne, where the test had put it.
    QTest::newRow("no hit") << "Integral" << QStringList{"Algebra"} << "Birne" << 0;
}

void TestMainWindow::search()
{
    QFETCH(QString, text);
    QFETCH(QStringList, open);
    QFETCH(QString, first);
    QFETCH(int, hits);

    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Birne"))));
    treeView(form)->expand(indexAt(form, QStringLiteral("Algebra"))); // open by hand: stays open

    form.treePanel().search(text);
    int marked = 0;
    form.tree().forEach([&](TreeNode *n) { marked += form.model()->isMarked(n) ? 1 : 0; });
    QCOMPARE(marked, hits);
    QLabel *count = form.treePanel().hitsLabel();
    // The window is not shown in this test, so isVisible would be false in any case. isVisibleTo
    // asks whether the label would show together with the window.
    QVERIFY(count->isVisibleTo(&form));
    QCOMPARE(count->text(), hits ? QStringLiteral("1 von %1").arg(hits) : QStringLiteral("Keine Treffer"));

    QStringList opened;
    form.tree().forEach([&](TreeNode *n) {
        const QModelIndex i = form.model()->indexOf(n);
        const bool expanded = treeView(form)->isExpanded(i);
        // The view and the model each keep which nodes are open, and after a search they have to
        // agree, or rows would show the wrong icon.
        QCOMPARE(form.model()->isOpen(n), expanded);
        if (expanded)
            opened << n->path().mid(s.coll.size());
        const TreeIcon icon = form.model()->iconOf(n);
        if (icon == IconTopicOpen || icon == IconTopicClosed)
            QCOMPARE(icon, expanded ? IconTopicOpen : IconTopicClosed);
    });
    opened.sort();
    QCOMPARE(opened, open);
    // This follows the open-all button and not the rows: nodes are open now, but the button was
    // not pressed and still offers to open the tree.
    QVERIFY(form.treePanel().isFullyCollapsed());
    QCOMPARE(form.selectedNode(), nodeAt(form, first)); // with no hit the selection stays
}

void TestMainWindow::searchStepsThroughHits()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    QLabel *count = form.treePanel().hitsLabel();
    const auto at = [&] { return form.selectedNode()->path().mid(s.coll.size()); };
    QTest::keyClicks(searchEdit(form), QStringLiteral("tex"));
    QTest::keyClick(searchEdit(form), Qt::Key_Return);
    QCOMPARE(count->text(), QStringLiteral("1 von 4"));
    QCOMPARE(at(), QStringLiteral("Analysis/_001/Aufgabe.tex"));
    // The focus is put back into the field to show that F3 works from there; below it is pressed
    // in the tree.
    searchEdit(form)->setFocus();
    QTest::keyClick(searchEdit(form), Qt::Key_F3);
    QCOMPARE(count->text(), QStringLiteral("2 von 4"));
    QCOMPARE(at(), QStringLiteral("Analysis/_001/Loesung.tex"));
    // From the tree too, and backwards past the first to the last.
    treeView(form)->setFocus();
    // Two steps back from the second hit: the first leads to hit 1, the next goes past the start
    // to hit 4.
    QTest::keyClick(treeView(form), Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(treeView(form), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(count->text(), QStringLiteral("4 von 4"));
    // The hits follow the tree, which is sorted by title: Folgen, Grenzwerte, Reihen. So the
    // source in _002 is the last one although _003 has the higher number.
    QCOMPARE(at(), QStringLiteral("Analysis/_002/Aufgabe.tex")); // "Reihen" comes last
    // With the text unchanged Return goes on to the next hit and does not start over; from the
    // last one that is the first.
    QTest::keyClick(searchEdit(form), Qt::Key_Return);
    QCOMPARE(count->text(), QStringLiteral("1 von 4"));
    // Another text is searched anew.
    searchEdit(form)->clear();
    QTest::keyClicks(searchEdit(form), QStringLiteral("Reihen"));
    QTest::keyClick(searchEdit(form), Qt::Key_Return);
    QCOMPARE(count->text(), QStringLiteral("1 von 1"));
    QCOMPARE(at(), QStringLiteral("Analysis/_002"));
}

void TestMainWindow::searchFromFieldAndButton()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    const QModelIndex analysis = indexAt(form, QStringLiteral("Analysis"));

    // An empty field changes nothing, not even an open tree.
    openCloseAllButton(form)->click();
    searchButton(form)->click();
    QCOMPARE(openCloseAllButton(form)->text(), QStringLiteral("Baum schließen"));
    QVERIFY(treeView(form)->isExpanded(indexAt(form, QStringLiteral("apfel"))));
    openCloseAllButton(form)->click();

    QTest::keyClicks(searchEdit(form), QStringLiteral("Folgen"));
    // Typing alone does not search; Return or the button has to follow.
    QVERIFY(!treeView(form)->isExpanded(analysis));
    QTest::keyClick(searchEdit(form), Qt::Key_Return);
    QVERIFY(treeView(form)->isExpanded(analysis));

    // Twice, because the search left the button at "Baum öffnen": the first press opens everything
    // and the second closes it.
    openCloseAllButton(form)->click();
    openCloseAllButton(form)->click();
    QVERIFY(!treeView(form)->isExpanded(analysis));
    searchButton(form)->click();
    QVERIFY(treeView(form)->isExpanded(analysis));
}

void TestMainWindow::searchInEmptyTree()
{
    Setup s;
    // Takes everything away and makes the empty directory again, so the collection exists and has
    // no nodes.
    QDir(s.coll).removeRecursively();
    QDir().mkpath(s.coll);
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.tree().isEmpty());
    // Puts the button into its other state. A search in a tree with nodes would bring it back, and
    // here it has to return before touching anything.
    form.treePanel().openCloseAll(); // the button says "Baum schließen" now
    form.treePanel().search(QStringLiteral("tex"));
    QVERIFY(!form.treePanel().isFullyCollapsed()); // not even closed
}

void TestMainWindow::openCloseAll()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QAbstractItemModelTester tester(form.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    const QModelIndex analysis = indexAt(form, QStringLiteral("Analysis"));
    const QModelIndex task = indexAt(form, QStringLiteral("Analysis/_001"));

    openCloseAllButton(form)->click();
    QVERIFY(!form.treePanel().isFullyCollapsed());
    QVERIFY(treeView(form)->isExpanded(analysis));
    QVERIFY(treeView(form)->isExpanded(task));
    QCOMPARE(form.model()->iconOf(form.model()->nodeOf(analysis)), IconTopicOpen);

    // Closing nodes by hand leaves the caption; the next press closes everything.
    treeView(form)->collapse(analysis);
    QCOMPARE(openCloseAllButton(form)->text(), QStringLiteral("Baum schließen"));
    openCloseAllButton(form)->click();
    QCOMPARE(openCloseAllButton(form)->text(), QStringLiteral("Baum öffnen"));
    QVERIFY(form.treePanel().isFullyCollapsed());
    // Goes through every node, as a node below a closed parent could stay open unseen and show
    // again with its parent.
    form.tree().forEach([&](TreeNode *n) {
        QVERIFY(!treeView(form)->isExpanded(form.model()->indexOf(n)));
        QVERIFY(form.model()->iconOf(n) != IconTopicOpen);
    });

    // Re-reading the structure of an open tree leaves it closed.
    openCloseAllButton(form)->click();
    // The indexes taken above belong to the old tree, so Analysis is looked up again afterwards.
    reloadTreeButton(form)->click();
    QCOMPARE(openCloseAllButton(form)->text(), QStringLiteral("Baum öffnen"));
    QVERIFY(form.treePanel().isFullyCollapsed());
    QVERIFY(!treeView(form)->isExpanded(indexAt(form, QStringLiteral("Analysis"))));
}

void TestMainWindow::tabChainReachesEveryControl()
{
    Setup s;
    {
        // A real one-page PDF, so that the document view shows its controls.
        QPdfWriter pdf(s.coll + QStringLiteral("Analysis/_002/Aufgabe.pdf"));
        QPainter painter(&pdf);
        painter.drawText(QPointF(100, 100), QStringLiteral("Reihen"));
    }
    MainWindow form(s.env(), s.dialogs);
    form.resize(1024, 768);
    showForm(form);
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_002"))));
    QWidget *first = form.treePanel().openCloseAllButton();
    first->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), first);

    // Once round the window with Tab, and back with Shift+Tab.
    const auto walk = [&](Qt::KeyboardModifiers modifiers) {
        QList<QWidget *> reached;
        for (QWidget *w = first; reached.size() < 100; w = QApplication::focusWidget()) {
            reached.append(w);
            QTest::keyClick(w, Qt::Key_Tab, modifiers);
            if (QApplication::focusWidget() == first)
                break;
        }
        return reached;
    };
    const QList<QWidget *> forward = walk(Qt::NoModifier);
    // Names the controls by their accessible name where they have one. Two of them are called
    // "Suchen", so that name stands twice in the list.
    QStringList names;
    for (QWidget *w : forward)
        names.append(w->accessibleName().isEmpty() ? w->objectName() : w->accessibleName());
    // As the window reads: the tree's row and the tree, the tool row, the document's
    // row and the document (the edit modes are off while a PDF is shown).
    const QStringList expected = {"openCloseAllButton", "Suchen", "Suchen", Texts::FullTextInSources, "treeView",
                                  "reloadFileButton", "remakeOrSaveButton", "reloadTreeButton",
                                  "helpButton", "newEntryButton", "protocolButton", Texts::ZoomOut, Texts::ZoomIn,
                                  Texts::FitWidth, Texts::FitPage, Texts::PageLabel, Texts::PrintPdf,
                                  Texts::OpenInPdfViewer, "pdfView"};
    // Disabled ones (the new entry, say, while a task is selected) are passed by.
    const QList<QWidget *> all = form.findChildren<QWidget *>();
    QStringList usable = expected;
    // Drops a name only if no control with it is visible and enabled. At most one may go, or a
    // window with half its controls off would pass.
    usable.removeIf([&](const QString &name) {
        return std::none_of(all.cbegin(), all.cend(), [&](QWidget *w) {
            return (w->objectName() == name || w->accessibleName() == name) && w->isVisible() && w->isEnabled();
        });
    });
    QVERIFY(usable.size() >= expected.size() - 1);
    QCOMPARE(names, usable);
    QList<QWidget *> backward = walk(Qt::ShiftModifier);
    // Both walks begin at the same control, so that one stays and the rest is turned round:
    // forward A, B, C gives backward A, C, B, and after the reversal A, B, C.
    std::reverse(backward.begin() + 1, backward.end());
    QCOMPARE(backward, forward);

    // Nothing the keyboard could work is left out (a group's other choices are
    // reached with the arrow keys).
    for (QWidget *w : all) {
        // Passes over what the keyboard could not reach anyway and what was reached, itself or
        // through the widget that takes its focus. Of the rest only an unchecked radio button is
        // allowed.
        if (!w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus) || forward.contains(w)
            || forward.contains(w->focusProxy()))
            continue;
        auto *radio = qobject_cast<QRadioButton *>(w);
        QVERIFY2(radio && !radio->isChecked(), qPrintable(w->objectName() + u' ' + w->accessibleName()));
    }

    // Ctrl+F in the tree finds in the PDF shown.
    treeView(form)->setFocus();
    // The focus is in the tree, so this also shows that the key works for the whole window and not
    // just inside the viewer.
    QTest::keyClick(treeView(form), Qt::Key_F, Qt::ControlModifier);
    QTRY_VERIFY(form.documentView().viewer()->findBar->findEdit->hasFocus());
}

void TestMainWindow::contextMenu()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    const QPoint onTask = rowCenter(form, QStringLiteral("Analysis/_002"));

    // Takes a point in the viewport and answers whether a menu was opened. A row under the point
    // is selected first.
    QVERIFY(form.treePanel().openContextMenu(onTask));
    QCOMPARE(form.selectedNode(), nodeAt(form, QStringLiteral("Analysis/_002")));
    QCOMPARE(openFolderAction(form)->text(), s.coll + QStringLiteral("Analysis/_002/"));
    QVERIFY(treeContextMenu(form)->isVisible());
    treeContextMenu(form)->hide();

    // Beside the nodes: the menu of the whole collection, whose root is no row; the
    // selection stays.
    const QPoint below(5, treeView(form)->viewport()->height() - 2);
    QVERIFY(!treeView(form)->indexAt(below).isValid());
    QVERIFY(form.treePanel().openContextMenu(below));
    QVERIFY(treeContextMenu(form)->isVisible());
    QCOMPARE(openFolderAction(form)->text(), s.coll);
    // No node stands for the collection as a whole, so the entry's text comes from the root
    // directory.
    QCOMPARE(form.treePanel().popupNode(), nullptr);
    QCOMPARE(form.selectedNode(), nodeAt(form, QStringLiteral("Analysis/_002")));
    treeContextMenu(form)->hide();

    // While the tree loads there is nothing to offer.
    form.treePanel().setLoading(true);
    QVERIFY(!form.treePanel().openContextMenu(below));
    QVERIFY(!treeContextMenu(form)->isVisible());
    form.treePanel().setLoading(false);
}

void TestMainWindow::fileManagerGetsExactPath_data()
{
    QTest::addColumn<QString>("node");
    QTest::newRow("task") << "Analysis/_001";
    QTest::newRow("source: the file itself") << "Analysis/_001/Loesung.tex";
    // Two blanks in a row and an ampersand: a shell would split the path, join the blanks or start
    // a second command. The recorder shows whether the path came through as one argument.
    QTest::newRow("blanks and ampersand") << "Rock & Roll/Zwei  Leer";
}

void TestMainWindow::fileManagerGetsExactPath()
{
    QFETCH(QString, node);
    Setup s;
    s.fx.dir(QStringLiteral("coll/Rock & Roll/Zwei  Leer"));
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    form.setDesktopOpener(s.recorder());
    QVERIFY(form.treePanel().openContextMenu(rowCenter(form, node)));
    // The menu is hidden before the entry is triggered. The entry has to remember the node the
    // menu was opened for.
    treeContextMenu(form)->hide();
    openFolderAction(form)->trigger();
    // The opener gets the bare path, without the separator that the menu's text has at its end.
    QTRY_COMPARE(s.opened(), s.coll + node + QStringLiteral("\n--\n"));
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestMainWindow::quotedParameterIsOneArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("plain") << "/home/l/Sammlung/_001";
    QTest::newRow("blanks") << "/home/l/Meine Sammlung/Thema  2";
    QTest::newRow("ampersand") << "/srv/Rock & Roll";
    // Put in quotes unchanged, the backslash would stand before the closing quote and escape it,
    // and the argument would not end there.
    QTest::newRow("trailing backslash") << "/srv/a\\";
    // As text this is two backslashes and a quote. All three have to come back, although each has
    // a meaning of its own in a quoted argument.
    QTest::newRow("backslashes before a quote") << "/srv/x\\\\\"y";
    QTest::newRow("quote") << "/srv/\"zitiert\"";
    // An empty argument has to stay one argument. Without quotes it would vanish from the command
    // line.
    QTest::newRow("empty") << "";
}

void TestMainWindow::quotedParameterIsOneArgument()
{
    QFETCH(QString, argument);
    // Quotes and splits again, so the two functions are tested as a pair: one must undo what the
    // other did, with nothing added or lost.
    QCOMPARE(SplitCommandLine(QuotedParameter(argument)), QStringList{argument});
}


void TestMainWindow::pdfButtonWithWrongToolDirectories()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    // Both directories are missing, so no program can be started. They are set after the window is
    // made and read when the button is pressed.
    form.values().MikTexDir = s.fx.root() + QStringLiteral("kein TeX/");
    form.values().GhostScriptDir = s.fx.root() + QStringLiteral("kein gs/");
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_001"))));
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("PDFs neu erzeugen"));
    QWidget *front = contentArea(form)->currentWidget();
    const QString inView = documentView(form)->currentFile();
    remakeOrSaveButton(form)->click();
    const QStringList shown = s.dialogs.messages();
    // Two messages for each of the two PDFs, one beginning with "2 " and one naming the PDF that
    // failed. The failure of the first does not keep the second from being tried.
    QCOMPARE(shown.size(), 4);
    QVERIFY2(shown.at(0).startsWith(QStringLiteral("2 ")), qPrintable(shown.at(0)));
    QCOMPARE(shown.at(1), QStringLiteral("Fehler beim Erzeugen von Aufgabe.pdf"));
    QVERIFY(shown.at(2).startsWith(QStringLiteral("2 ")));
    QCOMPARE(shown.at(3), Texts::SolutionPdfFailed());
    // The window shows the run itself; the pane keeps what it showed.
    QCOMPARE(s.dialogs.texts(Kind::Notice), QStringList());
    // The PDFs from before are still there, so a failed run leaves the page in view and does not
    // empty the pane.
    QCOMPARE(contentArea(form)->currentWidget(), front);
    QCOMPARE(documentView(form)->currentFile(), inView);
}

void TestMainWindow::pdfButtonRebuildsAndShowsSolution()
{
    const QString latex = QStandardPaths::findExecutable(QStringLiteral("latex"));
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    if (latex.isEmpty() || gs.isEmpty())
        QSKIP("needs latex and gs");
    Setup s;
    // The frame files in the collection's root pull in the task's text by name, Aufgabe here and
    // Loesung in the other.
    s.fx.file(QStringLiteral("coll/UebAufg.tex"),
              "\\documentclass{article}\\begin{document}\\input{Aufgabe}\\end{document}\r\n");
    s.fx.file(QStringLiteral("coll/UebAufgLoes.tex"),
              "\\documentclass{article}\\begin{document}\\input{Loesung}\\end{document}\r\n");
    // This task has no solution in the usual setup. With one added, the run can make both PDFs.
    s.fx.file(QStringLiteral("coll/Analysis/_003/Loesung.tex"), "Grenzwert ist null\r\n");
    MainWindow form(s.env(), s.dialogs);
    form.values().MikTexDir = QFileInfo(latex).absolutePath() + u'/';
    form.values().GhostScriptDir = QFileInfo(gs).absolutePath() + u'/';
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_003"))));
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("PDFs erzeugen"));
    remakeOrSaveButton(form)->click();
    QVERIFY2(s.dialogs.messages().isEmpty(), qPrintable(s.dialogs.messages().join(u'|')));
    QVERIFY(QFileInfo::exists(s.coll + QStringLiteral("Analysis/_003/Aufgabe.pdf")));
    // Shown again with the new solution and the caption of a task that has PDFs.
    QCOMPARE(documentView(form)->currentFile(), s.coll + QStringLiteral("Analysis/_003/Loesung.pdf"));
    // The stub PDFs have no page, so a count of 1 shows that the new file was really made and
    // read.
    QCOMPARE(documentView(form)->pageCount(), 1);
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("PDFs neu erzeugen"));
}

void TestMainWindow::backgroundLoadShowsPlaceholderThenTree()
{
    Setup s;
    MainWindowHooks hooks;
    hooks.loadTreeInBackground = true;
    MainWindow form(s.env(), s.dialogs, hooks);
    QAbstractItemModelTester tester(form.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy loaded(&form, &MainWindow::treeLoaded);
    // -1 means that the action has not run. A zero would mean that it ran too early, before the
    // tree had its nodes.
    int ranWithNodes = -1;
    form.whenTreeLoaded([&] { ranWithNodes = form.model()->rowCount(); });

    // The window can be shown before the tree is there: the finished load is taken
    // over only by the event loop, which has not run yet.
    QWidget *const needTree[] = {openCloseAllButton(form), searchEdit(form), searchButton(form),
                                 newEntryButton(form), reloadTreeButton(form)};
    // The whole difference between loading and loaded, checked three times: before the first load
    // ends, after it, and after the tree has been read again.
    auto checkLoading = [&](bool loading) {
        QCOMPARE(form.isTreeLoaded(), !loading);
        QCOMPARE(treeLoadingLabel(form)->isVisibleTo(&form), loading);
        for (QWidget *w : needTree)
            QVERIFY2(w->isEnabled() == !loading, qPrintable(w->objectName()));
        QVERIFY(helpButton(form)->isEnabled());
    };
    QCOMPARE(treeLoadingLabel(form)->text(), QStringLiteral("Sammlung wird geladen …"));
    QCOMPARE(form.model()->rowCount(), 0);
    checkLoading(true);
    QCOMPARE(ranWithNodes, -1);
    // A large collection takes a while: the help page is there from the start.
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
    QCOMPARE(documentView(form)->currentFile(), s.coll + QStringLiteral("hilfe.pdf"));
    showForm(form);
    QTRY_COMPARE(loaded.count(), 1);
    checkLoading(false);
    // The five top-level topics were in the model when the waiting action ran.
    QCOMPARE(ranWithNodes, 5);
    QVERIFY(form.selectNode(nodeAt(form, QStringLiteral("Analysis/_001/Aufgabe.tex"))));
    QCOMPARE(contentArea(form)->currentWidget(), &form.sourcePane());

    // "Struktur neu einlesen" goes the same way; an action asked for afterwards runs at once.
    s.fx.dir(QStringLiteral("coll/Neu"));
    // The selection goes at once, before the new tree is there, because the old nodes will not
    // outlive the load.
    reloadTreeButton(form)->click();
    QCOMPARE(form.selectedNode(), nullptr);
    QCOMPARE(form.sourcePane().lastSelected(), nullptr);
    QTRY_COMPARE(loaded.count(), 2);
    checkLoading(false);
    QVERIFY(nodeAt(form, QStringLiteral("Neu")));
    bool ran = false;
    form.whenTreeLoaded([&] { ran = true; });
    QVERIFY(ran);
    // There are six top-level nodes now, so a second run of the first action would have changed
    // the 5.
    QCOMPARE(ranWithNodes, 5); // earlier actions run once only
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestMainWindow::closingWhileLoadingGivesUpTheLoad()
{
    Setup s;
    // Three hundred more tasks give the worker something to do, so that closing is likely to come
    // while it still reads.
    for (int i = 0; i < 300; ++i)
        s.fx.task(QStringLiteral("coll/Viele/_%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Aufgabe"));
    MainWindowHooks hooks;
    hooks.loadTreeInBackground = true;
    auto form = std::make_unique<MainWindow>(s.env(), s.dialogs, hooks);
    bool ran = false;
    form->whenTreeLoaded([&] { ran = true; });
    // A load under way must not keep the window from closing.
    QVERIFY(form->close());
    form.reset(); // waits for the worker; nothing runs after
    // Gives a result that was already queued the chance to arrive. It must not reach a window that
    // is gone, nor run the waiting action.
    QCoreApplication::processEvents();
    QVERIFY(!ran);
}

void TestMainWindow::skippedNamesAreReportedOnce()
{
    Setup s;
    // The directories are made with the system's own call because Qt would encode the names as
    // UTF-8, and these bytes are not valid there. The literal is split since "b" and "e" are hex
    // digits.
    const QByteArray coll = QFile::encodeName(s.coll);
    QCOMPARE(::mkdir((coll + "\xdc" "bungen").constData(), 0700), 0);
    QCOMPARE(::mkdir((coll + "Analysis/Gr\xf6\xdf" "en").constData(), 0700), 0);
    MainWindow form(s.env(), s.dialogs);
    // Taken before any check, and the two directories are removed right after it. A failed check
    // leaves the function, and the odd names would otherwise remain for the fixture to clear away.
    const QStringList warnings = s.dialogs.texts(Kind::Warning);
    ::rmdir((coll + "\xdc" "bungen").constData());
    ::rmdir((coll + "Analysis/Gr\xf6\xdf" "en").constData());
    // Two names in two different directories and still one message: the load collects them and
    // reports at the end.
    QCOMPARE(warnings.size(), 1);
    const QString text = warnings.first();
    QVERIFY2(text.startsWith(QStringLiteral("Diese Namen in der Sammlung sind nicht in UTF-8 geschrieben "
                                            "und fehlen deshalb im Baum:\r\n")),
             qPrintable(text));
    // The unreadable byte is written out as \xdc, so that the name can be found on the disk; its
    // readable letters stay as they are.
    QVERIFY2(text.contains(QStringLiteral("\r\n  \\xdcbungen\r\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("\r\n  Analysis/Gr\\xf6\\xdfen\r\n")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("convmv -f cp1252 -t utf8 -r --notest")), qPrintable(text));
    QVERIFY(nodeAt(form, QStringLiteral("Analysis")));
}

void TestMainWindow::titleMarksEdits()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    editSource(form, QStringLiteral("Analysis/_001/Aufgabe.tex"), QStringLiteral("x"));
    // The title names the file and, in brackets, the title of its task. The star and the file name
    // appear only while there are edits.
    QCOMPARE(form.windowTitle(), QStringLiteral("Aufgabe.tex (Folgen)* – Zettora"));
    form.saveFile();
    QCOMPARE(form.windowTitle(), QStringLiteral("Zettora"));
    // Typed back to the saved text by undo: no mark either.
    QTest::keyClicks(sourceEditor(form), QStringLiteral("y"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Aufgabe.tex (Folgen)* – Zettora"));
    // Undo brings back the saved state, so the mark follows the text's distance from the last save
    // and not the mere fact that keys were pressed.
    sourceEditor(form)->undo();
    QCOMPARE(form.windowTitle(), QStringLiteral("Zettora"));
    // A topic or a task empties the editor: that is no edit of the file last shown.
    for (const QString &rel : {QStringLiteral("Analysis"), QStringLiteral("Analysis/_001")}) {
        QVERIFY(form.selectNode(nodeAt(form, rel)));
        QCOMPARE(form.windowTitle(), QStringLiteral("Zettora"));
        QVERIFY(!sourceEditor(form)->document()->isModified());
    }
}

void TestMainWindow::savingAfterAChangeOnDisk_data()
{
    QTest::addColumn<QString>("meanwhile"); // what happens to the file: change, delete
    QTest::addColumn<int>("answer");        // the button pressed; -1 none (Enter, Esc)
    QTest::addColumn<QString>("onDisk");    // afterwards; "-": no file
    QTest::addColumn<QString>("shown");     // the editor's text afterwards

    // Without a deliberate choice the disk and the editor both keep their version: the colleague's
    // text stays in the file, the edits stay in the editor.
    QTest::newRow("changed, Enter keeps both") << "change" << -1 << "Vom Kollegen.\r\n" << "xAlt.\n";
    QTest::newRow("changed, save anyway") << "change" << 0 << "xAlt.\r\n" << "xAlt.\n";
    QTest::newRow("changed, reload") << "change" << 1 << "Vom Kollegen.\r\n" << "Vom Kollegen.\n";
    QTest::newRow("deleted, Enter keeps the edits") << "delete" << -1 << "-" << "xAlt.\n";
    QTest::newRow("deleted, save anyway") << "delete" << 0 << "xAlt.\r\n" << "xAlt.\n";
    QTest::newRow("unchanged: no question") << "" << -1 << "xAlt.\r\n" << "xAlt.\n";
}

void TestMainWindow::savingAfterAChangeOnDisk()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, answer);
    QFETCH(QString, onDisk);
    QFETCH(QString, shown);
    Setup s;
    const QString path = s.fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), "Alt.\r\n");
    MainWindow form(s.env(), s.dialogs);
    editSource(form, QStringLiteral("Analysis/_001/Aufgabe.tex"), QStringLiteral("x"));
    if (meanwhile == QLatin1String("change"))
        s.fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), "Vom Kollegen.\r\n");
    else if (meanwhile == QLatin1String("delete"))
        QVERIFY(QFile::remove(path));
    // With -1 nothing is queued, which stands for pressing Enter or Esc.
    if (answer >= 0)
        s.dialogs.chooseAnswers = {answer};

    form.saveFile();

    const QStringList asked = s.dialogs.texts(Kind::Choose);
    if (meanwhile.isEmpty())
        QCOMPARE(asked, QStringList());
    else
        QCOMPARE(asked, QStringList{meanwhile == QLatin1String("change") ? Texts::FileChangedOnDisk
                                                                         : Texts::FileDeletedOnDisk});
    // Here the first button cancels, unlike the question about discarding edits, where the first
    // one saves. Saving could destroy someone else's work, so it must not be what Enter does.
    if (!asked.isEmpty()) // Enter and Esc write nothing
        QCOMPARE(s.dialogs.shown.last().buttons.value(0), Texts::Cancel);
    QCOMPARE(onDisk == QLatin1String("-") ? QByteArray("<missing>") : onDisk.toUtf8(), readBytes(path));
    QCOMPARE(sourceEditor(form)->toPlainText(), shown);
    // Saved here means that the editor and the disk agree: after saving, after a reload, or when
    // there was nothing to ask.
    const bool saved = answer == 0 || meanwhile.isEmpty() || (answer == 1);
    QCOMPARE(sourceEditor(form)->document()->isModified(), !saved);
}

void TestMainWindow::goToSourceLine()
{
    Setup s;
    QByteArray text;
    for (int i = 1; i <= 40; ++i)
        text += "Zeile " + QByteArray::number(i) + "\r\n";
    s.fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), text);
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    QVERIFY(form.openSourceAt(s.coll + QStringLiteral("Analysis/_001/Aufgabe.tex"), 12));
    QCOMPARE(form.selectedNode(), nodeAt(form, QStringLiteral("Analysis/_001/Aufgabe.tex")));
    QCOMPARE(contentArea(form)->currentWidget(), &form.sourcePane());
    QCOMPARE(sourceEditor(form)->textCursor().blockNumber(), 11);
    QVERIFY(!sourceEditor(form)->isReadOnly()); // "intern": the fix can be typed at once
    // A file that is no source of the tree is not opened.
    QVERIFY(!form.openSourceAt(s.coll + QStringLiteral("UebAufg.tex"), 3));
}

// Widgets need a full QApplication, which this macro makes before the tests run.
QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
