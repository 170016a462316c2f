/*
 * Tests how topics, tasks and links are created: first the creation dialog and the link chooser
 * alone, then the whole way from the main window's button to the files on disk. Tests that need a
 * collection build their own Setup and a MainWindow over it, with FakeDialogs recording the
 * messages. A modal dialog blocks its caller, so the answer is queued with whenShown before the
 * call that opens the dialog. What a callback sees is mostly stored in locals and checked after
 * the dialog has closed, since a failed check inside a callback leaves only the callback.
 */
#include "collection/entrycreator.h"
#include "collection/treenode.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "support/windowsetup.h"
#include "ui/icons.h"
#include "ui/linktargetchooser.h"
#include "ui/mainwindow.h"
#include "ui/newentrydialog.h"
#include "ui/pdfviewer.h"
#include "ui/treemodel.h"
#include "util/texts.h"
#include "windowtools.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>

using Kind = FakeDialogs::Kind;

namespace {

// A program directory whose settings point at a small collection with the root's
// templates:
//   Algebra/_001 "Gruppen"
//   Analysis/_001 "Folgen"   both PDFs and both sources
//   Analysis/_002 "Reihen"   both sources
//   Analysis/Übungen/Tiefer  topics
//   Stochastik               empty topic
struct Setup : WindowSetup {
    Setup()
    {
        fx.file(QStringLiteral("coll/Aufgabe.tex"), "\\item Vorlage Aufgabe\r\n");
        // The two PDF templates differ in content, so a comparison shows which of them was copied.
        fx.file(QStringLiteral("coll/Aufgabe.pdf"), "%PDF-1.4 Vorlage A\n");
        // The escape puts the single Latin-1 byte for ö into the file; typed directly in a UTF-8
        // source it would become two bytes.
        fx.file(QStringLiteral("coll/Loesung.tex"), "\\item Vorlage L\xf6sung\r\n");
        fx.file(QStringLiteral("coll/Loesung.pdf"), "%PDF-1.4 Vorlage L\n");
        fx.file(QStringLiteral("coll/hilfe.pdf"), "%PDF-1.4\n");
        fx.task(QStringLiteral("coll/Algebra/_001"), QStringLiteral("Gruppen"));
        fx.task(QStringLiteral("coll/Analysis/_001"), QStringLiteral("Folgen"));
        fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.pdf"), "%PDF-1.4 F\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Loesung.pdf"), "%PDF-1.4 F\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), "Folge\r\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Loesung.tex"), "L\r\n");
        fx.task(QStringLiteral("coll/Analysis/_002"), QStringLiteral("Reihen"));
        fx.file(QStringLiteral("coll/Analysis/_002/Aufgabe.tex"), "Reihe\r\n");
        fx.file(QStringLiteral("coll/Analysis/_002/Loesung.tex"), "L\r\n");
        // Tiefer gives Übungen a child, so there is something to open and close below a sub-topic.
        fx.dir(QStringLiteral("coll/Analysis/Übungen/Tiefer"));
        fx.dir(QStringLiteral("coll/Stochastik"));
    }
};

// Relative paths of everything below dir, sorted because the iterator promises no order. Equal
// listings before and after an action mean that no entry was added or removed; file contents are
// not compared.
QStringList listing(const QString &dir)
{
    QStringList out;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    out.sort();
    return out;
}

QByteArray readBytes(const QString &path)
{
    QFile f(path);
    // The marker keeps a missing file apart from an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Runs act once a modal dialog is up (its exec() is running). Should act fail half
// way, the dialog is closed all the same, so a failing test never hangs.
void whenShown(QDialog *dialog, std::function<void()> act)
{
    // Owned by the dialog, so a timer whose dialog is never shown goes away with it.
    auto *timer = new QTimer(dialog);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, dialog, [dialog, timer, act] {
        // The timer starts before the dialog is opened; ticks that come too early do nothing and
        // the next one tries again.
        if (!dialog->isVisible())
            return;
        // Stopped before act runs: act may process events, and another tick would then run it a
        // second time.
        timer->stop();
        timer->deleteLater();
        act();
        // If act closed the dialog itself, its result stands. Otherwise -1 ends exec() with a
        // result that no test here expects.
        if (dialog->isVisible())
            dialog->done(-1);
    });
    timer->start();
}

// In the creation dialog: types text and presses a button.
void answerNewEntry(MainWindow &form, const QString &text, QPushButton *NewEntryDialog::*button)
{
    // The window already holds its creation dialog as a child, so the answer can be prepared
    // before the button that shows it is pressed.
    NewEntryDialog *dialog = newEntryDialog(form);
    whenShown(dialog, [dialog, text, button] {
        // The text goes in first, because the topic and task buttons are off while the field is
        // empty and click() on a disabled button does nothing. An empty text therefore suits only
        // the link and nothing buttons.
        QTest::keyClicks(dialog->textEdit, text);
        (dialog->*button)->click();
    });
}

