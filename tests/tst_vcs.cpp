// Versions through the real git program: one bare repository in a temporary folder is
// the "server", and each teacher is a clone driven through the core.
#include "collection/layout.h"
#include "fakedialogs.h"
#include "testtools.h"
#include "util/ansicodec.h"
#include "util/texts.h"
#include "vcs/changemarks.h"
#include "vcs/gitrunner.h"
#include "vcs/vcsrepository.h"
#include "vcs/vcssync.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Needed for the choice columns of the data tables, which keep their cells in a QVariant.
Q_DECLARE_METATYPE(VcsSync::Choice)

namespace {

// Turns UTF-8 literals into QStrings. Text with Windows-1252 escapes such as \xe4 must not pass
// through here, since a lone byte of that kind is not valid UTF-8; it is written as raw bytes
// instead.
QString S(const char *s)
{
    return QString::fromUtf8(s);
}

// Creates missing parent folders and replaces an existing file. The file is not opened in text
// mode, so CR LF and single bytes reach the disk as given. A failing QVERIFY marks the test as
// failed but leaves only this helper; the calling test runs on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// The task's problem as teachers on Windows write it: Windows-1252, CR LF.
const QByteArray ParabelProblem = "Berechne die Fl\xe4" "che unter der Parabel.\r\n\\[ y = x^2 \\]\r\n";

// A small collection: two topics, three tasks, a PDF, a scratch file, the batch script.
void writeCollection(const QString &root)
{
    writeFile(root + S("/UebAufg.tex"), "\\documentclass{article}\r\n\\begin{document}\\input{Aufgabe}\\end{document}\r\n");
    // The label of the task. Conflicts and change lists are later checked against this text rather
    // than the folder name.
    writeFile(root + S("/Analysis/_001/Aufgabe.diz"), EncodeAnsi(S("Fläche unter der Parabel")) + "\r\n");
    writeFile(root + S("/Analysis/_001/Aufgabe.tex"), ParabelProblem);
    writeFile(root + S("/Analysis/_001/Loesung.tex"), "$A = \\frac13$\r\n");
    writeFile(root + S("/Analysis/_001/Aufgabe.pdf"), "%PDF-1.4 original\n");
    // A scratch file inside a task: it must never get into a version, and the clones are checked
    // for its absence.
    writeFile(root + S("/Analysis/_001/Aufgabe.aux"), "\\relax\n");
    writeFile(root + S("/mkpdf.sh"), "#!/bin/sh\n/home/anna/texlive/bin/latex UebAufg.tex\n");
    writeFile(root + S("/Analysis/_002/Aufgabe.diz"), "Ableitung\r\n");
    writeFile(root + S("/Analysis/_002/Aufgabe.tex"), "Leite ab.\r\n");
    // The literal is split after \xfc because the next letter, c, is a hex digit and would be read
    // as part of the escape.
    writeFile(root + S("/Stochastik/Urnen/_001/Aufgabe.diz"), "Ziehen ohne Zur\xfc" "cklegen\r\n");
    writeFile(root + S("/Stochastik/Urnen/_001/Aufgabe.tex"), "Eine Urne.\r\n");
}

// Asks git directly, past the classes under test, so what they report can be checked
// independently. The exit code is not looked at: a command that fails without output gives an
// empty list, which then fails the comparison in the calling test.
QStringList gitLines(const QString &dir, const QStringList &args)
{
    const GitResult r = GitRunner(dir).run(args);
    return QString::fromUtf8(r.out).split(u'\n', Qt::SkipEmptyParts);
}

// The subjects of every version reachable from HEAD.
QStringList subjects(const QString &dir)
{
    // Newest first, as git log prints them. In the bare server repository HEAD names its branch,
    // so the same call shows what has been pushed.
    return gitLines(dir, {S("log"), S("--format=%s")});
}

// One teacher: a folder, the core objects on it, the recording dialogs.
struct Teacher {
    explicit Teacher(const QString &dir)
        : root(dir)
        , repo(dir, dialogs)
        , sync(repo)
    {
    }
    QString file(const QString &rel) const { return root + u'/' + rel; }
    // The order of these members matters: they are built from top to bottom, repo is given dialogs
    // and sync is given repo. Moving dialogs below repo would hand over an object that does not
    // exist yet.
    QString root;
    FakeDialogs dialogs;
    VcsRepository repo;
    VcsSync sync;
};

} // namespace

// Each test starts in an empty folder from init. Most of the later ones call twoTeachers for a
// published collection with two clones, and the conflict tests go on from there with
// conflictOnProblem. Both helpers check with QVERIFY, which on failure leaves only the helper, so
// the first message in the log is the one that counts.
class TestVcs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void taskDirOfPath_data();
    void taskDirOfPath();
    void statusParsed_data();
    void statusParsed();
    void failuresNamed_data();
    void failuresNamed();
    void awkwardNamesReachGitUnchanged();

    void setUpKeepsFilesExact();
    void setUpAsksForAuthor();
    void sampleRoundTripsByteForByte();
    void changeMarksInBackground();
    void saveVersionErrors();
    void lockedIndexTold();
    void unreachableServerTold();
    void historyFollowsRenameAndRestores();
    void diffDecodedAsTheEditorReads_data();
    void diffDecodedAsTheEditorReads();

    void editsInDifferentTasksMerge();
    void renameMeetsEdit();
    void sameSourceSettled_data();
    void sameSourceSettled();
    void deleteAgainstEdit_data();
    void deleteAgainstEdit();
    void labelInConflict();
    void preambleChangeIsAChange();
    void abortReturnsToBefore();
    void nothingPushedWhileUnsettled();
    void unsavedTextRefusesSync();
    void refusedPushRetried();

private:
    // A: the collection set up and published; B: a clone of the server.
    void twoTeachers();
    // Both change the same file and A syncs first; B's sync ends in conflicts.
    void conflictOnProblem(const QByteArray &mine, const QByteArray &theirs);

    // One home for the whole run, while m_dir is replaced before each test. The teachers are
    // declared after m_dir and so are destroyed before their folders are removed.
    QTemporaryDir m_home;
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_server;
    std::unique_ptr<Teacher> m_a;
    std::unique_ptr<Teacher> m_b;
};

void TestVcs::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Skipping in initTestCase skips the tests of the whole class.
    if (!GitRunner::Available())
        QSKIP("git is not installed");
    // The machine's and the user's git settings stay out of the tests.
    qputenv("HOME", QFile::encodeName(m_home.path()));
    // HOME alone is not enough: git also reads a user file below XDG_CONFIG_HOME. The system-wide
    // file is switched off by the next line.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path() + S("/.config")));
    qputenv("GIT_CONFIG_NOSYSTEM", "1");
    // These three would defeat the empty home: the first names another settings file, and the
    // other two would point each git command at one fixed repository instead of the folder it runs
    // in.
    qunsetenv("GIT_CONFIG_GLOBAL");
    qunsetenv("GIT_DIR");
    qunsetenv("GIT_WORK_TREE");
}

