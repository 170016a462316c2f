// The windows of the version features, offscreen, on real repositories: the dialog of
// "Version sichern…", the history window, the conflict window, the menu and the change
// marks of the main window.
#include "settings/pcsettings.h"
#include "ui/mainmenu.h"
#include "ui/pdfviewer.h"
#include "ui/treemodel.h"
#include "ui/vcscommitdialog.h"
#include "ui/vcsconflictwindow.h"
#include "ui/vcshistorywindow.h"
#include "ui/vcsmenu.h"
#include "util/ansicodec.h"
#include "util/texts.h"
#include "vcs/changemarks.h"
#include "vcs/vcsrepository.h"
#include "vcs/vcssync.h"
#include "windowsetup.h"
#include "windowtools.h"

#include <QApplication>
#include <QListWidget>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Literals in this file are read as UTF-8, so umlauts in labels and expected texts survive; file
// contents, by contrast, are given as raw ANSI bytes such as \xe4.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Replaces whatever the file held before. QVERIFY returns from this helper alone: if opening
// fails, the test is marked failed but the caller carries on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    // Opening for writing creates the file but not its folders, so a new task's folder has to be
    // made first.
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Subjects of the commits in dir, newest first as git log prints them. Dropping empty parts
// removes the one after the last newline, so size() counts commits. Works on the bare server too.
QStringList subjects(const QString &dir)
{
    return QString::fromUtf8(GitRunner(dir).run({S("log"), S("--format=%s")}).out).split(u'\n', Qt::SkipEmptyParts);
}

// Creates or overwrites a task of three files. The label is encoded here, while problem must
// already be ANSI bytes. The PDF is just a header followed by the problem text, so its bytes tell
// which version it came from.
void writeTask(const QString &dir, const QString &label, const QByteArray &problem)
{
    writeFile(dir + S("/Aufgabe.diz"), EncodeAnsi(label) + "\r\n");
    writeFile(dir + S("/Aufgabe.tex"), problem);
    writeFile(dir + S("/Aufgabe.pdf"), "%PDF-1.4 " + problem);
}

// Answers the next modal dialog once it is open (exec() blocks the test meanwhile).
void whenModalOpens(std::function<void(QWidget *)> answer)
{
    // The timer has no parent and outlives this call; it frees itself once a dialog has been
    // answered. Its ticks are delivered by the event loop that exec() runs.
    auto *poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, answer] {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            // Retired before the answer runs, so that events handled while it types and clicks
            // can't answer the same dialog a second time. The deletion is deferred because this
            // code is still running inside the timer's own signal.
            poll->deleteLater();
            poll->stop();
            answer(modal);
        }
    });
    poll->start(20);
}

} // namespace

// Runs the windows against real git repositories in temporary folders. init() gives each test a
// new folder and new fake dialogs, so no repository or queued answer carries over, while m_home
// stays for the whole run as git's home. Tests with colleagues begin with twoTeachers(); those
// using the main window also take a WindowSetup, whose own dialogs and collection are separate
// from m_dialogs and the folders of Anna and Bert.
class TestVcsWindows : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void commitDialogAsksAuthorOnce_data();
    void commitDialogAsksAuthorOnce();
    void historyWindowShowsAndRestores();
    void conflictWindowSettlesEachTask();
    void conflictWindowCancels();
    void menuAndChangeMarks();
    void syncShowsColleaguesTasksKeepingTheView();
    void syncAsksAMissingAuthor_data();
    void syncAsksAMissingAuthor();
    void cloneOpensTheCollection_data();
    void cloneOpensTheCollection();
    void hiddenWithoutGit();

private:
    // Anna's collection published to a server; Bert's clone.
    void twoTeachers();
    // No slash at the end, so callers append "/Analysis/…"; the collection path of WindowSetup
    // ends with one and is joined without.
    QString anna() const { return m_dir->path() + S("/anna"); }
    QString bert() const { return m_dir->path() + S("/bert"); }

    // Stands in for the user's home directory, so the tests neither read nor change the git
    // settings of whoever runs them.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    FakeDialogs m_dialogs;
};