// In the link chooser: double-clicks the node with the given path.
void doubleClickInChooser(LinkTargetChooser *chooser, const QString &path)
{
    whenShown(chooser, [chooser, path] {
        // Looked up in the chooser's own copy of the tree once the chooser is up; a node of the
        // main tree would not belong to its model.
        TreeNode *node = nodeIn(chooser->copy().tree(), path);
        // A failure here returns from the callback alone; whenShown then closes the chooser, and
        // the test goes on without a choice.
        QVERIFY(node);
        const QModelIndex index = chooser->model()->indexOf(node);
        // A row outside the visible part has no place in the viewport that a click could hit, so
        // it is scrolled into view before its rectangle is taken.
        chooser->treeView->scrollTo(index);
        const QPoint at = chooser->treeView->visualRect(index).center();
        // The single click selects the row; the double-click then counts for the selected node.
        QTest::mouseClick(chooser->treeView->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(chooser->treeView->viewport(), Qt::LeftButton, {}, at);
    });
}

// Creates a link below the selected node to the task at target (relative path).
void makeLink(MainWindow &form, const QString &text, const QString &target)
{
    // Two answers are queued for two dialogs that open one after the other. Each timer waits for
    // its own dialog, so the one click at the end runs through both and returns when the link has
    // been dealt with.
    answerNewEntry(form, text, &NewEntryDialog::linkButton);
    doubleClickInChooser(linkChooser(form), form.values().RootDir + target);
    newEntryButton(form)->click();
}

QStringList childLabels(const TreeNode *node)
{
    // Kept in the order of the children, so comparing the list also checks where a new entry was
    // sorted in.
    QStringList labels;
    for (const auto &c : node->children())
        labels.append(c->label);
    return labels;
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one it is named after. The class has no members and no setup slots, so each test can also be run
// singly.
class TestAuthoring : public QObject
{
    Q_OBJECT
private slots:
    // The creation dialog
    void dialogLayout();
    void dialogButtonStates_data();
    void dialogButtonStates();
    void dialogResults_data();
    void dialogResults();
    void enterDoesNotClose();
    void escAndCloseBoxAreNothing_data();
    void escAndCloseBoxAreNothing();
    void reopeningEmptiesText();

    // The link chooser
    void chooserFirstShowing();
    void chooserDoubleClick();
    void chooserClosedGivesNothing();
    void chooserKeepsStateBetweenShowings();
    void chooserSearch_data();
    void chooserSearch();
    void chooserButtons();

    // New entries from the main window
    void newTaskShownOpened();
    void entriesBesideASelectedTask();
    void topics_data();
    void topics();
    void nothingCreatesNothing();
    void invalidNameCreatesNothing();
    void linkShowsAndEditsTarget();
    void linkAfterCreationAndReload();
    void noTaskChosen_data();
    void noTaskChosen();
};

void TestAuthoring::dialogLayout()
{
    NewEntryDialog dialog;
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Was möchten Sie anlegen?"));
    QCOMPARE(dialog.size(), QSize(291, 367));
    QCOMPARE(dialog.promptLabel->text(), QStringLiteral("&Name des Themas oder Beschreibung der Aufgabe:"));
    QVERIFY(dialog.promptLabel->wordWrap());
    QCOMPARE(dialog.promptLabel->geometry(), QRect(15, 20, 250, 45));
    QCOMPARE(dialog.textEdit->geometry(), QRect(18, 85, 247, 21));

    const QList<QPushButton *> buttons = {dialog.topicBesideButton, dialog.topicInsideButton,
                                          dialog.taskButton, dialog.linkButton, dialog.nothingButton};
    // "Thema" as everywhere in the program, and a key for each.
    const QStringList captions = {"Ein neues &Thema auf gleicher Ebene", "Ein neues &Unterthema",
                                  "Eine neue &Aufgabe", "Einen &Verweis auf eine vorhandene Aufgabe",
                                  "&Gar nichts"};
    // Starts at the text field; each round moves one button further along the focus chain.
    QWidget *previous = dialog.textEdit;
    for (int i = 0; i < buttons.size(); ++i) {
        QCOMPARE(buttons[i]->text(), captions[i]);
        // The buttons stand 40 pixels apart: the third one (i = 2) has its top at 152 + 80 = 232.
        QCOMPARE(buttons[i]->geometry(), QRect(24, 152 + 40 * i, 241, 25));
        QCOMPARE(buttons[i]->isDefault(), buttons[i] == dialog.taskButton);
        // An autoDefault button becomes the default when it gets the focus, so all five must have
        // this off for the task button to stay the default.
        QVERIFY(!buttons[i]->autoDefault());
        // Tab order: the text, then the buttons from top to bottom.
        QWidget *next = previous->nextInFocusChain();
        // The focus chain also contains widgets that take no focus, such as labels; these are
        // stepped over.
        while (next->focusPolicy() == Qt::NoFocus)
            next = next->nextInFocusChain();
        QCOMPARE(next, buttons[i]);
        previous = buttons[i];
    }
}

void TestAuthoring::dialogButtonStates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("empty") << "" << false;
    // The text is not trimmed for this check: a single blank already switches the buttons on.
    QTest::newRow("a blank") << " " << true;
    QTest::newRow("a word") << "Grenzwerte" << true;
}

void TestAuthoring::dialogButtonStates()
{
    QFETCH(QString, text);
    QFETCH(bool, enabled);
    NewEntryDialog dialog;
    dialog.show();
    // For the row "empty" this types nothing, so the state right after showing is checked.
    QTest::keyClicks(dialog.textEdit, text);
    QCOMPARE(dialog.topicBesideButton->isEnabled(), enabled);
    QCOMPARE(dialog.topicInsideButton->isEnabled(), enabled);
    QCOMPARE(dialog.taskButton->isEnabled(), enabled);
    // A link can be made without a text, and doing nothing needs none, so these two do not depend
    // on the field.
    QVERIFY(dialog.linkButton->isEnabled());
    QVERIFY(dialog.nothingButton->isEnabled());
    // Emptied again: off again.
    dialog.textEdit->clear();
    QVERIFY(!dialog.taskButton->isEnabled());
    QVERIFY(dialog.linkButton->isEnabled());
}

// The plain numbers fix the results as a caller gets them. Renumbering them fails here, even where
// tests that use the EntryCreator names would still pass.
void TestAuthoring::dialogResults_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("result");
    QTest::newRow("beside") << "topicBesideButton" << 11;
    QTest::newRow("inside") << "topicInsideButton" << 12;
    QTest::newRow("task") << "taskButton" << 13;
    QTest::newRow("link") << "linkButton" << 14;
    QTest::newRow("nothing") << "nothingButton" << 2;
}