// Runs before each test and before each row of a table. The teachers go first, because assigning
// the new folder deletes the old one together with the repositories they work on.
void TestVcs::init()
{
    m_b.reset();
    m_a.reset();
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The common starting point: Anna's collection becomes the first version and is pushed to the bare
// repository, and Bert clones it from there. Afterwards both logs and the server hold that one
// version, which is the base the counts in later tests rely on.
void TestVcs::twoTeachers()
{
    m_server = m_dir->path() + S("/server.git");
    QDir().mkpath(m_server);
    // The branch is named here, so the result does not hang on git's default; refusedPushRetried
    // pushes to main by name.
    QVERIFY(GitRunner(m_server).run({S("init"), S("-q"), S("--bare"), S("-b"), S("main")}).ok());
    m_a = std::make_unique<Teacher>(m_dir->path() + S("/anna"));
    writeCollection(m_a->root);
    QVERIFY(m_a->repo.setUp({S("Anna Alt"), S("anna@schule.example")}));
    QVERIFY(m_a->repo.connectToServer(m_server));
    const QString bRoot = m_dir->path() + S("/bert");
    // The clone reports to Anna's dialogs, so the last check of this helper covers its messages
    // too.
    QVERIFY(VcsRepository::Clone(m_server, bRoot, m_a->dialogs));
    m_b = std::make_unique<Teacher>(bRoot);
    // The author is kept per repository and does not come along with a clone. With the empty home
    // Bert could otherwise save nothing.
    QVERIFY(m_b->repo.setIdentity({S("Bert Berg"), S("bert@schule.example")}));
    QCOMPARE(m_a->dialogs.shown.size(), 0);
}

// The task folder is the part of the path named with an underscore and digits, provided something
// lies below it. A/_001/bilder/x.png therefore gives A/_001, while A/_001 alone is a file and
// gives nothing.
void TestVcs::taskDirOfPath_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("taskDir");
    QTest::newRow("file in a task") << "A/_001/Aufgabe.tex" << "A/_001";
    QTest::newRow("deep") << "A/B/C/_012/bild.eps" << "A/B/C/_012";
    QTest::newRow("below a task's subfolder") << "A/_001/bilder/x.png" << "A/_001";
    QTest::newRow("task at the top") << "_001/Aufgabe.diz" << "_001";
    QTest::newRow("root file") << "UebAufg.tex" << "";
    QTest::newRow("topic file") << "A/notiz.txt" << "";
    QTest::newRow("file named like a task") << "A/_001" << "";
}

void TestVcs::taskDirOfPath()
{
    QFETCH(QString, path);
    QFETCH(QString, taskDir);
    QCOMPARE(TaskDirOfRelPath(path), taskDir);
}

void TestVcs::statusParsed_data()
{
    QTest::addColumn<QByteArray>("status");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QStringList>("tasks");
    QTest::addColumn<QList<unsigned>>("kinds");
    QTest::addColumn<QStringList>("topics");
    QTest::addColumn<QStringList>("others");
    // The fields between the two state letters and the path in git's porcelain v2 status:
    // submodule state, three file modes and two object names. The blank at the end belongs to it,
    // as the path follows directly.
    const QByteArray h = " N... 100644 100644 100644 0123 4567 ";
    // Records as git writes them with -z: each ended by a NUL.
    const auto records = [](const QList<QByteArray> &list) {
        // The NUL is appended as a single character; as a string literal it would count as empty
        // and the records would run together.
        QByteArray out;
        for (const QByteArray &r : list)
            out.append(r).append('\0');
        return out;
    };
    // The expected lists are sorted, and kinds follows the order of tasks. A/B/_002 stands before
    // A/_001 because B sorts before the underscore, so Added comes first although the changed file
    // is the first record. A topic is marked along with the topics above it: A/B marks A as well.
    QTest::newRow("changed, new and deleted")
        << records({"1 .M" + h + "A/_001/Aufgabe.tex", "? A/B/_002/Aufgabe.diz", "1 D." + h + "C/_003/Loesung.pdf"})
        << "" << QStringList{"A/B/_002", "A/_001", "C/_003"}
        << QList<unsigned>{ChangeMarks::Added, ChangeMarks::Modified, ChangeMarks::Deleted}
        << QStringList{"A", "A/B", "C"} << QStringList{};
    // The line break is part of the name, so only NUL may separate records. This one also has no
    // NUL at its end and must still be read.
    QTest::newRow("path with blanks, quotes and a line break")
        << QByteArray("1 .M" + h + "Mit \"Zitat\"/_001/Auf gabe\n.tex") << "" << QStringList{"Mit \"Zitat\"/_001"}
        << QList<unsigned>{ChangeMarks::Modified} << QStringList{"Mit \"Zitat\""} << QStringList{};
    // A rename record gives the new path first, and the old path follows after a NUL as if it were
    // a record of its own. The parser has to consume both together: the old place is marked as
    // deleted and renamed, the new one as renamed.
    QTest::newRow("rename: both places marked")
        << records({"2 R." + h + "R100 Neu/_001/Aufgabe.tex", "Alt/_001/Aufgabe.tex"}) << "" << QStringList{"Alt/_001", "Neu/_001"}
        << QList<unsigned>{ChangeMarks::Deleted | ChangeMarks::Renamed, ChangeMarks::Renamed}
        << QStringList{"Alt", "Neu"} << QStringList{};
    // Records of conflicts carry one more mode and one more object name, so the path starts after
    // ten fields instead of eight.
    QTest::newRow("conflict") << QByteArray("u UU N... 100644 100644 100644 100644 a b c A/_001/Aufgabe.tex")
        << "" << QStringList{"A/_001"} << QList<unsigned>{ChangeMarks::Conflicted} << QStringList{"A"} << QStringList{};
    // Files outside tasks are listed by path but mark no topic, not even A for the file below its
    // hidden folder. The ignored entry, marked with an exclamation mark, leaves no trace.
    QTest::newRow("root files, hidden and ignored entries: no task, no topic")
        << records({"1 .M" + h + "UebAufg.tex", "? .book/x.tex", "? A/.web/i.html", "! A/_001/x.aux"})
        << "" << QStringList{} << QList<unsigned>{} << QStringList{}
        << QStringList{"UebAufg.tex", ".book/x.tex", "A/.web/i.html"};
    // The prefix is cut off before the task is looked for. What lies outside it, here anderes/x,
    // is dropped altogether and does not appear among the other files either.
    QTest::newRow("collection below the top") << records({"? sammlung/A/_001/Aufgabe.tex", "? anderes/x"})
        << "sammlung/" << QStringList{"A/_001"} << QList<unsigned>{ChangeMarks::Added} << QStringList{"A"}
        << QStringList{};
}