void TestVcsWindows::initTestCase()
{
    QVERIFY(m_home.isValid());
    // A skip in initTestCase() skips the whole class, so the tests below can rely on git being
    // there.
    if (!GitRunner::Available())
        QSKIP("git is not installed");
    // Git looks for user settings below both HOME and XDG_CONFIG_HOME, and for system-wide ones
    // unless told not to. All three are closed off, or a name configured on the machine would keep
    // the program from asking for an author.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + S("/.config")));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
}

void TestVcsWindows::init()
{
    // Replacing the pointer deletes the previous test's folder with all its repositories.
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    // Drops recorded messages and unused answers of the test before.
    m_dialogs = FakeDialogs();
}

void TestVcsWindows::twoTeachers()
{
    const QString server = m_dir->path() + S("/server.git");
    QDir().mkpath(server);
    // The branch is named explicitly because git's default for new repositories depends on its
    // settings.
    QVERIFY(GitRunner(server).run({S("init"), S("-q"), S("--bare"), S("-b"), S("main")}).ok());
    // The literal is split after \xe4 because a hex escape takes in all hex digits that follow,
    // and the c of "che" is one.
    writeTask(anna() + S("/Analysis/_001"), S("Fläche unter der Parabel"), "Fl\xe4" "che.\r\n");
    writeTask(anna() + S("/Analysis/_002"), S("Ableitung"), "Leite ab.\r\n");
    // Both tasks exist before setUp(), so they are in Anna's first version. Order matters from
    // here: she has to publish before Bert can clone anything.
    VcsRepository a(anna(), m_dialogs);
    QVERIFY(a.setUp({S("Anna Alt"), S("anna@schule.example")}));
    QVERIFY(a.connectToServer(server));
    QVERIFY(VcsRepository::Clone(server, bert(), m_dialogs));
    // A clone brings files and history but no author, so Bert gets his own; the versions and
    // merges his syncs create need one.
    QVERIFY(VcsRepository(bert(), m_dialogs).setIdentity({S("Bert Berg"), S("bert@schule.example")}));
}

void TestVcsWindows::commitDialogAsksAuthorOnce_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("asked");
    QTest::newRow("author known") << "Anna Alt" << false;
    QTest::newRow("author unknown") << "" << true;
}

void TestVcsWindows::commitDialogAsksAuthorOnce()
{
    QFETCH(QString, name);
    QFETCH(bool, asked);
    // An empty name comes with an empty e-mail, which is how an author git doesn't know reaches
    // the dialog.
    VcsCommitDialog dialog({S("Fläche unter der Parabel"), S("Ableitung")}, {name, name.isEmpty() ? QString() : S("a@b")},
                           QString());
    // Shown first because isVisible() is false for fields of a window that isn't on screen, which
    // would make the check on the name field meaningless.
    dialog.show();
    auto *list = dialog.findChild<QListWidget *>(S("changedList"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), S("Fläche unter der Parabel"));
    auto *save = dialog.findChild<QPushButton *>(S("saveButton"));
    auto *name_ = dialog.findChild<QLineEdit *>(S("nameEdit"));
    QCOMPARE(name_->isVisible(), asked);
    QVERIFY(!save->isEnabled()); // no description yet
    QTest::keyClicks(dialog.findChild<QLineEdit *>(S("messageEdit")), S("Tippfehler"));
    // A description is enough when the author is known; otherwise the button stays off until name
    // and e-mail are filled in as well.
    QCOMPARE(save->isEnabled(), !asked);
    if (asked) {
        QTest::keyClicks(name_, S("Ina Berg"));
        QTest::keyClicks(dialog.findChild<QLineEdit *>(S("emailEdit")), S("ina@schule.example"));
        QVERIFY(save->isEnabled());
        QCOMPARE(dialog.identity().name, S("Ina Berg"));
    }
    QCOMPARE(dialog.message(), S("Tippfehler"));
}