void TestAuthoring::dialogResults()
{
    QFETCH(QString, button);
    QFETCH(int, result);
    NewEntryDialog dialog;
    whenShown(&dialog, [&] {
        // Typed for each row, since three of the five buttons can be pressed only with a text in
        // the field.
        QTest::keyClicks(dialog.textEdit, QStringLiteral("x"));
        dialog.findChild<QPushButton *>(button)->click();
    });
    QCOMPARE(dialog.ask(), result);
    // The text must outlive the closing, because a caller can read it only after ask() has
    // returned.
    QCOMPARE(dialog.text(), QStringLiteral("x"));
    QVERIFY(!dialog.isVisible());
}

void TestAuthoring::enterDoesNotClose()
{
    NewEntryDialog dialog;
    bool stayedOpen = false;
    whenShown(&dialog, [&] {
        // Without text Enter does nothing; with text it makes a task.
        QTest::keyClick(dialog.textEdit, Qt::Key_Return);
        // Enter goes to the default button, which is off while the field is empty, so the dialog
        // has to be still there.
        stayedOpen = dialog.isVisible();
        QTest::keyClicks(dialog.textEdit, QStringLiteral("Grenzwerte"));
        // Key_Enter is the key on the number pad, Key_Return the main one; between them the test
        // covers both.
        QTest::keyClick(dialog.textEdit, Qt::Key_Enter);
    });
    QCOMPARE(dialog.ask(), int(EntryCreator::Task));
    QCOMPARE(dialog.text(), QStringLiteral("Grenzwerte"));
    QVERIFY(stayedOpen);

    // Enter on a button that has the focus presses it, as the space bar does.
    whenShown(&dialog, [&] {
        QTest::keyClicks(dialog.textEdit, QStringLiteral("Analysis"));
        dialog.topicInsideButton->setFocus();
        QTest::keyClick(dialog.topicInsideButton, Qt::Key_Return);
    });
    // The task button is the default, so TopicInside shows that the focused button won over it.
    QCOMPARE(dialog.ask(), int(EntryCreator::TopicInside));
}

void TestAuthoring::escAndCloseBoxAreNothing_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Esc") << true;
    QTest::newRow("close box") << false;
}

void TestAuthoring::escAndCloseBoxAreNothing()
{
    QFETCH(bool, escape);
    NewEntryDialog dialog;
    QVERIFY(dialog.windowFlags() & Qt::WindowCloseButtonHint);
    whenShown(&dialog, [&] {
        // With a text the task button is on, so Nothing has to come from the way of closing and
        // not from a lack of input.
        QTest::keyClicks(dialog.textEdit, QStringLiteral("Grenzwerte"));
        if (escape)
            QTest::keyClick(dialog.textEdit, Qt::Key_Escape);
        else
            dialog.close(); // the window system's close request
    });
    QCOMPARE(dialog.ask(), int(EntryCreator::Nothing));
    QVERIFY(!dialog.isVisible());
}

void TestAuthoring::reopeningEmptiesText()
{
    NewEntryDialog dialog;
    whenShown(&dialog, [&] {
        QTest::keyClicks(dialog.textEdit, QStringLiteral("erste"));
        dialog.taskButton->click();
    });
    QCOMPARE(dialog.ask(), 13);
    bool empty = false, off = false, focused = false;
    whenShown(&dialog, [&] {
        // The first showing left a text and enabled buttons behind; the second must start without
        // either. The state is read while the dialog is up, before the click closes it.
        empty = dialog.textEdit->text().isEmpty();
        off = !dialog.topicBesideButton->isEnabled() && !dialog.topicInsideButton->isEnabled()
            && !dialog.taskButton->isEnabled();
        focused = dialog.focusWidget() == dialog.textEdit;
        dialog.nothingButton->click();
    });
    QCOMPARE(dialog.ask(), 2);
    QVERIFY(empty);
    QVERIFY(off);
    QVERIFY(focused);
}