void TestVcs::statusParsed()
{
    QFETCH(QByteArray, status);
    QFETCH(QString, prefix);
    QFETCH(QStringList, tasks);
    QFETCH(QList<unsigned>, kinds);
    QFETCH(QStringList, topics);
    QFETCH(QStringList, others);
    const ChangeMarks marks = ParseStatus(status, prefix);
    // Sorted, so the comparison does not depend on the order in which the container gives its
    // keys.
    QStringList gotTasks = marks.tasks.keys();
    gotTasks.sort();
    QCOMPARE(gotTasks, tasks);
    for (qsizetype i = 0; i < tasks.size(); ++i)
        QCOMPARE(marks.tasks.value(tasks.at(i)), kinds.at(i));
    QStringList gotTopics = marks.topics.values();
    gotTopics.sort();
    QCOMPARE(gotTopics, topics);
    // Compared without sorting: these files must come in the order of the status output.
    QCOMPARE(marks.otherFiles, others);
}

void TestVcs::failuresNamed_data()
{
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("problem");
    QTest::addColumn<QString>("text");
    // The first line decides. The closing remark about the remote repository appears for a missing
    // repository as well, as a row below shows, so it cannot tell the two apart.
    QTest::newRow("ssh key missing")
        << QByteArray("git@server: Permission denied (publickey).\nfatal: Could not read from remote repository.")
        << int(GitProblem::AccessDenied) << Texts::GitAccessDenied;
    QTest::newRow("https without helper")
        << QByteArray("fatal: could not read Username for 'https://s.example': terminal prompts disabled")
        << int(GitProblem::AccessDenied) << Texts::GitAccessDenied;
    QTest::newRow("no network") << QByteArray("ssh: Could not resolve hostname s.example: Name or service not known")
                                << int(GitProblem::NoNetwork) << Texts::GitNoNetwork;
    // The text has to name the lock file, whose path is taken from between the quotes in git's
    // message.
    QTest::newRow("locked index")
        << QByteArray("fatal: Unable to create '/s/.git/index.lock': File exists.\n\nAnother git process seems")
        << int(GitProblem::IndexLocked) << Texts::GitLocked(S("/s/.git/index.lock"));
    QTest::newRow("disk full") << QByteArray("error: unable to write file: No space left on device")
                               << int(GitProblem::DiskFull) << Texts::GitDiskFull;
    QTest::newRow("diverged") << QByteArray(" ! [rejected]        main -> main (fetch first)\nerror: failed to push")
                              << int(GitProblem::Diverged) << Texts::GitDiverged;
    QTest::newRow("no repository there")
        << QByteArray("fatal: '/x' does not appear to be a git repository\nfatal: Could not read from remote")
        << int(GitProblem::NoRemoteRepository) << Texts::GitNoRemoteRepository;
    // The line shown is the fatal one, although a hint follows it: neither the hint nor the
    // warning before it says what went wrong.
    QTest::newRow("anything else: git's own last line")
        << QByteArray("warning: w\nfatal: something odd\nhint: try this") << int(GitProblem::Other)
        << Texts::GitFailed(S("fatal: something odd"));
}

void TestVcs::failuresNamed()
{
    QFETCH(QByteArray, err);
    QFETCH(int, problem);
    QFETCH(QString, text);
    GitResult r;
    // Together with the exit code this describes a git that ran and failed; 128 is what git
    // returns for fatal errors.
    r.started = true;
    r.exitCode = 128;
    r.err = err;
    // The column holds an int, so the enum needs no metatype declaration of its own.
    QCOMPARE(int(ClassifyGitFailure(r)), problem);
    QCOMPARE(GitFailureText(r), text);
}

void TestVcs::awkwardNamesReachGitUnchanged()
{
    const QString root = m_dir->path() + S("/r");
    QDir().mkpath(root);
    const GitRunner git(root);
    QVERIFY(git.run({S("init"), S("-q")}).ok());
    // Each name would be misread somewhere on the way: the first two as options, the one with the
    // dollar sign as a command if a shell were involved, the line break as the end of an entry.
    const QStringList names = {S("-n"), S("--all"), S("mit \"Zitat\""), S("Zeilen\numbruch"), S("a b\\c"),
                               S("$(touch boese)"), S("*")};
    for (const QString &name : names)
        writeFile(root + u'/' + name, "x");
    // The double dash ends the options, so -n and --all count as files. The last name, *, is left
    // out: git takes it as a pattern that would match the other files too.
    QVERIFY(git.run({S("add"), S("--"), names.at(0), names.at(1), names.at(2), names.at(3), names.at(4), names.at(5)})
                .ok());
    // With -z git prints the names raw; otherwise it would put those with quotes or line breaks
    // into quotes and escapes.
    const GitResult listed = git.run({S("ls-files"), S("-z")});
    QStringList got;
    // The output ends with a NUL, so the split yields an empty last part that is no name.
    for (const QByteArray &p : listed.out.split('\0'))
        if (!p.isEmpty())
            got.append(QFile::decodeName(p));
    got.sort();
    QStringList expected = names.mid(0, 6);
    expected.sort();
    QCOMPARE(got, expected);
    // This file would exist if a shell had run the command inside the name.
    QVERIFY(!QFile::exists(root + S("/boese")));
}

void TestVcs::setUpKeepsFilesExact()
{
    twoTeachers();
    // Byte for byte through push and clone: Windows-1252, CR LF.
    QCOMPARE(readAll(m_b->file(S("Analysis/_001/Aufgabe.tex"))), ParabelProblem);
    QCOMPARE(readAll(m_b->file(S("Stochastik/Urnen/_001/Aufgabe.diz"))), QByteArray("Ziehen ohne Zur\xfc" "cklegen\r\n"));
    QCOMPARE(readAll(m_b->file(S("Analysis/_001/Aufgabe.pdf"))), QByteArray("%PDF-1.4 original\n"));
    QVERIFY(!QFile::exists(m_b->file(S("Analysis/_001/Aufgabe.aux"))));
    // The batch script names one PC's programs: each teacher's start writes their own.
    QVERIFY(!QFile::exists(m_b->file(S("mkpdf.sh"))));
    QVERIFY(QFile::exists(m_b->file(S(".gitattributes"))));
    // A single version on both sides: setting up saved the whole collection at once, and
    // connecting pushed it without adding another.
    QCOMPARE(subjects(m_b->root), QStringList{Texts::FirstVersionMessage});
    QCOMPARE(subjects(m_server), QStringList{Texts::FirstVersionMessage});
    // A machine that would convert line ends changes nothing either.
    QVERIFY(m_b->repo.run({S("config"), S("core.autocrlf"), S("true")}).ok());
    // The file is removed so that the checkout really has to write it; git leaves an intact file
    // alone and the conversion would go untested.
    QFile::remove(m_b->file(S("Analysis/_001/Aufgabe.tex")));
    QVERIFY(m_b->repo.run({S("checkout"), S("--"), S("Analysis/_001/Aufgabe.tex")}).ok());
    QCOMPARE(readAll(m_b->file(S("Analysis/_001/Aufgabe.tex"))), ParabelProblem);
    // A converted file would show up here as changed although nobody has touched it.
    QVERIFY(m_b->repo.changes().isEmpty());

    // Set up twice: told, nothing done.
    QVERIFY(!m_a->repo.setUp());
    // The second call is refused with this one message, so nothing was shown while the collection
    // was set up, published and cloned.
    QCOMPARE(m_a->dialogs.messages(), QStringList{Texts::AlreadyUnderVersions});
}