void TestVcsWindows::historyWindowShowsAndRestores()
{
    twoTeachers();
    VcsRepository a(anna(), m_dialogs);
    writeFile(anna() + S("/Analysis/_001/Aufgabe.tex"), "Fl\xe4" "che unter der Normalparabel.\r\n");
    // Built again: a real PDF this time.
    const QByteArray built = readAll(S(ZETTORA_EXAMPLES "/Aufgabe.pdf"));
    writeFile(anna() + S("/Analysis/_001/Aufgabe.pdf"), built);
    // Second version; the first came from setUp() in twoTeachers(). Hence two rows below, newest
    // on top.
    QVERIFY(a.saveVersion(S("Normalparabel")));
    VcsHistoryWindow window(anna(), m_dialogs);
    window.showHistory(S("Analysis/_001"), true, S("Fläche unter der Parabel"));
    window.show();
    auto *list = window.findChild<QTreeWidget *>(S("versionList"));
    QCOMPARE(list->topLevelItemCount(), 2);
    QCOMPARE(list->topLevelItem(0)->text(1), S("Anna Alt"));
    QCOMPARE(list->topLevelItem(0)->text(2), S("Normalparabel"));
    // The files hold ANSI bytes, yet the diff has to show proper umlauts, so it must have been
    // decoded.
    QVERIFY(window.diffText().contains(S("\n-Fläche.\n+Fläche unter der Normalparabel.")));
    // Added and removed lines stand out.
    QCOMPARE(window.findChild<QPlainTextEdit *>(S("diffView"))->extraSelections().size(), 3);
    auto *restore = window.findChild<QPushButton *>(S("restoreButton"));
    QVERIFY(!restore->isEnabled()); // the newest is what is there

    // Row 1 is the older version, the one from setUp().
    window.selectVersion(1);
    const QString pdf = window.showVersionPdf();
    // An old PDF is written somewhere outside the collection, so looking at it leaves the task's
    // current PDF alone.
    QVERIFY(!pdf.startsWith(anna()));
    // The stub writeTask() made: its header plus the first problem text. The newest version must
    // give the real PDF instead, which shows that the copy follows the selected row.
    QCOMPARE(readAll(pdf), QByteArray("%PDF-1.4 Fl\xe4" "che.\r\n"));
    window.selectVersion(0);
    const QString newest = window.showVersionPdf();
    QCOMPARE(readAll(newest), built);
    // The viewer's button hands the version's copy to the desktop, never the task's PDF.
    const QString opened = m_dir->path() + S("/opened.txt");
    const QString opener = m_dir->path() + S("/opener");
    writeFile(opener, "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + opened.toUtf8() + "'\n");
    QFile::setPermissions(opener, QFile::permissions(opener) | QFileDevice::ExeOwner);
    window.setDesktopOpener(opener);
    auto *viewer = window.findChild<PdfViewer *>(S("versionPdf"));
    QTest::mouseClick(viewer->openExternallyButton, Qt::LeftButton);
    // The script runs as a separate process, so its output is waited for.
    QTRY_COMPARE(readAll(opened), newest.toUtf8() + '\n');
    // No program to open it: said so.
    window.setDesktopOpener(m_dir->path() + S("/fehlt"));
    QTest::mouseClick(viewer->openExternallyButton, Qt::LeftButton);
    QCOMPARE(m_dialogs.messages().size(), 1);
    // The message was expected; cleared so that it doesn't mix with what restoring may show.
    m_dialogs.shown.clear();
    // Back to the older version, since restoring is disabled on the newest.
    window.selectVersion(1);

    QSignalSpy restored(&window, &VcsHistoryWindow::restored);
    // Queued before the click, because the confirmation is asked while the click is being handled.
    m_dialogs.confirmAnswers = {true};
    QTest::mouseClick(restore, Qt::LeftButton);
    QCOMPARE(restored.size(), 1);
    QCOMPARE(readAll(anna() + S("/Analysis/_001/Aufgabe.tex")), QByteArray("Fl\xe4" "che.\r\n"));
    // Restoring adds a version on top instead of cutting history back: two become three, in the
    // list and in git itself.
    QCOMPARE(list->topLevelItemCount(), 3);
    QCOMPARE(subjects(anna()).size(), 3);
}

void TestVcsWindows::conflictWindowSettlesEachTask()
{
    twoTeachers();
    VcsRepository a(anna(), m_dialogs);
    VcsSync syncA(a);
    writeFile(anna() + S("/Analysis/_001/Aufgabe.tex"), "Anna 1.\r\n");
    writeFile(anna() + S("/Analysis/_002/Aufgabe.tex"), "Anna 2.\r\n");
    // The sync turns Anna's edits into a version itself, with no saveVersion() before it. She goes
    // first, so Bert is the one who meets the conflict.
    QCOMPARE(syncA.run(), VcsSync::Outcome::Done);
    VcsRepository b(bert(), m_dialogs);
    VcsSync syncB(b);
    writeFile(bert() + S("/Analysis/_001/Aufgabe.tex"), "Bert 1.\r\n");
    writeFile(bert() + S("/Analysis/_002/Aufgabe.tex"), "Bert 2.\r\n");
    // Bert changed the same line in both tasks, so git can merge neither. The merge stays open in
    // syncB, and the window below works on it.
    QCOMPARE(syncB.run(), VcsSync::Outcome::Conflicts);

    VcsConflictWindow window(syncB, m_dialogs);
    window.show();
    auto *list = window.findChild<QListWidget *>(S("conflictList"));
    QCOMPARE(list->count(), 2);
    QCOMPARE(list->item(0)->text(), Texts::ConflictRow(S("Fläche unter der Parabel"), Texts::SettleOpen));
    QCOMPARE(list->item(1)->text(), Texts::ConflictRow(S("Ableitung"), Texts::SettleOpen));
    auto *theirs = window.findChild<QPushButton *>(S("theirsButton"));
    QCOMPARE(theirs->text(), Texts::KeepTheirs(S("Anna Alt")));
    auto *finish = window.findChild<QPushButton *>(S("finishButton"));
    QVERIFY(!finish->isEnabled());

    QTest::mouseClick(theirs, Qt::LeftButton);
    QCOMPARE(list->item(0)->text(), Texts::ConflictRow(S("Fläche unter der Parabel"), Texts::KeepTheirs(S("Anna Alt"))));
    // Settling a task moves on to the next open one, so the next button click applies to the
    // second task.
    QCOMPARE(list->currentRow(), 1);
    QVERIFY(!finish->isEnabled());
    QSignalSpy edit(&window, &VcsConflictWindow::editRequested);
    // Keeping both texts leaves them for the teacher to tidy up, so the window asks for the file
    // to be opened, by its path relative to the collection.
    QTest::mouseClick(window.findChild<QPushButton *>(S("bothButton")), Qt::LeftButton);
    QCOMPARE(edit.size(), 1);
    QCOMPARE(edit.at(0).at(0).toStringList(), QStringList{S("Analysis/_002/Aufgabe.tex")});
    QCOMPARE(m_dialogs.messages(), QStringList{Texts::BothInEditor});
    QVERIFY(!window.findChild<QPushButton *>(S("mineButton"))->isEnabled());
    // Finishing is possible once no row is open: after the first choice it was still off, after
    // the second it is on.
    QVERIFY(finish->isEnabled());
    QTest::mouseClick(finish, Qt::LeftButton);
    QCOMPARE(window.outcome(), VcsSync::Outcome::Done);
    QCOMPARE(readAll(bert() + S("/Analysis/_001/Aufgabe.tex")), QByteArray("Anna 1.\r\n"));
    // With both kept, Bert's own text comes first, then a line naming Anna, in the file's ANSI
    // encoding.
    QVERIFY(readAll(bert() + S("/Analysis/_002/Aufgabe.tex")).contains("Bert 2.\r\n" + EncodeAnsi(Texts::BothTheirs(S("Anna Alt")))));
    // The server has the merge commit, so finishing also publishes and doesn't just end the merge
    // locally.
    QVERIFY(subjects(m_dir->path() + S("/server.git")).contains(Texts::MergeMessage));
}

void TestVcsWindows::conflictWindowCancels()
{
    twoTeachers();
    VcsRepository a(anna(), m_dialogs);
    VcsSync syncA(a);
    writeFile(anna() + S("/Analysis/_001/Aufgabe.tex"), "Anna.\r\n");
    QCOMPARE(syncA.run(), VcsSync::Outcome::Done);
    VcsRepository b(bert(), m_dialogs);
    VcsSync syncB(b);
    writeFile(bert() + S("/Analysis/_001/Aufgabe.tex"), "Bert.\r\n");
    QCOMPARE(syncB.run(), VcsSync::Outcome::Conflicts);
    VcsConflictWindow window(syncB, m_dialogs);
    window.show();
    // The single conflict is settled before canceling, to show that a choice already made doesn't
    // keep the merge alive.
    QTest::mouseClick(window.findChild<QPushButton *>(S("mineButton")), Qt::LeftButton);
    QTest::mouseClick(window.findChild<QPushButton *>(S("cancelButton")), Qt::LeftButton);
    QCOMPARE(window.outcome(), VcsSync::Outcome::Canceled);
    QVERIFY(!syncB.mergeInProgress());
    QCOMPARE(readAll(bert() + S("/Analysis/_001/Aufgabe.tex")), QByteArray("Bert.\r\n"));
    // Bert's text is still there and nothing is pending: the sync had saved it as a version before
    // merging, and canceling goes back to that version.
    QVERIFY(b.changes().isEmpty());
}

void TestVcsWindows::menuAndChangeMarks()
{
    WindowSetup s;
    writeTask(s.coll + S("Analysis/_001"), S("Fläche unter der Parabel"), "Fl\xe4" "che.\r\n");
    QVERIFY(VcsRepository(s.coll, s.dialogs).setUp({S("Anna Alt"), S("anna@schule.example")}));
    // Edited after the first version and before the window exists, so the marks have to be found
    // at startup.
    writeFile(s.coll + S("Analysis/_001/Aufgabe.tex"), "Neu.\r\n");
    MainWindow form(s.env(), s.dialogs);
    form.show();
    // The tree is filled while the event loop runs; nodes can't be looked up before that.
    QTRY_VERIFY(form.isTreeLoaded());
    auto *versions = form.findChild<QMenu *>(S("versionsMenu"));
    QVERIFY(versions);
    QCOMPARE(versions->title(), Texts::VersionsMenu);
    QStringList entries;
    for (QAction *a : versions->actions())
        if (!a->isSeparator())
            entries.append(a->text());
    QCOMPARE(entries, (QStringList{Texts::VersionsSetUp, Texts::VersionsConnect, Texts::VersionsClone,
                                   Texts::VersionsSave, Texts::VersionsHistory, Texts::VersionsSync}));
    auto *menu = form.findChild<VcsMenu *>(S("versionMenu"));
    // Marks also arrive after a delay. Tasks are keyed by their path relative to the collection,
    // without a slash at the end.
    QTRY_VERIFY(menu->marks().marks().tasks.contains(S("Analysis/_001")));
    TreeModel *model = form.model();
    TreeNode *topic = nodeAt(form, S("Analysis"));
    TreeNode *task = nodeAt(form, S("Analysis/_001"));
    QVERIFY(topic && task);
    // Compared at the end only, because the tooltip may begin with other text of the node.
    QVERIFY(model->data(model->indexOf(task), Qt::ToolTipRole).toString().endsWith(
        Texts::TaskChangedTip({Texts::ChangeModified})));
    // The topic itself has no change; it is marked because a task below it has one.
    QVERIFY(model->data(model->indexOf(topic), Qt::ToolTipRole).toString().endsWith(Texts::TopicChangedTip));
    QVERIFY(model->data(model->indexOf(task), Qt::ForegroundRole).isValid());
    // Saved: the marks go.
    QVERIFY(VcsRepository(s.coll, s.dialogs).saveVersion(S("neu")));
    // The version was saved through a separate repository object, so the menu is told to look
    // again.
    menu->refreshMarks();
    QTRY_VERIFY(menu->marks().marks().isEmpty());
    // An invalid colour means the view falls back to its normal text colour.
    QVERIFY(!model->data(model->indexOf(task), Qt::ForegroundRole).isValid());
    // The history of the task from the menu.
    QVERIFY(form.selectNode(task));
    menu->showHistory();
    QVERIFY(menu->historyWindow());
    // The one from setUp() and "neu".
    QCOMPARE(menu->historyWindow()->versions().size(), 2);
    QVERIFY(s.dialogs.shown.isEmpty());
}

void TestVcsWindows::syncShowsColleaguesTasksKeepingTheView()
{
    twoTeachers();
    // Bert works in the window on his clone.
    WindowSetup s;
    // git refuses to clone into a folder that isn't empty, so the prepared collection is removed
    // first.
    QDir(s.coll).removeRecursively();
    QVERIFY(VcsRepository::Clone(m_dir->path() + S("/server.git"), s.coll, s.dialogs));
    QVERIFY(VcsRepository(s.coll, s.dialogs).setIdentity({S("Bert Berg"), S("bert@schule.example")}));
    MainWindow form(s.env(), s.dialogs);
    form.show();
    QTRY_VERIFY(form.isTreeLoaded());
    auto *menu = form.findChild<VcsMenu *>(S("versionMenu"));
    QTreeView *view = form.treePanel().treeView();
    // The view to be kept: an open topic and a selected task that Anna doesn't touch.
    view->expand(form.model()->indexOf(nodeAt(form, S("Analysis"))));
    QVERIFY(form.selectNode(nodeAt(form, S("Analysis/_002"))));

    // Anna adds a task and moves one.
    writeTask(anna() + S("/Analysis/_003"), S("Kurvendiskussion"), "Diskutiere.\r\n");
    // rename() doesn't create the target's parent folder.
    QDir().mkpath(anna() + S("/Integral"));
    QVERIFY(QDir().rename(anna() + S("/Analysis/_001"), anna() + S("/Integral/_001")));
    VcsRepository a(anna(), m_dialogs);
    VcsSync syncA(a);
    QCOMPARE(syncA.run(), VcsSync::Outcome::Done);

    menu->sync();
    QCOMPARE(s.dialogs.messages(), QStringList{Texts::SyncDone});
    // The tree is read again after the sync, so the new task may take a moment to appear.
    QTRY_VERIFY(nodeAt(form, S("Analysis/_003")));
    QVERIFY(nodeAt(form, S("Integral/_001")));
    QVERIFY(!nodeAt(form, S("Analysis/_001")));
    // Nodes are looked up afresh by path, since pointers from before the reload may no longer be
    // valid.
    QVERIFY(view->isExpanded(form.model()->indexOf(nodeAt(form, S("Analysis")))));
    QCOMPARE(form.selectedNode(), nodeAt(form, S("Analysis/_002")));
}

void TestVcsWindows::syncAsksAMissingAuthor_data()
{
    QTest::addColumn<bool>("given");
    QTest::newRow("name and e-mail given") << true;
    QTest::newRow("canceled") << false;
}

void TestVcsWindows::syncAsksAMissingAuthor()
{
    QFETCH(bool, given);
    twoTeachers();
    // A teacher whose git knows no name: a clone made outside the program.
    WindowSetup s;
    QDir(s.coll).removeRecursively();
    const QString server = m_dir->path() + S("/server.git");
    QVERIFY(VcsRepository::Clone(server, s.coll, s.dialogs));
    // A local change makes the sync create a version, and that is what needs an author.
    writeFile(s.coll + S("Analysis/_002/Aufgabe.tex"), "Leite zweimal ab.\r\n");
    MainWindow form(s.env(), s.dialogs);
    form.show();
    QTRY_VERIFY(form.isTreeLoaded());
    // Taken before the sync, to prove that canceling sends nothing to the server.
    const qsizetype versionsBefore = subjects(server).size();

    bool asked = false;
    // Set up before sync(), which doesn't return while the dialog is open. The captured locals
    // therefore outlive the answer.
    whenModalOpens([&](QWidget *modal) {
        auto *dialog = qobject_cast<VcsCommitDialog *>(modal);
        QVERIFY(dialog);
        asked = true;
        // The description is filled in already, so name and e-mail are all the teacher has to add.
        QCOMPARE(dialog->findChild<QLineEdit *>(S("messageEdit"))->text(), Texts::LocalChangesMessage);
        if (!given) {
            dialog->reject();
            return;
        }
        QTest::keyClicks(dialog->findChild<QLineEdit *>(S("nameEdit")), S("Cora Clemens"));
        QTest::keyClicks(dialog->findChild<QLineEdit *>(S("emailEdit")), S("cora@schule.example"));
        QTest::mouseClick(dialog->findChild<QPushButton *>(S("saveButton")), Qt::LeftButton);
    });
    form.findChild<VcsMenu *>(S("versionMenu"))->sync();

    QVERIFY(asked);
    const VcsRepository clone(s.coll, s.dialogs);
    if (!given) {
        QVERIFY(s.dialogs.shown.isEmpty());
        // Canceling the dialog cancels the whole sync: no message, nothing published, and the edit
        // still there as an unsaved change.
        QCOMPARE(subjects(server).size(), versionsBefore);
        QVERIFY(!clone.changes().isEmpty());
        return;
    }
    QCOMPARE(s.dialogs.messages(), QStringList{Texts::SyncDone});
    QCOMPARE(clone.identity().name, S("Cora Clemens"));
    QCOMPARE(subjects(server).first(), Texts::LocalChangesMessage);
    // Read from the server, so the typed author is checked in the published commit and not just in
    // the clone's settings.
    QCOMPARE(GitRunner(server).run({S("log"), S("-1"), S("--format=%an <%ae>")}).out.trimmed(),
             QByteArray("Cora Clemens <cora@schule.example>"));
    // Kept in the repository, not in the teacher's own settings.
    QVERIFY(!QFileInfo::exists(m_home.path() + S("/.gitconfig")));
}

void TestVcsWindows::cloneOpensTheCollection_data()
{
    // Two things decide the outcome: whether text is unsaved and which button answers the
    // question, counted from 0. With nothing unsaved no question comes, so -1 is never queued.
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("answer"); // to the question about unsaved text: Speichern, Verwerfen, Abbrechen
    QTest::addColumn<bool>("opened");
    QTest::newRow("nothing unsaved") << false << -1 << true;
    QTest::newRow("unsaved text saved") << true << 0 << true;
    QTest::newRow("unsaved text discarded") << true << 1 << true;
    QTest::newRow("unsaved text kept") << true << 2 << false;
}

void TestVcsWindows::cloneOpensTheCollection()
{
    QFETCH(bool, edited);
    QFETCH(int, answer);
    QFETCH(bool, opened);
    twoTeachers();
    WindowSetup s;
    // The own collection has a topic the server lacks, so the tree shows which of the two is open.
    writeTask(s.coll + S("Stochastik/_001"), S("Würfel"), "W\xfc" "rfle.\r\n");
    QVERIFY(VcsRepository(s.coll, s.dialogs).setUp({S("Bert Berg"), S("bert@schule.example")}));
    MainWindow form(s.env(), s.dialogs);
    form.show();
    QTRY_VERIFY(form.isTreeLoaded());
    auto *menu = form.findChild<VcsMenu *>(S("versionMenu"));
    QVERIFY(form.selectNode(nodeAt(form, S("Stochastik/_001"))));
    // Opened on the old collection on purpose: its history must not stay on screen after the
    // switch.
    menu->showHistory();
    QVERIFY(menu->historyWindow());
    const QString own = s.coll + S("Stochastik/_001/Aufgabe.tex");
    if (edited) {
        QVERIFY(form.selectNode(nodeAt(form, S("Stochastik/_001/Aufgabe.tex"))));
        editModeButtons(form)->button(1)->click();
        QTest::keyClicks(sourceEditor(form), S("Zwei "));
        s.dialogs.chooseAnswers = {answer};
    }
    const QString folder = m_dir->path() + S("/Fachschaft");
    s.dialogs.folderAnswers = {folder};

    // Returns whether the clone was opened, so it is false when the teacher cancels at the unsaved
    // text.
    QCOMPARE(menu->cloneAndOpen(m_dir->path() + S("/server.git")), opened);

    const QString ini = s.program + S("Zettora.ini");
    if (!opened) {
        QVERIFY(!QFileInfo::exists(folder));
        QCOMPARE(form.values().RootDir, s.coll);
        QVERIFY(form.sourcePane().isModified());
        QCOMPARE(ReadPcRoot(ini, S("PC")), s.coll);
        // The question about unsaved text comes before the choice of folder, so canceling there
        // leaves no folder, no clone and no changed setting.
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::ChooseFolder).size(), 0);
        return;
    }
    // The typed text reaches the old file only with answer 0; after discarding, or with nothing
    // typed, it must be missing.
    QCOMPARE(readAll(own).contains("Zwei "), answer == 0);
    QCOMPARE(s.dialogs.messages(), QStringList{Texts::CloneDone(folder)});
    QTRY_VERIFY(form.isTreeLoaded());
    // The chosen folder has no slash at the end; the stored root gets one, in the window's values
    // as in the ini file.
    QCOMPARE(form.values().RootDir, folder + u'/');
    QVERIFY(nodeAt(form, S("Analysis/_001")));
    QVERIFY(!nodeIn(form.tree(), own));
    QCOMPARE(form.windowTitle(), Texts::MainCaption);
    QVERIFY(!form.sourcePane().isModified());
    QTRY_VERIFY(!menu->historyWindow());
    // The next start opens it too.
    QCOMPARE(ReadPcRoot(ini, S("PC")), folder + u'/');
    // The versions menu works on the clone: its server is there to sync with.
    auto *versions = form.findChild<QMenu *>(S("versionsMenu"));
    // Entries are enabled or disabled when the menu is about to open, so that signal is sent by
    // hand before looking.
    emit versions->aboutToShow();
    QVERIFY(form.findChild<QAction *>(S("syncEntry"))->isEnabled());
    QVERIFY(form.selectNode(nodeAt(form, S("Analysis/_001"))));
    menu->showHistory();
    // The clone contains the single version Anna published, under her name.
    QCOMPARE(menu->historyWindow()->versions().size(), 1);
    QCOMPARE(menu->historyWindow()->versions().first().author, S("Anna Alt"));
}

void TestVcsWindows::hiddenWithoutGit()
{
    WindowSetup s;
    writeTask(s.coll + S("Analysis/_001"), S("Fläche unter der Parabel"), "Fl\xe4" "che.\r\n");
    const QByteArray path = qgetenv("PATH");
    // With PATH pointing at this test's empty folder, git can't be found while the window is
    // built. The old value is put back right after, before any check can fail and leave the
    // process without it.
    qputenv("PATH", QFile::encodeName(m_dir->path()));
    MainWindow form(s.env(), s.dialogs);
    qputenv("PATH", path);
    QVERIFY(!form.findChild<QMenu *>(S("versionsMenu")));
    // Besides the missing menu, the object behind it isn't created either.
    QVERIFY(!form.findChild<VcsMenu *>());
    QStringList titles;
    for (QAction *menu : form.findChild<QMenuBar *>(S("menuBar"))->actions())
        titles << menu->text();
    QVERIFY(!titles.contains(Texts::VersionsMenu));
}

QTEST_MAIN(TestVcsWindows)
#include "tst_vcswindows.moc"