void TestAuthoring::chooserFirstShowing()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    LinkTargetChooser *chooser = linkChooser(form);
    QVERIFY(chooser);
    QCOMPARE(chooser->windowTitle(), QStringLiteral("Wählen Sie die zu verküpfende Aufgabe durch Doppelklick."));
    QCOMPARE(chooser->treeView->indentation(), 19);
    bool topicsOpen = false, tasksClosed = false, atTop = false;
    whenShown(chooser, [&] {
        QTreeView *view = chooser->treeView;
        TreeModel *m = chooser->model();
        // Both levels are checked, so opening just the top-level topics would not be enough.
        topicsOpen = view->isExpanded(m->indexOf(nodeIn(chooser->copy().tree(), s.coll + "Analysis")))
            && view->isExpanded(m->indexOf(nodeIn(chooser->copy().tree(), s.coll + "Analysis/Übungen")));
        tasksClosed = !view->isExpanded(m->indexOf(nodeIn(chooser->copy().tree(), s.coll + "Analysis/_001")));
        // The first row must lie at the upper edge with the scroll bar at 0: opening all the
        // topics may not leave the view scrolled down.
        atTop = view->indexAt(QPoint(1, 1)) == m->index(0, 0) && view->verticalScrollBar()->value() == 0;
        chooser->close();
    });
    QCOMPARE(chooser->chooseTarget(), nullptr);
    QVERIFY(topicsOpen);
    QVERIFY(tasksClosed);
    QVERIFY(atTop);
    // The main tree stays closed.
    QVERIFY(!treeView(form)->isExpanded(form.model()->indexOf(nodeAt(form, "Analysis"))));
}

void TestAuthoring::chooserDoubleClick()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    LinkTargetChooser *chooser = linkChooser(form);
    // A task: its node of the main tree, its position plus 12 as the result.
    doubleClickInChooser(chooser, s.coll + "Analysis/_002");
    // The click was on a node of the copy, yet the result has to be the matching node of the main
    // tree.
    QCOMPARE(chooser->chooseTarget(), nodeAt(form, "Analysis/_002"));
    // With 12 added, a choice gives 12 or more, clear of the 2 that a closed chooser gives.
    QCOMPARE(chooser->result(), form.tree().absoluteIndex(nodeAt(form, "Analysis/_002")) + 12);
    // The very first node, a topic: 12, and the topic itself.
    doubleClickInChooser(chooser, s.coll + "Algebra");
    QCOMPARE(chooser->chooseTarget(), form.tree().first());
    QCOMPARE(chooser->result(), 12);
    // Anywhere in the tree counts for the selected node.
    whenShown(chooser, [chooser] {
        // The selection of Algebra from the showing before is still there, so a double-click near
        // the lower edge must choose Algebra again.
        QWidget *viewport = chooser->treeView->viewport();
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
    });
    QCOMPARE(chooser->chooseTarget(), form.tree().first());
}

void TestAuthoring::chooserClosedGivesNothing()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    LinkTargetChooser *chooser = linkChooser(form);
    bool stayedOpen = false;
    whenShown(chooser, [&] {
        // Nothing selected yet: a double-click has nothing to give.
        QWidget *viewport = chooser->treeView->viewport();
        // The same double-click as in chooserDoubleClick, but on a first showing with no
        // selection: the chooser has to stay open.
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, QPoint(5, viewport->height() - 3));
        stayedOpen = chooser->isVisible();
        chooser->close();
    });
    QCOMPARE(chooser->chooseTarget(), nullptr);
    QVERIFY(stayedOpen);
    QCOMPARE(chooser->result(), 2);
}

void TestAuthoring::chooserKeepsStateBetweenShowings()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    LinkTargetChooser *chooser = linkChooser(form);
    // Used across three showings, so the test counts on the chooser keeping the same tree object
    // between them.
    const CollectionTree &copy = chooser->copy().tree();
    whenShown(chooser, [&] {
        // Both changes go against the first showing, where topics are open and tasks closed. A
        // chooser that merely started afresh would therefore fail the check below.
        chooser->treeView->collapse(chooser->model()->indexOf(nodeIn(copy, s.coll + "Analysis/Übungen")));
        chooser->treeView->expand(chooser->model()->indexOf(nodeIn(copy, s.coll + "Algebra/_001")));
        chooser->close();
    });
    QCOMPARE(chooser->chooseTarget(), nullptr);
    doubleClickInChooser(chooser, s.coll + "Analysis/_001");
    QCOMPARE(chooser->chooseTarget(), nodeAt(form, "Analysis/_001"));

    bool kept = false;
    whenShown(chooser, [&] {
        TreeModel *m = chooser->model();
        QTreeView *view = chooser->treeView;
        // Three things must survive: the closed topic, the opened task, and the selection made by
        // the double-click in the second showing.
        kept = !view->isExpanded(m->indexOf(nodeIn(copy, s.coll + "Analysis/Übungen")))
            && view->isExpanded(m->indexOf(nodeIn(copy, s.coll + "Algebra/_001")))
            && view->selectionModel()->selectedIndexes()
                == QModelIndexList{m->indexOf(nodeIn(copy, s.coll + "Analysis/_001"))};
        chooser->close();
    });
    chooser->chooseTarget();
    QVERIFY(kept);
}

// The tasks the chooser shows (not hidden by the search, nor below a hidden row).
QStringList visibleTasks(LinkTargetChooser *chooser, const QString &root)
{
    QStringList out;
    chooser->copy().tree().forEach([&](TreeNode *node) {
        if (!IsTaskNode(node))
            return;
        // isRowHidden tells about one row only, so the way up to the top is checked too. Rows
        // inside a closed but unhidden topic still count as shown.
        for (QModelIndex i = chooser->model()->indexOf(node); i.isValid(); i = i.parent()) {
            if (chooser->treeView->isRowHidden(i.row(), i.parent()))
                return;
        }
        // root must end with the delimiter, so that "Analysis/_002" remains without a leading one.
        out.append(node->path().mid(root.size()));
    });
    return out;
}

