#include "fakedialogs.h"
#include "typeset/desktopopener.h"
#include "typeset/programrunner.h"
#include "util/stringutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <unistd.h>

namespace {

// A shell script that can be run.
QString writeScript(const QString &path, const QByteArray &body)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write("#!/bin/sh\n" + body);
    f.close();
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
    return path;
}

QStringList readLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {QStringLiteral("<missing>")};
    QString text = QString::fromUtf8(f.readAll());
    if (text.endsWith(u'\n'))
        text.chop(1);
    return text.split(u'\n');
}

QProcessEnvironment outputTo(const QString &path)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("ZT_OUT"), path);
    return env;
}

// Children of this process that still exist, zombies included.
int childCount()
{
    int count = 0;
    const QString self = QString::number(getpid());
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QString line = QString::fromLatin1(stat.readAll());
        // pid (comm) state ppid ...; comm may hold blanks, so start after ')'.
        const QStringList fields = line.mid(line.lastIndexOf(u')') + 2).split(u' ');
        if (fields.size() > 1 && fields.at(1) == self)
            ++count;
    }
    return count;
}

// Writes its working directory, then each argument on a line of its own.
const QByteArray ArgsScript = "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \"$ZT_OUT\"\n";

} // namespace

class TestProgramRunner : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void splitsLikeWindows_data();
    void splitsLikeWindows();
    void programPathWithBlanksStartsInItsOwnDirectory();
    void givenWorkingDirectory();
    void emptyParametersGiveNoArguments();
    void failedStartIsReported_data();
    void failedStartIsReported();
    void failingProgramCountsAsStarted();
    void bareNameIsFoundAlongPath();
    void quotedParameterIsOneArgument_data();
    void quotedParameterIsOneArgument();
    void relativeProgramIsNeverTakenFromTheWorkingDirectory();
    void standardInputIsTheNullDevice();
    void extraEnvironmentReachesTheChild();
    void unwaitedChildOutlivesTheCallAndIsReaped();
    void desktopProgramForPdfs_data();
    void desktopProgramForPdfs();

private:
    std::unique_ptr<QTemporaryDir> m_tmp;
    QString m_out;
};

void TestProgramRunner::init()
{
    m_tmp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_tmp->isValid());
    m_out = m_tmp->filePath(QStringLiteral("out.txt"));
}