void TestVcs::setUpAsksForAuthor()
{
    Teacher t(m_dir->path() + S("/t"));
    writeCollection(t.root);
    // Neither an argument nor the empty home gives an author, so this has to fail. The repository
    // is there all the same: below, setIdentity and saveVersion succeed without a second setUp.
    QVERIFY(!t.repo.setUp());
    QCOMPARE(t.dialogs.messages(), QStringList{Texts::IdentityMissing});
    // The author given later is kept in the repository, and the first version follows.
    QVERIFY(t.repo.setIdentity({S("Ina Berg"), S("ina@schule.example")}));
    QVERIFY(t.repo.saveVersion(Texts::FirstVersionMessage));
    QCOMPARE(gitLines(t.root, {S("log"), S("--format=%an <%ae>")}), QStringList{S("Ina Berg <ina@schule.example>")});
    QCOMPARE(t.repo.identity().name, S("Ina Berg"));
    // The author belongs in the collection's own repository. Written to the home, it would apply
    // to other repositories of the same user.
    QVERIFY(!QFile::exists(m_home.path() + S("/.gitconfig")));
}

void TestVcs::sampleRoundTripsByteForByte()
{
    // The sample as a teacher would start: set up, published, cloned by a colleague.
    const QString root = m_dir->path() + S("/sample");
    QVERIFY(QDir().mkpath(root));
    // Hidden files are asked for explicitly. Without that flag names with a leading dot, such as
    // the sample's own ignore list, would not be copied.
    QDirIterator it(S(ZETTORA_EXAMPLES), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext()) {
        const QString path = it.next();
        // Cuts off the sample folder and the slash after it: with a base /ex of three characters,
        // /ex/A/x.tex gives A/x.tex from index 4.
        const QString rel = path.mid(QString::fromUtf8(ZETTORA_EXAMPLES).size() + 1);
        writeFile(root + u'/' + rel, readAll(path));
        files.append(rel);
    }
    // A wrong sample path would find no files, and the loop below would then pass without
    // comparing anything.
    QVERIFY(files.size() > 10);
    // A built task PDF: the sample's own ignore list leaves PDFs out, the collection's
    // versions keep them.
    writeFile(root + S("/Analysis/Integralrechnung/_001/Aufgabe.pdf"), "%PDF-1.4 gebaut\n");
    files.append(S("Analysis/Integralrechnung/_001/Aufgabe.pdf"));
    writeFile(root + S("/Analysis/Integralrechnung/_001/Aufgabe.aux"), "\\relax\n");
    FakeDialogs dialogs;
    VcsRepository repo(root, dialogs);
    QVERIFY(repo.setUp({S("Anna Alt"), S("anna@schule.example")}));
    const QString server = m_dir->path() + S("/server.git");
    QDir().mkpath(server);
    QVERIFY(GitRunner(server).run({S("init"), S("-q"), S("--bare")}).ok());
    QVERIFY(repo.connectToServer(server));
    const QString clone = m_dir->path() + S("/clone");
    QVERIFY(VcsRepository::Clone(server, clone, dialogs));
    for (const QString &rel : std::as_const(files)) {
        // Scratch files are expected to be missing in the clone and the others to be there; the
        // unequal sign below covers both cases in one check.
        const bool scratch = rel.endsWith(S(".aux")) || rel.endsWith(S(".log")) || rel.endsWith(S(".dvi"));
        QVERIFY2(QFile::exists(clone + u'/' + rel) != scratch, qPrintable(rel));
        if (!scratch)
            QVERIFY2(readAll(clone + u'/' + rel) == readAll(root + u'/' + rel), qPrintable(rel));
    }
    QVERIFY(!QFile::exists(clone + S("/Analysis/Integralrechnung/_001/Aufgabe.aux")));
    // This rule turns off git's line end conversion for all files. The line breaks around it make
    // sure it stands on a line of its own.
    QVERIFY(readAll(clone + S("/.gitattributes")).contains("\n* -text\n"));
    // Set up once: the rules are not added twice.
    QVERIFY(readAll(clone + S("/.gitignore")).count("!Aufgabe.pdf") == 1);
    QCOMPARE(dialogs.shown.size(), 0);
}

// Covers the way from changed files on disk to the texts shown for them: the job reads the status
// in the background and answers by signal, and the marks then give a tip for a task or a topic by
// its relative path.
void TestVcs::changeMarksInBackground()
{
    twoTeachers();
    writeFile(m_a->file(S("Stochastik/Urnen/_001/Aufgabe.tex")), "Zwei Urnen.\r\n");
    writeFile(m_a->file(S("Analysis/_003/Aufgabe.diz")), "Neu\r\n");
    // A scratch file must mark nothing, so Analysis/_002 is missing from the expected tasks.
    writeFile(m_a->file(S("Analysis/_002/Aufgabe.log")), "scratch\n");
    ChangeMarksJob job;
    // The spy is connected before the first refresh, so no signal can be missed.
    QSignalSpy ready(&job, &ChangeMarksJob::marksReady);
    job.refresh(m_a->root);
    job.refresh(m_a->root); // queued behind the first: one answer, the newest
    // Runs the event loop until the signal arrives or the time limit is reached.
    QTRY_COMPARE(ready.size(), 1);
    const ChangeMarks &marks = job.marks();
    QStringList tasks = marks.tasks.keys();
    tasks.sort();
    // The extra parentheses keep the macro from taking the commas inside the braces as its own.
    QCOMPARE(tasks, (QStringList{S("Analysis/_003"), S("Stochastik/Urnen/_001")}));
    QCOMPARE(marks.tipFor(S("Stochastik/Urnen/_001")), Texts::TaskChangedTip({Texts::ChangeModified}));
    QCOMPARE(marks.tipFor(S("Analysis/_003")), Texts::TaskChangedTip({Texts::ChangeAdded}));
    // The mark climbs through both levels: the changed task lies in Stochastik/Urnen, and
    // Stochastik is marked too.
    QCOMPARE(marks.tipFor(S("Stochastik")), Texts::TopicChangedTip);
    QCOMPARE(marks.tipFor(S("Stochastik/Urnen")), Texts::TopicChangedTip);
    QCOMPARE(marks.tipFor(S("Analysis/_001")), QString());
    // Entries are named by their labels, not their folders, and the label stored as Windows-1252
    // comes back decoded.
    QCOMPARE(m_a->repo.changedEntries(marks), (QStringList{S("Neu"), S("Ziehen ohne Zurücklegen")}));
}