void TestAuthoring::chooserSearch_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("tasks"); // shown; Enter chooses the first
    QTest::newRow("one task") << "reihen" << QStringList{"Analysis/_002"};
    // The task "Würfel", added by the test itself, is found as "ue" here and as a plain "u" in the
    // next row, where the case differs as well.
    QTest::newRow("umlaut spelled out") << "Wuerfel" << QStringList{"Stochastik/_001"};
    QTest::newRow("umlaut dropped") << "wurf" << QStringList{"Stochastik/_001"};
    // Gruppen, Folgen and Reihen contain "en" and Würfel does not. The topic Übungen contains it
    // too but is not a task, so it is not in the list.
    QTest::newRow("several, in tree order") << "en" << QStringList{"Algebra/_001", "Analysis/_001", "Analysis/_002"};
    // A topic's name alone shows nothing: tasks are chosen.
    QTest::newRow("only a topic") << "Übungen" << QStringList{};
    QTest::newRow("nothing") << "Kegel" << QStringList{};
}

void TestAuthoring::chooserSearch()
{
    QFETCH(QString, text);
    QFETCH(QStringList, tasks);
    Setup s;
    // Added before the window is built, since the window loads the collection from disk. Other
    // tests rely on Stochastik being empty.
    s.fx.task(QStringLiteral("coll/Stochastik/_001"), QStringLiteral("Würfel"));
    MainWindow form(s.env(), s.dialogs);
    LinkTargetChooser *chooser = linkChooser(form);
    QStringList shown;
    // topicsOpen starts as true because each hit is combined into it with "and"; with no hits it
    // stays true.
    bool noHits = false, okEnabled = false, topicsOpen = true;
    whenShown(chooser, [&] {
        QTest::keyClicks(chooser->searchEdit, text);
        shown = visibleTasks(chooser, s.coll);
        noHits = chooser->noHitsLabel->isVisible();
        okEnabled = chooser->okButton->isEnabled();
        for (const QString &task : shown) {
            // A hit is of use only if its row can be seen, so the topic above it must be open.
            const TreeNode *topic = nodeIn(chooser->copy().tree(), s.coll + task)->parent();
            topicsOpen = topicsOpen && chooser->treeView->isExpanded(chooser->model()->indexOf(topic));
        }
        // Without hits there is nothing to choose. Should the dialog stay open, whenShown closes
        // it, and nullptr is expected either way.
        QTest::keyClick(chooser->searchEdit, Qt::Key_Return);
    });
    TreeNode *chosen = chooser->chooseTarget();
    QCOMPARE(shown, tasks);
    QCOMPARE(noHits, tasks.isEmpty());
    QCOMPARE(okEnabled, !tasks.isEmpty());
    QVERIFY(topicsOpen);
    QCOMPARE(chosen, tasks.isEmpty() ? nullptr : nodeAt(form, tasks.constFirst()));

    // The next showing has the whole tree again, opened as before the search.
    QStringList shownAgain;
    // taskClosed makes sure that the end of the search does not simply open everything.
    bool topicOpen = false, taskClosed = false;
    whenShown(chooser, [&] {
        QVERIFY(chooser->searchEdit->text().isEmpty());
        QVERIFY(!chooser->noHitsLabel->isVisible());
        shownAgain = visibleTasks(chooser, s.coll);
        const CollectionTree &copy = chooser->copy().tree();
        topicOpen = chooser->treeView->isExpanded(chooser->model()->indexOf(nodeIn(copy, s.coll + "Algebra")));
        taskClosed = !chooser->treeView->isExpanded(chooser->model()->indexOf(nodeIn(copy, s.coll + "Algebra/_001")));
        chooser->cancelButton->click();
    });
    QCOMPARE(chooser->chooseTarget(), nullptr);
    QCOMPARE(shownAgain, (QStringList{"Algebra/_001", "Analysis/_001", "Analysis/_002", "Stochastik/_001"}));
    QVERIFY(topicOpen);
    QVERIFY(taskClosed);
}

void TestAuthoring::chooserButtons()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    LinkTargetChooser *chooser = linkChooser(form);
    QCOMPARE(chooser->okButton->text(), QStringLiteral("&OK"));
    QCOMPARE(chooser->cancelButton->text(), QStringLiteral("&Abbrechen"));
    QVERIFY(chooser->okButton->isDefault());
    const CollectionTree &copy = chooser->copy().tree();
    bool offAtStart = false, offOnTopic = false, onOnTask = false;
    whenShown(chooser, [&] {
        offAtStart = !chooser->okButton->isEnabled();
        // Selecting a topic leaves OK off, as the chooser is there to pick tasks.
        chooser->treeView->setCurrentIndex(chooser->model()->indexOf(nodeIn(copy, s.coll + "Analysis")));
        offOnTopic = !chooser->okButton->isEnabled();
        // Down in the search field walks the tree: Analysis/_001 "Folgen" is Analysis' first row.
        QTest::keyClick(chooser->searchEdit, Qt::Key_Down);
        onOnTask = chooser->okButton->isEnabled();
        chooser->okButton->click();
    });
    QCOMPARE(chooser->chooseTarget(), nodeAt(form, "Analysis/_001"));
    QVERIFY(offAtStart);
    QVERIFY(offOnTopic);
    QVERIFY(onOnTask);

    // Esc: no choice.
    whenShown(chooser, [&] { QTest::keyClick(chooser->searchEdit, Qt::Key_Escape); });
    // The first showing left a task selected, and the selection is kept between showings; Esc must
    // still give no node.
    QCOMPARE(chooser->chooseTarget(), nullptr);
    QCOMPARE(chooser->result(), 2);
}