void TestProgramRunner::splitsLikeWindows_data()
{
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("empty") << "" << QStringList();
    QTest::newRow("blanks only") << " \t  " << QStringList();
    QTest::newRow("blanks and tabs separate") << " a  b\tc " << QStringList{"a", "b", "c"};
    QTest::newRow("quotes group") << R"("a b" c)" << QStringList{"a b", "c"};
    QTest::newRow("quotes inside a word") << R"(a"b c"d)" << QStringList{"ab cd"};
    QTest::newRow("unclosed quote runs to the end") << R"("a b)" << QStringList{"a b"};
    QTest::newRow("empty quoted argument") << R"("")" << QStringList{""};
    QTest::newRow("empty argument between others") << R"(a "" b)" << QStringList{"a", "", "b"};
    QTest::newRow("quoted quotes inside quotes") << R"("a""b")" << QStringList{R"(a"b)"};
    QTest::newRow("quoted quote at the end") << R"("a""")" << QStringList{R"(a")"};
    QTest::newRow("backslash quote is a quote") << R"(\"a b)" << QStringList{R"("a)", "b"};
    QTest::newRow("2 backslashes then quote") << R"(\\"a b")" << QStringList{R"(\a b)"};
    QTest::newRow("3 backslashes then quote") << R"(\\\"a b)" << QStringList{R"(\"a)", "b"};
    QTest::newRow("4 backslashes then quote") << R"(\\\\"a b")" << QStringList{R"(\\a b)"};
    QTest::newRow("backslashes elsewhere are literal") << R"(a\b\\c\)" << QStringList{R"(a\b\\c\)"};
    QTest::newRow("windows path unquoted") << R"(C:\Program Files\x)"
                                           << QStringList{R"(C:\Program)", R"(Files\x)"};
    QTest::newRow("trailing backslash before closing quote") << R"("C:\dir\" x)"
                                                             << QStringList{R"(C:\dir" x)"};
    QTest::newRow("doubled trailing backslash") << R"("C:\dir\\" x)"
                                                << QStringList{R"(C:\dir\)", "x"};
    QTest::newRow("latex chain arguments")
        << R"(-interaction=nonstopmode -include-directory="" -output-directory="/r s" "/r s/UebAufg.tex")"
        << QStringList{"-interaction=nonstopmode", "-include-directory=", "-output-directory=/r s",
                       "/r s/UebAufg.tex"};
}

void TestProgramRunner::splitsLikeWindows()
{
    QFETCH(QString, parameters);
    QFETCH(QStringList, arguments);
    QCOMPARE(SplitCommandLine(parameters), arguments);
}

void TestProgramRunner::programPathWithBlanksStartsInItsOwnDirectory()
{
    const QString dir = m_tmp->filePath(QStringLiteral("Program Files/TeX Live"));
    const QString program = writeScript(dir + QStringLiteral("/my tool"), ArgsScript);
    FakeDialogs dialogs;

    QVERIFY(RunProgramAndWait(program, {QStringLiteral("a b"), QStringLiteral("c")}, QString(), ShowNormal, dialogs,
                              {}, outputTo(m_out)));

    QCOMPARE(dialogs.shown.size(), 0);
    QCOMPARE(readLines(m_out), (QStringList{dir, "a b", "c"}));
}

void TestProgramRunner::givenWorkingDirectory()
{
    const QString program = writeScript(m_tmp->filePath(QStringLiteral("bin/tool")), ArgsScript);
    const QString work = m_tmp->filePath(QStringLiteral("work dir"));
    QVERIFY(QDir().mkpath(work));
    FakeDialogs dialogs;

    QVERIFY(RunProgramAndWait(program, {QStringLiteral("x")}, work, ShowNormal, dialogs, {}, outputTo(m_out)));
    QCOMPARE(readLines(m_out), (QStringList{work, "x"}));
}

void TestProgramRunner::emptyParametersGiveNoArguments()
{
    const QString program = writeScript(m_tmp->filePath(QStringLiteral("tool")),
                                        "printf '%s' \"$#\" > \"$ZT_OUT\"\n");
    FakeDialogs dialogs;
    QVERIFY(RunProgramAndWait(program, {}, QString(), ShowNormal, dialogs, {}, outputTo(m_out)));
    QCOMPARE(readLines(m_out), QStringList{"0"});
}

void TestProgramRunner::failedStartIsReported_data()
{
    QTest::addColumn<QString>("program"); // relative to the temporary directory unless bare
    QTest::addColumn<QString>("workingDir");
    QTest::addColumn<int>("code");

    QTest::newRow("missing file") << "Program Files/missing" << "" << ENOENT;
    QTest::newRow("missing bare name") << "zettora-no-such-program" << "" << ENOENT;
    QTest::newRow("tool marked not found") << "-\\latex" << "" << ENOENT;
    QTest::newRow("not executable") << "files/plain.txt" << "" << EACCES;
    QTest::newRow("a directory") << "files/sub" << "" << EACCES;
    QTest::newRow("missing working directory") << "bin/tool" << "nowhere" << ENOENT;
}

void TestProgramRunner::failedStartIsReported()
{
    QFETCH(QString, program);
    QFETCH(QString, workingDir);
    QFETCH(int, code);

    writeScript(m_tmp->filePath(QStringLiteral("bin/tool")), "exit 0\n");
    QVERIFY(QDir().mkpath(m_tmp->filePath(QStringLiteral("files/sub"))));
    QFile plain(m_tmp->filePath(QStringLiteral("files/plain.txt")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    const bool bare = !program.contains(u'/');
    const QString path = bare ? program : m_tmp->filePath(program);
    const QString work = workingDir.isEmpty() ? QString() : m_tmp->filePath(workingDir);
    FakeDialogs dialogs;

    QVERIFY(!RunProgramAndWait(path, {QStringLiteral("a")}, work, ShowNormal, dialogs, {}));
    QCOMPARE(dialogs.messages(), QStringList{QString::number(code) + u' ' + LastErrorText(code)});
}

void TestProgramRunner::failingProgramCountsAsStarted()
{
    const QString program = writeScript(m_tmp->filePath(QStringLiteral("tool")),
                                        "echo ran > \"$ZT_OUT\"\nexit 3\n");
    FakeDialogs dialogs;
    QVERIFY(RunProgramAndWait(program, {}, QString(), ShowNormal, dialogs, {}, outputTo(m_out)));
    QCOMPARE(dialogs.shown.size(), 0);
    QCOMPARE(readLines(m_out), QStringList{"ran"});
}

void TestProgramRunner::bareNameIsFoundAlongPath()
{
    // "sh" stands for a tool after a declined search: a bare name, looked up along PATH.
    FakeDialogs dialogs;
    const QStringList arguments{QStringLiteral("-c"), QStringLiteral("pwd > \"$ZT_OUT\"")};
    QVERIFY(RunProgramAndWait(QStringLiteral("sh"), arguments, QString(), ShowNormal, dialogs, {},
                              outputTo(m_out)));
    QCOMPARE(dialogs.shown.size(), 0);
    const QString sh = QStandardPaths::findExecutable(QStringLiteral("sh"));
    QCOMPARE(readLines(m_out), QStringList{QFileInfo(sh).absolutePath()});
}

void TestProgramRunner::quotedParameterIsOneArgument_data()
{
    QTest::addColumn<QString>("argument");
    QTest::newRow("empty") << "";
    QTest::newRow("quote with Ghostscript code") << R"(/p" -c "(INJECTED) = flush" -f "/x.ps)";
    QTest::newRow("component ending in a backslash") << R"(/a\/b\)";
    QTest::newRow("backslashes before a quote") << R"(\\"x\)";
    QTest::newRow("shell characters") << "$(touch x); `y` | z & '";
    QTest::newRow("blanks, tab and line break") << " a \t b \n c ";
}

void TestProgramRunner::quotedParameterIsOneArgument()
{
    QFETCH(QString, argument);
    QCOMPARE(SplitCommandLine(QuotedParameter(argument)), QStringList{argument});
    // Among others, quoted only where it has to be, it is still that one argument.
    const QStringList arguments{QStringLiteral("-sOutputFile=") + argument, argument, QStringLiteral("C:\\x\\")};
    QCOMPARE(SplitCommandLine(CommandLineText(arguments)), arguments);
    // And it reaches a real program as that one argument.
    const QString program = writeScript(m_tmp->filePath(QStringLiteral("tool")),
                                        "printf '%s|' \"$@\" > \"$ZT_OUT\"\n");
    FakeDialogs dialogs;
    QVERIFY(RunProgramAndWait(program, {QStringLiteral("a"), argument, QStringLiteral("b")},
                              QString(), ShowNormal, dialogs, {}, outputTo(m_out)));
    QFile out(m_out);
    QVERIFY(out.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(out.readAll()), QStringLiteral("a|") + argument + QStringLiteral("|b|"));
}

void TestProgramRunner::relativeProgramIsNeverTakenFromTheWorkingDirectory()
{
    // A task directory with a planted bin/latex; the tool directory "bin/" is relative.
    const QString task = m_tmp->filePath(QStringLiteral("Sammlung/_001"));
    writeScript(task + QStringLiteral("/bin/latex"), "echo planted > \"$ZT_OUT\"\n");
    FakeDialogs dialogs;

    QVERIFY(!RunProgramAndWait(QStringLiteral("bin/latex"), {}, task, ShowNormal, dialogs, {},
                               outputTo(m_out)));
    QVERIFY(!QFileInfo::exists(m_out));
    QCOMPARE(dialogs.messages(), QStringList{QString::number(ENOENT) + u' ' + LastErrorText(ENOENT)});

    // Beside this program the same relative name is the tool, started by its full path.
    const QString progDir = QCoreApplication::applicationDirPath();
    const QString own = writeScript(progDir + QStringLiteral("/zt-bin-test/tool"), ArgsScript);
    const auto cleanup = qScopeGuard([&] { QDir(progDir + QStringLiteral("/zt-bin-test")).removeRecursively(); });
    QVERIFY(!own.isEmpty());
    QVERIFY(RunProgramAndWait(QStringLiteral("zt-bin-test/tool"), {QStringLiteral("x")}, task, ShowNormal,
                              dialogs, {}, outputTo(m_out)));
    QCOMPARE(readLines(m_out), (QStringList{task, "x"}));
}

void TestProgramRunner::standardInputIsTheNullDevice()
{
    // Give this process an input that never ends: an inherited one would block the
    // child's read until its timeout, the null device ends it at once.
    int fds[2];
    QCOMPARE(pipe(fds), 0);
    const int savedStdin = dup(STDIN_FILENO);
    QVERIFY(savedStdin >= 0);
    QCOMPARE(dup2(fds[0], STDIN_FILENO), STDIN_FILENO);

    const QString program = writeScript(
        m_tmp->filePath(QStringLiteral("reader")),
        "timeout 10 sh -c 'read x'\necho $? > \"$ZT_OUT\"\n");
    FakeDialogs dialogs;
    const bool started = RunProgramAndWait(program, {}, QString(), ShowNormal, dialogs, {},
                                           outputTo(m_out));

    dup2(savedStdin, STDIN_FILENO);
    close(savedStdin);
    close(fds[0]);
    close(fds[1]);

    QVERIFY(started);
    // read at end of input fails with 1; a timeout would give 124.
    QCOMPARE(readLines(m_out), QStringList{"1"});
}

void TestProgramRunner::extraEnvironmentReachesTheChild()
{
    const QString program = writeScript(m_tmp->filePath(QStringLiteral("env")),
                                        "printf '%s|%s' \"$ZT_VALUE\" \"$HOME\" > \"$ZT_OUT\"\n");
    QProcessEnvironment env = outputTo(m_out);
    env.insert(QStringLiteral("ZT_VALUE"), QStringLiteral("a b:c"));
    FakeDialogs dialogs;
    QVERIFY(RunProgramAndWait(program, {}, QString(), ShowNormal, dialogs, {}, env));
    // The rest of the environment is still there.
    QCOMPARE(readLines(m_out), QStringList{"a b:c|" + qEnvironmentVariable("HOME")});
}

void TestProgramRunner::unwaitedChildOutlivesTheCallAndIsReaped()
{
    const QString gate = m_tmp->filePath(QStringLiteral("gate"));
    // The child waits for the test to open the gate, so it is surely still running
    // after RunProgram has returned and its process object is gone.
    const QString program = writeScript(
        m_tmp->filePath(QStringLiteral("late")),
        "i=0\nwhile [ ! -e \"$ZT_GATE\" ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\n"
        "echo done > \"$ZT_OUT\"\n");
    QProcessEnvironment env = outputTo(m_out);
    env.insert(QStringLiteral("ZT_GATE"), gate);
    FakeDialogs dialogs;

    QVERIFY(RunProgram(program, {}, QString(), Show, dialogs, env));
    QVERIFY(!QFileInfo::exists(m_out));

    QFile g(gate);
    QVERIFY(g.open(QIODevice::WriteOnly));
    g.close();
    QTRY_COMPARE_WITH_TIMEOUT(readLines(m_out), QStringList{"done"}, 15000);
    // Nothing of it stays behind as a child of ours, not even a zombie.
    QTRY_COMPARE_WITH_TIMEOUT(childCount(), 0, 15000);
    QCOMPARE(dialogs.shown.size(), 0);
}

void TestProgramRunner::desktopProgramForPdfs_data()
{
    QTest::addColumn<QString>("opener");    // its file name; an xdg-mime lies beside it
    QTest::addColumn<QByteArray>("answer"); // what that xdg-mime does when asked for PDFs
    QTest::addColumn<bool>("has");
    QTest::newRow("a default program") << "xdg-open" << QByteArray("echo betrachter.desktop") << true;
    QTest::newRow("none") << "xdg-open" << QByteArray("echo") << false;
    QTest::newRow("no clear answer") << "xdg-open" << QByteArray("exit 3") << true;
    QTest::newRow("another opener is not asked") << "oeffner" << QByteArray("echo") << true;
}

void TestProgramRunner::desktopProgramForPdfs()
{
    QFETCH(QString, opener);
    QFETCH(QByteArray, answer);
    QFETCH(bool, has);
    QTemporaryDir dir;
    const QString openerPath = writeScript(dir.filePath(opener), "exit 0\n");
    writeScript(dir.filePath(QStringLiteral("xdg-mime")),
                "[ \"$1 $2 $3\" = \"query default application/pdf\" ] || exit 9\n" + answer + "\n");
    QCOMPARE(DesktopHasProgramFor(openerPath, QStringLiteral("application/pdf")), has);
}

QTEST_GUILESS_MAIN(TestProgramRunner)
#include "tst_programrunner.moc"