void TestVcs::saveVersionErrors()
{
    twoTeachers();
    QVERIFY(!m_b->repo.saveVersion(S("nichts")));
    QCOMPARE(m_b->dialogs.messages(), QStringList{Texts::NothingToSave});
    // Without an author nothing is saved, and the change stays.
    QVERIFY(m_b->repo.run({S("config"), S("--unset"), S("user.email")}).ok());
    writeFile(m_b->file(S("Analysis/_002/Aufgabe.tex")), "Leite zweimal ab.\r\n");
    QVERIFY(!m_b->repo.saveVersion(S("zweimal")));
    // The list still holds the message from the first refusal, so only the last one is compared.
    QCOMPARE(m_b->dialogs.messages().last(), Texts::IdentityMissing);
    QCOMPARE(m_b->repo.changes().tasks.keys(), QStringList{S("Analysis/_002")});
}

void TestVcs::lockedIndexTold()
{
    twoTeachers();
    // git creates this file while it changes the index and refuses to start when it is already
    // there, as if another git were at work.
    writeFile(m_a->file(S(".git/index.lock")), "");
    writeFile(m_a->file(S("Analysis/_002/Aufgabe.tex")), "Leite zweimal ab.\r\n");
    QVERIFY(!m_a->repo.saveVersion(S("zweimal")));
    QCOMPARE(m_a->dialogs.messages(), QStringList{Texts::GitLocked(QFileInfo(m_a->file(S(".git/index.lock"))).absoluteFilePath())});
    // Still only the version from setting up; the edit itself must remain in the file, as the next
    // line checks.
    QCOMPARE(subjects(m_a->root).size(), 1);
    QCOMPARE(readAll(m_a->file(S("Analysis/_002/Aufgabe.tex"))), QByteArray("Leite zweimal ab.\r\n"));
}

void TestVcs::unreachableServerTold()
{
    twoTeachers();
    // Nothing listens on port 1 of this machine.
    QVERIFY(!m_a->repo.connectToServer(S("http://127.0.0.1:1/sammlung.git")));
    QCOMPARE(m_a->dialogs.messages(), QStringList{Texts::GitNoNetwork});
    QVERIFY(!VcsRepository::Clone(m_dir->path() + S("/gibtsnicht"), m_dir->path() + S("/c"), m_a->dialogs));
    QCOMPARE(m_a->dialogs.messages().last(), Texts::GitNoRemoteRepository);
    // A failed clone must leave no folder behind, or a second try would meet a target that already
    // exists.
    QVERIFY(!QFileInfo::exists(m_dir->path() + S("/c")));
    // The target is Anna's own collection. It must be refused with a message of its own and not be
    // written into.
    QVERIFY(!VcsRepository::Clone(m_server, m_a->root, m_a->dialogs));
    QCOMPARE(m_a->dialogs.messages().last(), Texts::CloneTargetNotEmpty(m_a->root));
}

void TestVcs::historyFollowsRenameAndRestores()
{
    twoTeachers();
    Teacher &a = *m_a;
    // Second version: an umlaut line changed in the Windows-1252 source.
    writeFile(a.file(S("Analysis/_001/Aufgabe.tex")), "Berechne die Fl\xe4" "che unter der Normalparabel.\r\n\\[ y = x^2 \\]\r\n");
    QVERIFY(a.repo.saveVersion(S("Normalparabel")));
    // Third: the task moves to another topic.
    QDir().mkpath(a.file(S("Integral")));
    // The folder is moved by a plain rename, as any file manager would do it, without telling git.
    // The history has to recognize the move from the contents.
    QVERIFY(QDir().rename(a.file(S("Analysis/_001")), a.file(S("Integral/_001"))));
    QVERIFY(a.repo.saveVersion(S("verschoben")));
    writeFile(a.file(S("Integral/_001/Loesung.tex")), "$A = 1/3$\r\n");
    QVERIFY(a.repo.saveVersion(S("Lösung kürzer")));

    // The flag true follows the task back beyond its move. The last check of this test asks for
    // the topic with false and gets three versions, the move, the shorter solution and the
    // restored one, because the earlier ones lie in another folder.
    const QList<Version> versions = a.repo.history(S("Integral/_001"), true);
    QStringList messages;
    for (const Version &v : versions)
        messages.append(v.message);
    QCOMPARE(messages, (QStringList{S("Lösung kürzer"), S("verschoben"), S("Normalparabel"), Texts::FirstVersionMessage}));
    // Each version carries the folder the task had at that time. fileAt below needs this old path,
    // as the new one does not exist in the first version.
    QCOMPARE(versions.at(3).dir, S("Analysis/_001"));
    QCOMPARE(versions.at(0).author, S("Anna Alt"));

    const QStringList diff = a.repo.diffOf(versions.at(2), Layout::ProblemSource);
    QVERIFY2(diff.contains(S("-Berechne die Fläche unter der Parabel.")), qPrintable(diff.join(u'\n')));
    QVERIFY(diff.contains(S("+Berechne die Fläche unter der Normalparabel.")));
    // That version touched only the problem, so for the solution a single line of explanation
    // takes the place of a diff.
    QCOMPARE(a.repo.diffOf(versions.at(2), Layout::SolutionSource), QStringList{Texts::FileUnchanged});
    QByteArray pdf;
    QVERIFY(a.repo.fileAt(versions.at(3).hash, versions.at(3).dir + S("/Aufgabe.pdf"), pdf));
    QCOMPARE(pdf, QByteArray("%PDF-1.4 original\n"));

    // The first version back, in the task's new place, as a new version.
    QVERIFY(a.repo.restore(S("Integral/_001"), versions.at(3)));
    QCOMPARE(readAll(a.file(S("Integral/_001/Aufgabe.tex"))), ParabelProblem);
    // The solution was changed after the problem and is back too: restoring brings the whole
    // folder to the chosen version, not one file.
    QCOMPARE(readAll(a.file(S("Integral/_001/Loesung.tex"))), QByteArray("$A = \\frac13$\r\n"));
    const QStringList after = subjects(a.root);
    // Four versions before and one more now: restoring adds a version and leaves the earlier ones
    // as they are.
    QCOMPARE(after.size(), 5);
    // The rest of the message varies, so only its fixed beginning is compared.
    QVERIFY(after.first().startsWith(S("Fassung vom ")));
    QCOMPARE(after.mid(1), (QStringList{S("Lösung kürzer"), S("verschoben"), S("Normalparabel"), Texts::FirstVersionMessage}));
    QVERIFY(a.repo.changes().isEmpty());
    QCOMPARE(a.dialogs.shown.size(), 0);
    // The topic's history shows the move.
    QCOMPARE(a.repo.history(S("Integral"), false).size(), 3);
}