void TestAuthoring::newTaskShownOpened()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.selectNode(nodeAt(form, "Analysis")));
    QVERIFY(newEntryButton(form)->isEnabled());
    answerNewEntry(form, QStringLiteral("Grenzwerte"), &NewEntryDialog::taskButton);
    newEntryButton(form)->click();

    QVERIFY(s.dialogs.shown.isEmpty());
    // _001 and _002 are taken, so the new task gets the next number.
    const QString dir = s.coll + QStringLiteral("Analysis/_003");
    TreeNode *task = nodeAt(form, "Analysis/_003");
    QVERIFY(task);
    QCOMPARE(readBytes(dir + QStringLiteral("/Aufgabe.diz")), QByteArray("Grenzwerte\r\n"));
    // Comparing with the file in the root shows that the new task starts as a copy of the
    // collection's templates.
    QCOMPARE(readBytes(dir + QStringLiteral("/Loesung.pdf")), readBytes(s.coll + QStringLiteral("Loesung.pdf")));
    QCOMPARE(readBytes(dir + QStringLiteral("/Aufgabe.tex")), readBytes(s.coll + QStringLiteral("Aufgabe.tex")));
    // Selected, opened with its two sources, at its place in label order.
    QCOMPARE(form.selectedNode(), task);
    const QModelIndex index = form.model()->indexOf(task);
    QVERIFY(treeView(form)->isExpanded(index));
    QVERIFY(treeView(form)->isExpanded(index.parent()));
    QCOMPARE(childLabels(task), (QStringList{"Aufgabe.tex", "Loesung.tex"}));
    // Sorted by label, not by directory name: Grenzwerte is _003 but stands before Reihen, which
    // is _002.
    QCOMPARE(childLabels(task->parent()), (QStringList{"Folgen", "Grenzwerte", "Reihen", "Übungen"}));
    // The copied solution template is in view.
    QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
    QCOMPARE(documentView(form)->currentFile(), dir + QStringLiteral("/Loesung.pdf"));
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("PDFs neu erzeugen"));
    // Another one beside it, straight away.
    QVERIFY(newEntryButton(form)->isEnabled());
}

void TestAuthoring::entriesBesideASelectedTask()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.selectNode(nodeAt(form, "Analysis/_001")));
    QVERIFY(newEntryButton(form)->isEnabled());
    // No sub-topic inside a task; the rest as on a topic.
    NewEntryDialog *dialog = newEntryDialog(form);
    bool insideOff = false, besideOn = false;
    whenShown(dialog, [&] {
        QTest::keyClicks(dialog->textEdit, QStringLiteral("Grenzwerte"));
        // A text has been typed by now, so the button is off because of the selected task and not
        // because of an empty field.
        insideOff = !dialog->topicInsideButton->isEnabled();
        besideOn = dialog->topicBesideButton->isEnabled() && dialog->taskButton->isEnabled();
        QTest::keyClick(dialog->textEdit, Qt::Key_Return); // the default: a task
    });
    newEntryButton(form)->click();
    QVERIFY(insideOff);
    QVERIFY(besideOn);
    QVERIFY(s.dialogs.shown.isEmpty());
    TreeNode *task = nodeAt(form, "Analysis/_003");
    QVERIFY(task);
    QCOMPARE(task->label, QStringLiteral("Grenzwerte"));
    // With a task selected, the new task goes into the topic around it and not into the task.
    QCOMPARE(task->parent(), nodeAt(form, "Analysis"));
    QCOMPARE(form.selectedNode(), task);

    // From the new task a topic beside it, and a link beside that shows as a link at once.
    answerNewEntry(form, QStringLiteral("Geometrie"), &NewEntryDialog::topicBesideButton);
    newEntryButton(form)->click();
    QCOMPARE(nodeAt(form, "Analysis/Geometrie")->parent(), nodeAt(form, "Analysis"));
    QVERIFY(form.selectNode(nodeAt(form, "Algebra/_001")));
    makeLink(form, QStringLiteral("Verweis"), "Analysis/_002");
    // Taken from the selection: the link's path is that of its target, so looking up
    // "Algebra/_002" would not find it.
    TreeNode *link = form.selectedNode();
    QCOMPARE(link->parent(), nodeAt(form, "Algebra"));
    // The link file holds the target relative to the root, with a backslash and a Windows line
    // end, on whatever system the test runs.
    QCOMPARE(readBytes(s.coll + QStringLiteral("Algebra/_002/Aufgabe.dir")), QByteArray("Analysis\\_002\r\n"));
    const QIcon icon = form.model()->data(form.model()->indexOf(link), Qt::DecorationRole).value<QIcon>();
    // QIcon has no comparison of its own, so both icons are drawn at the same size and compared as
    // images.
    QCOMPARE(icon.pixmap(14, 14).toImage(), LinkTaskIcon().pixmap(14, 14).toImage());
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestAuthoring::topics_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<bool>("inside");
    QTest::addColumn<QString>("created");
    // Each row names the node selected first, the button to press and the path that must exist
    // afterwards, relative to the root.
    QTest::newRow("beside a top-level topic: in the root") << "Stochastik" << false << "Geometrie";
    QTest::newRow("beside, nothing selected: in the root") << "" << false << "Geometrie";
    QTest::newRow("beside a sub-topic") << "Analysis/Übungen" << false << "Analysis/Geometrie";
    QTest::newRow("inside opens it and all below") << "Analysis" << true << "Analysis/Geometrie";
}