void TestVcs::diffDecodedAsTheEditorReads_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::addColumn<QStringList>("diff");
    // One expectation for both encodings: the text is decoded, and the CR at the line ends is
    // gone. The literals below are split before the e, which would otherwise be read as part of
    // the hex escape.
    const QStringList changed = {S("@@ -1,2 +1,2 @@"), S("-Größe"), S("+Größer"), S(" x")};
    QTest::newRow("Windows-1252, CR LF") << QByteArray("Gr\xf6\xdf" "e\r\nx\r\n") << QByteArray("Gr\xf6\xdf" "er\r\nx\r\n")
                                         << changed;
    QTest::newRow("UTF-8, LF") << QByteArray("Gr\xc3\xb6\xc3\x9f" "e\nx\n") << QByteArray("Gr\xc3\xb6\xc3\x9f" "er\nx\n")
                               << changed;
    // git's words after a hunk's numbers (a line above it, cut by bytes) and its notes
    // in English are no part of the text.
    QTest::newRow("last line without line end") << QByteArray("F\xfc" "r alle F\xe4lle\r\nx\r\ny\r\nz\r\nGr\xf6\xdf" "e")
                                                << QByteArray("F\xfc" "r alle F\xe4lle\r\nx\r\ny\r\nz\r\nGr\xf6\xdf" "er")
                                                << QStringList{S("@@ -2,4 +2,4 @@"), S(" x"), S(" y"), S(" z"),
                                                               S("-Größe"), S("+Größer")};
}

void TestVcs::diffDecodedAsTheEditorReads()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    QFETCH(QStringList, diff);
    Teacher t(m_dir->path() + S("/t"));
    writeFile(t.file(S("A/_001/Aufgabe.diz")), "A\r\n");
    writeFile(t.file(S("A/_001/Aufgabe.tex")), before);
    QVERIFY(t.repo.setUp({S("Ina Berg"), S("ina@schule.example")}));
    writeFile(t.file(S("A/_001/Aufgabe.tex")), after);
    QVERIFY(t.repo.saveVersion(S("größer")));
    const QList<Version> versions = t.repo.history(S("A/_001"), true);
    QCOMPARE(versions.size(), 2);
    // The whole list is compared, so git's file header lines must not be in it either.
    QCOMPARE(t.repo.diffOf(versions.at(0), Layout::ProblemSource), diff);
}

void TestVcs::editsInDifferentTasksMerge()
{
    twoTeachers();
    writeFile(m_a->file(S("Analysis/_002/Aufgabe.tex")), "Leite zweimal ab.\r\n");
    QVERIFY(m_a->repo.saveVersion(S("Anna: zweimal")));
    // The first sync has nothing to merge and just pushes, which leaves Bert's clone behind the
    // server.
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    // Bert's change is not saved yet: the sync saves it first.
    writeFile(m_b->file(S("Stochastik/Urnen/_001/Aufgabe.tex")), "Zwei Urnen.\r\n");
    QCOMPARE(m_b->sync.run(), VcsSync::Outcome::Done);
    // Anna needs a second sync, because Bert's change and the merge reached the server only after
    // her first.
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    for (const Teacher *t : {m_a.get(), m_b.get()}) {
        QCOMPARE(readAll(t->file(S("Analysis/_002/Aufgabe.tex"))), QByteArray("Leite zweimal ab.\r\n"));
        QCOMPARE(readAll(t->file(S("Stochastik/Urnen/_001/Aufgabe.tex"))), QByteArray("Zwei Urnen.\r\n"));
        const QStringList log = subjects(t->root);
        QVERIFY(log.contains(S("Anna: zweimal")));
        QVERIFY(log.contains(Texts::LocalChangesMessage));
        QVERIFY(log.contains(Texts::MergeMessage));
        QCOMPARE(t->dialogs.shown.size(), 0);
    }
    // Equal logs mean that nothing on Anna's side is still waiting to be pushed.
    QCOMPARE(subjects(m_server), subjects(m_a->root));
}

void TestVcs::renameMeetsEdit()
{
    twoTeachers();
    QDir().mkpath(m_a->file(S("Integral")));
    QVERIFY(QDir().rename(m_a->file(S("Analysis/_001")), m_a->file(S("Integral/_001"))));
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    writeFile(m_b->file(S("Analysis/_001/Loesung.tex")), "$A = 1/3$\r\n");
    // A new file, added below the old path while Anna's version has no such folder any more. It
    // must follow the task to Integral instead of bringing Analysis/_001 back.
    writeFile(m_b->file(S("Analysis/_001/skizze.eps")), "%!PS\r\n");
    QCOMPARE(m_b->sync.run(), VcsSync::Outcome::Done);
    QCOMPARE(m_b->dialogs.shown.size(), 0);
    QCOMPARE(readAll(m_b->file(S("Integral/_001/Loesung.tex"))), QByteArray("$A = 1/3$\r\n"));
    QCOMPARE(readAll(m_b->file(S("Integral/_001/skizze.eps"))), QByteArray("%!PS\r\n"));
    // Bert's clone has to lose the old folder, or the task would appear twice.
    QVERIFY(!QFileInfo::exists(m_b->file(S("Analysis/_001"))));
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    QCOMPARE(readAll(m_a->file(S("Integral/_001/Loesung.tex"))), QByteArray("$A = 1/3$\r\n"));
    // Both versions in the task's history, across the move.
    QStringList authors;
    for (const Version &v : m_a->repo.history(S("Integral/_001"), true))
        authors.append(v.author);
    QVERIFY(authors.contains(S("Bert Berg")));
    QVERIFY(authors.contains(S("Anna Alt")));
}