void TestAuthoring::topics()
{
    QFETCH(QString, selected);
    QFETCH(bool, inside);
    QFETCH(QString, created);
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    if (!selected.isEmpty())
        QVERIFY(form.selectNode(nodeAt(form, selected)));
    answerNewEntry(form, QStringLiteral("Geometrie"),
                   inside ? &NewEntryDialog::topicInsideButton : &NewEntryDialog::topicBesideButton);
    newEntryButton(form)->click();

    QVERIFY(s.dialogs.shown.isEmpty());
    QVERIFY(QFileInfo(s.coll + created).isDir());
    TreeNode *node = nodeAt(form, created);
    QVERIFY(node);
    QCOMPARE(node->label, QStringLiteral("Geometrie"));
    QCOMPARE(form.selectedNode(), node);
    if (inside) {
        TreeNode *analysis = nodeAt(form, "Analysis");
        // One node each for the topic itself, a sub-topic and a task: opening must reach all the
        // levels below.
        for (const TreeNode *n : {analysis, nodeAt(form, "Analysis/Übungen"), nodeAt(form, "Analysis/_001")})
            QVERIFY2(treeView(form)->isExpanded(form.model()->indexOf(n)), qPrintable(n->label));
        QCOMPARE(form.model()->iconOf(analysis), IconTopicOpen);
        QCOMPARE(childLabels(analysis), (QStringList{"Folgen", "Geometrie", "Reihen", "Übungen"}));
    } else if (!node->parent()) {
        // A node without a parent lies in the root, where the new topic must take its alphabetical
        // place among the others.
        QStringList top;
        for (const auto &n : form.tree().topLevel())
            top.append(n->label);
        QCOMPARE(top, (QStringList{"Algebra", "Analysis", "Geometrie", "Stochastik"}));
    }

    // The same name again: the warning, no second node.
    const int count = form.tree().count();
    // Creating the topic moved the selection to it. Without selecting again, the "inside" row
    // would ask for a Geometrie within Geometrie, which is no clash. With nothing selected at
    // first, the selection is now Geometrie in the root, and beside it is still the root.
    if (!selected.isEmpty())
        QVERIFY(form.selectNode(nodeAt(form, selected)));
    answerNewEntry(form, QStringLiteral("Geometrie"),
                   inside ? &NewEntryDialog::topicInsideButton : &NewEntryDialog::topicBesideButton);
    newEntryButton(form)->click();
    QCOMPARE(s.dialogs.texts(Kind::Warning), QStringList{Texts::CannotCreateTopic(QStringLiteral("Geometrie"))});
    // The node count shows that the refused attempt added nothing to the tree.
    QCOMPARE(form.tree().count(), count);
}

void TestAuthoring::nothingCreatesNothing()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.selectNode(nodeAt(form, "Analysis")));
    const QStringList before = listing(s.coll);
    const int count = form.tree().count();
    // The text would be enough for a task, so only the button pressed keeps one from being made.
    answerNewEntry(form, QStringLiteral("Grenzwerte"), &NewEntryDialog::nothingButton);
    newEntryButton(form)->click();
    QCOMPARE(listing(s.coll), before);
    QCOMPARE(form.tree().count(), count);
    QCOMPARE(form.selectedNode(), nodeAt(form, "Analysis"));
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestAuthoring::invalidNameCreatesNothing()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.selectNode(nodeAt(form, "Analysis")));
    // Lists the whole temporary directory and not just the collection: from coll/Analysis,
    // "../../Ausbruch" would land beside coll.
    const QStringList before = listing(s.fx.root());
    answerNewEntry(form, QStringLiteral("../../Ausbruch"), &NewEntryDialog::topicInsideButton);
    newEntryButton(form)->click();
    answerNewEntry(form, QStringLiteral(".."), &NewEntryDialog::topicBesideButton);
    newEntryButton(form)->click();
    // Both attempts must be refused with a warning of their own, in the order they were made.
    QCOMPARE(s.dialogs.texts(Kind::Warning), (QStringList{Texts::CannotCreateTopic(QStringLiteral("../../Ausbruch")),
                                                          Texts::CannotCreateTopic(QStringLiteral(".."))}));
    QCOMPARE(listing(s.fx.root()), before);
    QCOMPARE(form.selectedNode(), nodeAt(form, "Analysis"));
}

void TestAuthoring::linkShowsAndEditsTarget()
{
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(form.selectNode(nodeAt(form, "Stochastik")));
    // No text is given, so the link takes over the description of its target, "Folgen".
    makeLink(form, QString(), "Analysis/_001");

    QVERIFY(s.dialogs.shown.isEmpty());
    const QString dir = s.coll + QStringLiteral("Stochastik/_001");
    QCOMPARE(readBytes(dir + QStringLiteral("/Aufgabe.diz")), QByteArray("Folgen\r\n"));
    QCOMPARE(readBytes(dir + QStringLiteral("/Aufgabe.dir")), QByteArray("Analysis\\_001\r\n"));
    // A link's directory holds just its two small files; no templates are copied into it.
    QCOMPARE(listing(dir), (QStringList{"Aufgabe.dir", "Aufgabe.diz"}));

    TreeNode *link = form.selectedNode();
    QVERIFY(link);
    QCOMPARE(link->parent(), nodeAt(form, "Stochastik"));
    QCOMPARE(link->label, QStringLiteral("Folgen"));
    // The node's path leads to the target, which is why the document view below shows the target's
    // PDF.
    QCOMPARE(link->path(), s.coll + QStringLiteral("Analysis/_001"));
    QVERIFY(treeView(form)->isExpanded(form.model()->indexOf(link)));
    QCOMPARE(documentView(form)->currentFile(), s.coll + QStringLiteral("Analysis/_001/Loesung.pdf"));

    // Its problem source is the target's file: editing it edits the target.
    TreeNode *source = link->firstChild();
    QCOMPARE(source->label, QStringLiteral("Aufgabe.tex"));
    QVERIFY(form.selectNode(source));
    // The file ends its line with "\r\n" but the editor shows "\n"; saving has to write the
    // Windows line end again, as the last check of this test confirms.
    QCOMPARE(sourceEditor(form)->toPlainText(), QStringLiteral("Folge\n"));
    editModeButtons(form)->button(1)->click();
    // The cursor is set explicitly, so the typed text lands before "Folge" wherever it stood.
    sourceEditor(form)->moveCursor(QTextCursor::Start);
    QTest::keyClicks(sourceEditor(form), QStringLiteral("neu "));
    // One button both remakes PDFs and saves; its caption shows that the change has switched it to
    // saving.
    QCOMPARE(remakeOrSaveButton(form)->text(), QStringLiteral("Datei speichern"));
    remakeOrSaveButton(form)->click();
    QCOMPARE(readBytes(s.coll + QStringLiteral("Analysis/_001/Aufgabe.tex")), QByteArray("neu Folge\r\n"));
}

void TestAuthoring::linkAfterCreationAndReload()
{
    // The chooser's copy is older than the main tree: a new task sorts in before the
    // chosen one, and a reload frees every node. The link still names the task that
    // was double-clicked.
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.selectNode(nodeAt(form, "Analysis")));
    answerNewEntry(form, QStringLiteral("Ableitungen"), &NewEntryDialog::taskButton);
    newEntryButton(form)->click();
    QVERIFY(nodeAt(form, "Analysis/_003"));

    QVERIFY(form.selectNode(nodeAt(form, "Stochastik")));
    // Reihen was the second task of Analysis when the copy was made and is the third now, after
    // Ableitungen and Folgen. A position carried over from the copy would name another node.
    makeLink(form, QStringLiteral("erster"), "Analysis/_002");
    QCOMPARE(readBytes(s.coll + QStringLiteral("Stochastik/_001/Aufgabe.dir")), QByteArray("Analysis\\_002\r\n"));
    QCOMPARE(form.selectedNode()->path(), s.coll + QStringLiteral("Analysis/_002"));

    reloadTreeButton(form)->click();
    // The reload replaced the nodes, so the selection is gone and no pointer from before it may be
    // used.
    QCOMPARE(form.selectedNode(), nullptr);
    QVERIFY(form.selectNode(nodeAt(form, "Algebra")));
    // Analysis/_003 did not exist when the window started; the double-click finds it only if the
    // chooser's copy has been brought up to date.
    makeLink(form, QStringLiteral("zweiter"), "Analysis/_003");
    QCOMPARE(readBytes(s.coll + QStringLiteral("Algebra/_002/Aufgabe.dir")), QByteArray("Analysis\\_003\r\n"));
    QCOMPARE(form.selectedNode()->label, QStringLiteral("zweiter"));
    QCOMPARE(form.selectedNode()->path(), s.coll + QStringLiteral("Analysis/_003"));
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestAuthoring::noTaskChosen_data()
{
    QTest::addColumn<QString>("target"); // empty: the chooser is closed
    QTest::newRow("closed") << "";
    // A double-click on a topic does close the chooser with a node, but a link needs a task, so it
    // counts as no choice.
    QTest::newRow("a topic") << "Analysis";
}

void TestAuthoring::noTaskChosen()
{
    QFETCH(QString, target);
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    QVERIFY(form.selectNode(nodeAt(form, "Stochastik")));
    const QStringList before = listing(s.fx.root());
    answerNewEntry(form, QStringLiteral("x"), &NewEntryDialog::linkButton);
    // Either way the chooser's answer is queued next to the creation dialog's, before the click
    // that opens them in turn.
    if (target.isEmpty())
        whenShown(linkChooser(form), [&] { linkChooser(form)->close(); });
    else
        doubleClickInChooser(linkChooser(form), s.coll + target);
    newEntryButton(form)->click();
    QCOMPARE(s.dialogs.messages(), QStringList{"Sie haben keine Aufgabe ausgewählt!"});
    // Nothing may be left on disk, not even an empty directory for the link that was given up.
    QCOMPARE(listing(s.fx.root()), before);
    QCOMPARE(form.selectedNode(), nodeAt(form, "Stochastik"));
}

// Provides main() with an application object for the widgets. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestAuthoring)
#include "tst_authoring.moc"