// Here mine is Bert's text and theirs is Anna's, seen from the clone where the conflict appears.
// Afterwards Bert's merge is open, his own version is saved but not pushed, and the server holds
// Anna's.
void TestVcs::conflictOnProblem(const QByteArray &mine, const QByteArray &theirs)
{
    twoTeachers();
    writeFile(m_a->file(S("Analysis/_001/Aufgabe.tex")), theirs);
    // The PDF differs on both sides as well, so the task has two files in conflict, one of which
    // cannot be joined as text.
    writeFile(m_a->file(S("Analysis/_001/Aufgabe.pdf")), "%PDF-1.4 Anna\n");
    QVERIFY(m_a->repo.saveVersion(S("Anna ändert")));
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    writeFile(m_b->file(S("Analysis/_001/Aufgabe.tex")), mine);
    writeFile(m_b->file(S("Analysis/_001/Aufgabe.pdf")), "%PDF-1.4 Bert\n");
    QVERIFY(m_b->repo.saveVersion(S("Bert ändert")));
    QCOMPARE(m_b->sync.run(), VcsSync::Outcome::Conflicts);
    // Until a side is chosen the task holds this side's text, never git's marks.
    QCOMPARE(readAll(m_b->file(S("Analysis/_001/Aufgabe.tex"))), mine);
}

void TestVcs::sameSourceSettled_data()
{
    QTest::addColumn<VcsSync::Choice>("choice");
    QTest::addColumn<QByteArray>("problem");
    QTest::addColumn<QByteArray>("pdf");
    QTest::newRow("mine") << VcsSync::Choice::Mine << QByteArray("Bert\xb4s Fassung.\r\n") << QByteArray("%PDF-1.4 Bert\n");
    QTest::newRow("theirs") << VcsSync::Choice::Theirs << QByteArray("Annas Fassung \xe4.\r\n")
                            << QByteArray("%PDF-1.4 Anna\n");
    // Bert's text comes first and Anna's second, between three separating lines in the encoding of
    // the source. The PDF cannot be joined, so this side's stays.
    QTest::newRow("both") << VcsSync::Choice::Both
                          << QByteArray(EncodeAnsi(Texts::BothMine) + "\r\nBert\xb4s Fassung.\r\n"
                                        + EncodeAnsi(Texts::BothTheirs(S("Anna Alt"))) + "\r\nAnnas Fassung \xe4.\r\n"
                                        + EncodeAnsi(Texts::BothEnd) + "\r\n")
                          << QByteArray("%PDF-1.4 Bert\n");
}

void TestVcs::sameSourceSettled()
{
    QFETCH(VcsSync::Choice, choice);
    QFETCH(QByteArray, problem);
    QFETCH(QByteArray, pdf);
    conflictOnProblem("Bert\xb4s Fassung.\r\n", "Annas Fassung \xe4.\r\n");
    Teacher &b = *m_b;
    const QList<SyncConflict> conflicts = b.sync.conflicts();
    // Two files are in conflict but there is one entry: conflicts are counted by task and settled
    // together.
    QCOMPARE(conflicts.size(), 1);
    QCOMPARE(conflicts.at(0).dir, S("Analysis/_001"));
    QCOMPARE(conflicts.at(0).label, S("Fläche unter der Parabel"));
    // The name comes from the author of the other side's version, not from the clone or the
    // server.
    QCOMPARE(conflicts.at(0).otherName, S("Anna Alt"));
    QVERIFY(b.sync.settle(conflicts.at(0), choice));
    QVERIFY(b.sync.conflicts().isEmpty());
    QCOMPARE(readAll(b.file(S("Analysis/_001/Aufgabe.tex"))), problem);
    QCOMPARE(readAll(b.file(S("Analysis/_001/Aufgabe.pdf"))), pdf);
    if (choice == VcsSync::Choice::Both) {
        QCOMPARE(b.sync.editedBoth(), QStringList{S("Analysis/_001/Aufgabe.tex")});
        // The joined text is newer than the PDF: it is built again.
        QVERIFY(QFileInfo(b.file(S("Analysis/_001/Aufgabe.tex"))).lastModified()
                >= QFileInfo(b.file(S("Analysis/_001/Aufgabe.pdf"))).lastModified());
        // The teacher edits the joined text before finishing.
        problem = "Beider Fassung.\r\n";
        // finish has to take the file as it is now. The checks below therefore expect this text on
        // Anna's side, not the joined one.
        writeFile(b.file(S("Analysis/_001/Aufgabe.tex")), problem);
    }
    // Finishing saves the merge and also pushes it, since Anna's next sync already receives the
    // result.
    QCOMPARE(b.sync.finish(), VcsSync::Outcome::Done);
    QCOMPARE(b.dialogs.shown.size(), 0);
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    QCOMPARE(readAll(m_a->file(S("Analysis/_001/Aufgabe.tex"))), problem);
    const QStringList log = subjects(m_a->root);
    QVERIFY(log.contains(S("Anna ändert")));
    QVERIFY(log.contains(S("Bert ändert")));
    QVERIFY(log.contains(Texts::MergeMessage));
    QCOMPARE(subjects(m_server), log);
}

// Mine is Bert, who edited the task, and theirs is Anna, who deleted it. Both cannot join a text
// with a deletion, so the edit is kept.
void TestVcs::deleteAgainstEdit_data()
{
    QTest::addColumn<VcsSync::Choice>("choice");
    QTest::addColumn<bool>("kept");
    QTest::newRow("mine: the edit stays") << VcsSync::Choice::Mine << true;
    QTest::newRow("theirs: the task goes") << VcsSync::Choice::Theirs << false;
    QTest::newRow("both: the side that kept it wins") << VcsSync::Choice::Both << true;
}

void TestVcs::deleteAgainstEdit()
{
    QFETCH(VcsSync::Choice, choice);
    QFETCH(bool, kept);
    twoTeachers();
    QVERIFY(QDir(m_a->file(S("Analysis/_002"))).removeRecursively());
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    writeFile(m_b->file(S("Analysis/_002/Aufgabe.tex")), "Leite dreimal ab.\r\n");
    QCOMPARE(m_b->sync.run(), VcsSync::Outcome::Conflicts);
    const QList<SyncConflict> conflicts = m_b->sync.conflicts();
    QCOMPARE(conflicts.size(), 1);
    // Anna deleted the label file and Bert did not touch it, so a merge by git's rules takes it
    // away. The conflict must still be named by the label.
    QCOMPARE(conflicts.at(0).label, S("Ableitung"));
    QVERIFY(m_b->sync.settle(conflicts.at(0), choice));
    QCOMPARE(m_b->sync.finish(), VcsSync::Outcome::Done);
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    QCOMPARE(QFile::exists(m_a->file(S("Analysis/_002/Aufgabe.tex"))), kept);
    if (kept)
        QCOMPARE(readAll(m_a->file(S("Analysis/_002/Aufgabe.tex"))), QByteArray("Leite dreimal ab.\r\n"));
    // Neither side called saveVersion; the deletion and the edit were saved by the syncs under
    // this message.
    QVERIFY(subjects(m_a->root).contains(Texts::LocalChangesMessage));
}

void TestVcs::labelInConflict()
{
    twoTeachers();
    writeFile(m_a->file(S("Analysis/_002/Aufgabe.diz")), "Ableitung einer Summe\r\n");
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    writeFile(m_b->file(S("Analysis/_002/Aufgabe.diz")), "Ableitung eines Produkts\r\n");
    QCOMPARE(m_b->sync.run(), VcsSync::Outcome::Conflicts);
    const QList<SyncConflict> conflicts = m_b->sync.conflicts();
    QCOMPARE(conflicts.size(), 1);
    // Not git's mark from the file in conflict: this side's saved label.
    QCOMPARE(conflicts.at(0).label, S("Ableitung eines Produkts"));
    // A label is a single line, so both are joined within it, this side's first, without the
    // separating lines used for sources.
    QVERIFY(m_b->sync.settle(conflicts.at(0), VcsSync::Choice::Both));
    QCOMPARE(readAll(m_b->file(S("Analysis/_002/Aufgabe.diz"))),
             QByteArray("Ableitung eines Produkts / Ableitung einer Summe\r\n"));
    QCOMPARE(m_b->sync.finish(), VcsSync::Outcome::Done);
}

void TestVcs::preambleChangeIsAChange()
{
    twoTeachers();
    writeFile(m_a->file(S(".book/aheader.tex")), "\\documentclass{book}\r\n");
    // The changed file belongs to no task. saveVersion must not take the empty task list to mean
    // that there is nothing to save.
    QVERIFY(m_a->repo.changes().tasks.isEmpty());
    QVERIFY(m_a->repo.saveVersion(S("Vorspann")));
    QCOMPARE(subjects(m_a->root).value(0), S("Vorspann"));
}

void TestVcs::abortReturnsToBefore()
{
    conflictOnProblem("Bert.\r\n", "Anna.\r\n");
    Teacher &b = *m_b;
    // HEAD still names Bert's own version, because an open merge moves it only when it is
    // completed.
    const QString before = gitLines(b.root, {S("rev-parse"), S("HEAD")}).value(0);
    // Settling first rewrites the file with the joined text, so the abort has to undo more than an
    // untouched merge.
    QVERIFY(b.sync.settle(b.sync.conflicts().at(0), VcsSync::Choice::Both));
    QVERIFY(b.sync.abort());
    QVERIFY(!b.sync.mergeInProgress());
    QCOMPARE(gitLines(b.root, {S("rev-parse"), S("HEAD")}).value(0), before);
    QCOMPARE(readAll(b.file(S("Analysis/_001/Aufgabe.tex"))), QByteArray("Bert.\r\n"));
    QCOMPARE(readAll(b.file(S("Analysis/_001/Aufgabe.pdf"))), QByteArray("%PDF-1.4 Bert\n"));
    QVERIFY(b.repo.changes().isEmpty());
    // Bert's version was saved locally but never reached the server, and aborting must not push
    // it.
    QVERIFY(!subjects(m_server).contains(S("Bert ändert")));
}

void TestVcs::nothingPushedWhileUnsettled()
{
    conflictOnProblem("Bert.\r\n", "Anna.\r\n");
    Teacher &b = *m_b;
    const QStringList server = subjects(m_server);
    QCOMPARE(b.sync.finish(), VcsSync::Outcome::Refused);
    QCOMPARE(b.dialogs.messages(), QStringList{Texts::ConflictsOpen});
    // A second sync goes on with the open merge; nothing reaches the server.
    QCOMPARE(b.sync.run(), VcsSync::Outcome::Conflicts);
    // git's raw marks written into the file by hand are refused too.
    QVERIFY(b.repo.run({S("checkout"), S("--merge"), S("--"), S("Analysis/_001/Aufgabe.tex")}).ok());
    // The command before wrote git's raw marks into the text again. The PDF gets this side's
    // content, so the text is the one file left to complain about.
    QVERIFY(b.repo.run({S("checkout"), S("--ours"), S("--"), S("Analysis/_001/Aufgabe.pdf")}).ok());
    QVERIFY(b.repo.run({S("add"), S("--"), S("Analysis/_001")}).ok());
    // Adding the files settles the conflict as far as git is concerned. An empty list is therefore
    // not enough for finish, which has to look into the files for marks.
    QVERIFY(b.sync.conflicts().isEmpty());
    QCOMPARE(b.sync.finish(), VcsSync::Outcome::Refused);
    QCOMPARE(b.dialogs.messages().last(), Texts::ConflictMarksLeft({S("Analysis/_001/Aufgabe.tex")}));
    QCOMPARE(subjects(m_server), server);
}

void TestVcs::unsavedTextRefusesSync()
{
    twoTeachers();
    writeFile(m_a->file(S("Analysis/_002/Aufgabe.tex")), "Geändert.\r\n");
    m_a->sync.setUnsavedCheck([] { return true; });
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Refused);
    QCOMPARE(m_a->dialogs.messages(), QStringList{Texts::UnsavedBeforeSync});
    // The refusal comes before anything is done: the changed file was not even saved as a local
    // version.
    QCOMPARE(subjects(m_a->root).size(), 1);
    QCOMPARE(subjects(m_server).size(), 1);
}

void TestVcs::refusedPushRetried()
{
    twoTeachers();
    writeFile(m_b->file(S("Analysis/_002/Aufgabe.tex")), "Bert war schneller.\r\n");
    // Saved but not pushed, so the server does not know it when Anna's sync begins.
    QVERIFY(m_b->repo.saveVersion(S("Bert schneller")));
    writeFile(m_a->file(S("Stochastik/Urnen/_001/Aufgabe.tex")), "Drei Urnen.\r\n");
    int pushes = 0;
    // Bert pushes between Anna's merge and her push, once.
    m_a->sync.setBeforePush([this, &pushes] {
        // The count is raised after the comparison: the first call sees 0 and lets Bert push, the
        // second sees 1 and does nothing. Anna's first push is rejected, so she has to merge again
        // and push a second time, which makes two calls.
        if (pushes++ == 0)
            QVERIFY(m_b->repo.run({S("push"), S("-q"), S("origin"), S("main")}).ok());
    });
    QCOMPARE(m_a->sync.run(), VcsSync::Outcome::Done);
    QCOMPARE(pushes, 2);
    // A push refused for this reason is handled within the sync and not shown to the teacher.
    QCOMPARE(m_a->dialogs.shown.size(), 0);
    const QStringList server = subjects(m_server);
    QVERIFY(server.contains(S("Bert schneller")));
    QVERIFY(server.contains(Texts::LocalChangesMessage));
    QCOMPARE(readAll(m_a->file(S("Analysis/_002/Aufgabe.tex"))), QByteArray("Bert war schneller.\r\n"));
}

// Creates a QCoreApplication, whose event loop the background job's signal needs, but no GUI.
QTEST_GUILESS_MAIN(TestVcs)
#include "tst_vcs.moc"
