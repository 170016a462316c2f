/*
 * Checks how command line parameters select a job, the window or the usage text, and how the
 * collection root and the destination folder are found. The parsing and display checks call plain
 * functions with tables of input. The copy command and the chooser run against temporary folders,
 * with FakeDialogs giving queued answers and recording what was shown. One test starts the real
 * program in an environment without a display and checks its exit code and output.
 */
#include "app/commandlinemode.h"
#include "app/displaycheck.h"
#include "app/switches.h"
#include "distribute/distribution.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using Kind = FakeDialogs::Kind;

// Qt Test calls each slot ending in _data first and then runs the slot of the same name once per
// row. A column's name and type must match its QFETCH, or the test aborts.
class TestSwitches : public QObject
{
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
    void startFlags_data();
    void startFlags();
    void usageText();
    void usageOnly_data();
    void usageOnly();
    void displayAvailable_data();
    void displayAvailable();
    void withoutDisplay_data();
    void withoutDisplay();
    void commandLineRoot_data();
    void commandLineRoot();
    void programFolderWithoutTasksRefused();
    void chooserCancelled();
    void chooserCreatesMissingDirectory();
    void chooserNoKeepsItOpen();
};

// Upper and lower case count alike, and only the character after the slash decides: "/copy" gives
// C. A single parameter that is no known switch gives H. Of two parameters the first supplies the
// letter, unless it is /p and the second is one of the command line jobs.
void TestSwitches::parse_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("letter");
    QTest::addColumn<bool>("onlyPdf");
    QTest::addColumn<bool>("window");
    // H alone does not decide the mode: no parameters open the window, while "/h" with the same
    // letter does not.
    QTest::newRow("none") << QStringList{} << "H" << false << true;
    QTest::newRow("/c") << QStringList{"/c"} << "C" << false << false;
    QTest::newRow("/copy") << QStringList{"/copy"} << "C" << false << false;
    QTest::newRow("/S") << QStringList{"/S"} << "S" << false << false;
    QTest::newRow("/z") << QStringList{"/z"} << "Z" << false << false;
    QTest::newRow("/u") << QStringList{"/u"} << "U" << false << false;
    QTest::newRow("/w") << QStringList{"/w"} << "W" << false << true;
    QTest::newRow("/W") << QStringList{"/W"} << "W" << false << true;
    QTest::newRow("/b") << QStringList{"/b"} << "B" << false << true;
    QTest::newRow("/x") << QStringList{"/x"} << "X" << false << true;
    // /p counts as a flag only beside another parameter. Alone it gives H and leaves onlyPdf
    // false.
    QTest::newRow("/p alone") << QStringList{"/p"} << "H" << false << false;
    QTest::newRow("/h") << QStringList{"/h"} << "H" << false << false;
    QTest::newRow("/?") << QStringList{"/?"} << "H" << false << false;
    QTest::newRow("-c") << QStringList{"-c"} << "H" << false << false;
    QTest::newRow("c") << QStringList{"c"} << "H" << false << false;
    QTest::newRow("/a") << QStringList{"/a"} << "H" << false << false;
    QTest::newRow("/ alone") << QStringList{"/"} << "H" << false << false;
    // More than two parameters give H, even when each of them is valid.
    QTest::newRow("three") << QStringList{"/c", "/s", "/z"} << "H" << false << false;
    QTest::newRow("/p /c") << QStringList{"/p", "/c"} << "C" << true << false;
    QTest::newRow("/c /p") << QStringList{"/c", "/p"} << "C" << true << false;
    QTest::newRow("/P /S") << QStringList{"/P", "/S"} << "S" << true << false;
    QTest::newRow("/p /u") << QStringList{"/p", "/u"} << "U" << true << false;
    QTest::newRow("/u /p") << QStringList{"/u", "/p"} << "U" << true << false;
    QTest::newRow("/z /PDF") << QStringList{"/z", "/PDF"} << "Z" << true << false;
    QTest::newRow("/w /p") << QStringList{"/w", "/p"} << "W" << true << true;
    QTest::newRow("/b /p") << QStringList{"/b", "/p"} << "B" << true << true;
    QTest::newRow("/p /p") << QStringList{"/p", "/p"} << "P" << true << false;
    // Order matters for the window's letters: "/w /p" gives W and the window, but "/p /w" stays at
    // P without one. For /c either order gives C.
    QTest::newRow("/p /w") << QStringList{"/p", "/w"} << "P" << true << false;
    QTest::newRow("/c /s") << QStringList{"/c", "/s"} << "C" << false << false;
    QTest::newRow("/c x") << QStringList{"/c", "x"} << "C" << false << false;
    QTest::newRow("/c /x") << QStringList{"/c", "/x"} << "C" << false << false;
    // With two parameters the letter is the second character of the first one, whether or not a
    // slash precedes it. So "xp" gives P, and "p", which has no second character, gives a null
    // letter.
    QTest::newRow("xp /c") << QStringList{"xp", "/c"} << "P" << false << false;
    QTest::newRow("p /c") << QStringList{"p", "/c"} << QString() << false << false;
    QTest::newRow("/ /p") << QStringList{"/", "/p"} << QString() << true << false;
}

void TestSwitches::parse()
{
    QFETCH(QStringList, params);
    QFETCH(QString, letter);
    QFETCH(bool, onlyPdf);
    QFETCH(bool, window);
    const StartSwitches sw = ParseSwitches(params);
    // A null QChar put into a QString would make a string of length one, not an empty one, so it
    // is mapped by hand.
    QCOMPARE(sw.letter.isNull() ? QString() : QString(sw.letter), letter);
    QCOMPARE(sw.onlyPdf, onlyPdf);
    QCOMPARE(DecideMode(params) == StartMode::Window, window);
    // Calling again gives the same: the flag is reset on every call.
    QCOMPARE(ParseSwitches(params).onlyPdf, onlyPdf);
}

void TestSwitches::startFlags_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<int>("flags"); // web 1, book 2, ebook 4
    QTest::newRow("none") << QStringList{} << 0;
    QTest::newRow("/w") << QStringList{"/w"} << 1;
    QTest::newRow("/B") << QStringList{"/B"} << 2;
    QTest::newRow("/x") << QStringList{"/x"} << 4;
    // The parse table sends this pair to the window too, yet no generator starts there.
    QTest::newRow("/b /p") << QStringList{"/b", "/p"} << 0;
}

void TestSwitches::startFlags()
{
    QFETCH(QStringList, params);
    QFETCH(int, flags);
    const StartFlags f = WindowStartFlags(params);
    // Packing the flags into one number also catches an extra one: /x must give 4, and would give
    // 5 if the web flag were set as well.
    QCOMPARE(int(f.webAtStart) | int(f.bookAtStart) << 1 | int(f.ebookAtStart) << 2, flags);
}

void TestSwitches::usageText()
{
    // The separator is LF before CR. Eight lines need seven pairs, and the two counts below show
    // that neither character occurs outside a pair.
    const QStringList lines = UsageText().split(QStringLiteral("\n\r"));
    QCOMPARE(lines.size(), 8);
    QCOMPARE(UsageText().count(u'\n'), 7);
    QCOMPARE(UsageText().count(u'\r'), 7);
    QCOMPARE(lines.at(0), QStringLiteral("Aufruf: Zettora [ /c | /s | /z | /u ] [ /p ]"));
    QCOMPARE(lines.at(1), QString());
    QCOMPARE(lines.at(2), QStringLiteral("/c   -  Legt eine Kopie in einem einzugebendem Verzeichns ab"));
    QCOMPARE(lines.at(7), QStringLiteral("/h   -  diese Hilfe"));
}

// The parse table gives H for the first three rows and P for the next two, and both letters end in
// the usage. In the last row the first parameter decides, so /x does not open the window as it
// would alone.
void TestSwitches::usageOnly_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::newRow("/h") << QStringList{"/h"};
    QTest::newRow("/p") << QStringList{"/p"};
    QTest::newRow("three") << QStringList{"/c", "/s", "/z"};
    QTest::newRow("/p /p") << QStringList{"/p", "/p"};
    QTest::newRow("/p /w") << QStringList{"/p", "/w"};
    QTest::newRow("/a /x") << QStringList{"/a", "/x"};
}

void TestSwitches::usageOnly()
{
    QFETCH(QStringList, params);
    FakeDialogs dialogs;
    // The test never creates "/prog/": the usage must appear without a collection being there. One
    // recorded dialog also means that no chooser was opened.
    const CommandLineRun run = RunCommandLine(params, QDir::tempPath(), QStringLiteral("/prog/"), dialogs);
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().kind, Kind::Message);
    QCOMPARE(dialogs.shown.first().text, UsageText());
    QVERIFY(run.destDir.isEmpty());
    // Without a display the same parameters print the usage.
    QVERIFY(OnlyAsksForUsage(params));
}

// Environment and arguments are passed in as lists, so the cases do not depend on the session the
// test runs in.
void TestSwitches::displayAvailable_data()
{
    QTest::addColumn<QStringList>("env");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("available");
    const QStringList prog{QStringLiteral("zettora")};
    QTest::newRow("nothing") << QStringList{"HOME=/root", "PATH=/bin"} << prog << false;
    QTest::newRow("X11") << QStringList{"DISPLAY=:0"} << prog << true;
    QTest::newRow("Wayland") << QStringList{"WAYLAND_DISPLAY=wayland-0"} << prog << true;
    // A variable that is set but empty counts as no display.
    QTest::newRow("empty DISPLAY") << QStringList{"DISPLAY="} << prog << false;
    QTest::newRow("platform chosen") << QStringList{"QT_QPA_PLATFORM=offscreen"} << prog << true;
    QTest::newRow("-platform") << QStringList{} << QStringList{"zettora", "-platform", "offscreen"} << true;
    // The name has to start the entry. A plain search for "DISPLAY=" inside the text would wrongly
    // match here.
    QTest::newRow("name inside a value") << QStringList{"X=DISPLAY=:0"} << prog << false;
}

void TestSwitches::displayAvailable()
{
    QFETCH(QStringList, env);
    QFETCH(QStringList, args);
    QFETCH(bool, available);
    QCOMPARE(DisplayAvailable(env, args), available);
}

// Usage requests succeed with 0 even without a display. Whatever needs a dialog or the window ends
// with 2.
void TestSwitches::withoutDisplay_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<bool>("usage");
    QTest::newRow("/h") << QStringList{"/h"} << 0 << true;
    QTest::newRow("wrong switch") << QStringList{"/q"} << 0 << true;
    QTest::newRow("copy needs the chooser") << QStringList{"/c"} << 2 << false;
    QTest::newRow("window") << QStringList{} << 2 << false;
    QTest::newRow("web page at start") << QStringList{"/w"} << 2 << false;
}

void TestSwitches::withoutDisplay()
{
    QFETCH(QStringList, params);
    QFETCH(int, exitCode);
    QFETCH(bool, usage);
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Any one of these would make DisplayAvailable true. The rest of the environment is kept for
    // the child process.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    program.setProcessEnvironment(env);
    // ZETTORA_PROGRAM must be a macro that expands to a string literal, because QStringLiteral
    // cannot take a variable.
    program.start(QStringLiteral(ZETTORA_PROGRAM), params);
    // Returns false if the program could not be started or still runs after 30 seconds, for
    // instance because it opened a window.
    QVERIFY(program.waitForFinished(30000));
    // Checked first, because the exit code means nothing after a crash.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    const QString out = QString::fromUtf8(program.readAllStandardOutput());
    const QString err = QString::fromUtf8(program.readAllStandardError());
    if (usage) {
        // On standard output each LF-CR pair becomes a plain line feed, and one more ends the
        // text. The copy is needed because replace changes the string in place.
        QCOMPARE(out, QString(UsageText()).replace(Texts::LfCr, QStringLiteral("\n")) + u'\n');
        QVERIFY(err.isEmpty());
    } else {
        QVERIFY(out.isEmpty());
        QCOMPARE(err, Texts::NeedsDisplay + u'\n');
    }
}

// The rows fix the order of the search: the settings in the working directory, then this PC's
// section beside the program, then the program's folder. In the first row both files name a root,
// and the working directory's wins over /anderswo.
void TestSwitches::commandLineRoot_data()
{
    QTest::addColumn<QByteArray>("workIni");    // empty: no Zettora.ini in the working directory
    QTest::addColumn<QByteArray>("programIni"); // empty: none beside the program; %ROOT%, %PC%
    QTest::addColumn<QString>("expected");      // %ROOT%, %WORK%, %PROG%
    QTest::newRow("working directory's settings") << QByteArray("[Paths]\r\nroot=%ROOT%\r\n")
                                                  << QByteArray("[%PC%]\r\nRoot=/anderswo\r\n") << "%ROOT%";
    // A settings file without a root still ends the search, so the result is the working directory
    // and not the program's folder.
    QTest::newRow("empty root there: the working directory")
        << QByteArray("[Paths]\r\nroot=\r\n") << QByteArray() << "%WORK%";
    // The other PC's section stands first, so taking the first Root in the file would give /x.
    QTest::newRow("else this PC's root beside the program")
        << QByteArray() << QByteArray("[Anderer PC]\r\nRoot=/x\r\n[%PC%]\r\nRoot=%ROOT%\r\n") << "%ROOT%";
    // The placeholder expands to a folder "fehlt" below the collection, which is never created.
    QTest::newRow("a root that is gone counts as none")
        << QByteArray() << QByteArray("[%PC%]\r\nRoot=%ROOT%fehlt\r\n") << "%PROG%";
    QTest::newRow("nothing at all: the program's folder") << QByteArray() << QByteArray() << "%PROG%";
}

void TestSwitches::commandLineRoot()
{
    QFETCH(QByteArray, workIni);
    QFETCH(QByteArray, programIni);
    QFETCH(QString, expected);
    Fixture fx;
    const QString root = fx.dir(QStringLiteral("Sammlung")) + u'/';
    const QString work = fx.dir(QStringLiteral("arbeit")) + u'/';
    const QString prog = fx.dir(QStringLiteral("prog")) + u'/';
    // The lambda returns a QByteArray by value, so the reference that replace gives to the local
    // parameter does not escape.
    const auto fill = [&](QByteArray text) {
        return text.replace("%ROOT%", root.toUtf8()).replace("%PC%", "Lehrerzimmer");
    };
    // An empty column means no file at all, which is a different case from a file whose root is
    // empty.
    if (!workIni.isEmpty())
        fx.file(QStringLiteral("arbeit/Zettora.ini"), fill(workIni));
    if (!programIni.isEmpty())
        fx.file(QStringLiteral("prog/Zettora.ini"), fill(programIni));
    expected.replace(QStringLiteral("%ROOT%"), root).replace(QStringLiteral("%WORK%"), work)
        .replace(QStringLiteral("%PROG%"), prog);
    QCOMPARE(CommandLineRoot(work, prog, QStringLiteral("Lehrerzimmer")), expected);
}

void TestSwitches::programFolderWithoutTasksRefused()
{
    Fixture fx;
    const QString prog = fx.dir(QStringLiteral("bin")) + u'/';
    fx.file(QStringLiteral("bin/zettora"), "ELF");
    fx.file(QStringLiteral("bin/Zettora.ini"), "[Irgendein PC]\r\nRoot=/daten\r\n");
    FakeDialogs dialogs;
    // This answer is queued although no chooser should open. If one did, the copy could go ahead,
    // and the dialog count and the check for an empty "ziel" would show it.
    dialogs.directoryAnswers = {fx.dir(QStringLiteral("ziel"))};
    const CommandLineRun run = RunCommandLine({QStringLiteral("/c")}, fx.dir(QStringLiteral("arbeit")), prog, dialogs);
    // Said before the chooser: the program and every PC's settings stay where they are.
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.messages(), QStringList{Texts::NoCollectionHere(prog)});
    QVERIFY(run.destDir.isEmpty());
    QVERIFY(QDir(fx.root() + QStringLiteral("ziel")).isEmpty());

    // A program folder that is a collection (Windows style) is copied as ever.
    fx.task(QStringLiteral("bin/Thema/_001"), QStringLiteral("Aufgabe"));
    // A fresh recorder keeps the refusal above out of the dialogs checked below.
    FakeDialogs again;
    again.directoryAnswers = {fx.root() + QStringLiteral("ziel")};
    RunCommandLine({QStringLiteral("/c")}, fx.root() + QStringLiteral("arbeit"), prog, again);
    // The copy goes into a folder "Zet" below the chosen one, so choosing "ziel" gives "ziel/Zet".
    QCOMPARE(again.texts(Kind::Choose),
             QStringList{Texts::CopyDone(fx.root() + QStringLiteral("ziel/Zet"), false, false)});
    QVERIFY(QFileInfo(fx.root() + QStringLiteral("ziel/Zet/Thema/_001/Aufgabe.diz")).isFile());
}

// The root holds a task, so the run gets past the refusal tested above and reaches the chooser. No
// answer is queued, which stands for cancelling, and no further dialog may follow.
void TestSwitches::chooserCancelled()
{
    Fixture fx;
    fx.task(QStringLiteral("Thema/_001"), QStringLiteral("Aufgabe"));
    FakeDialogs dialogs;
    const CommandLineRun run = RunCommandLine({QStringLiteral("/c")}, QDir::tempPath(), fx.root(), dialogs);
    QVERIFY(run.destDir.isEmpty());
    QCOMPARE(dialogs.shown.size(), 1);
    QCOMPARE(dialogs.shown.first().kind, Kind::ChooseDirectory);
}

void TestSwitches::chooserCreatesMissingDirectory()
{
    Fixture fx;
    // Neither "neu" nor "tiefer" exists, so the question has to appear. After a yes the path comes
    // back exactly as typed.
    const QString typed = fx.root() + QStringLiteral("neu/tiefer");
    FakeDialogs dialogs;
    dialogs.directoryAnswers = {typed};
    dialogs.confirmAnswers = {true};
    QCOMPARE(ChooseDestination(dialogs, QStringLiteral("Ziel")), typed);
    // Made by the command once it accepts the place, not by the chooser.
    QVERIFY(!QFileInfo::exists(typed));
    QCOMPARE(dialogs.texts(Kind::Confirm), QStringList{Texts::CreateMissingDirectory(typed)});
}

void TestSwitches::chooserNoKeepsItOpen()
{
    Fixture fx;
    const QString typed = fx.root() + QStringLiteral("neu");
    const QString existing = fx.dir(QStringLiteral("da"));
    FakeDialogs dialogs;
    // The first answer is missing on disk and its creation is declined, so the chooser opens again
    // and takes the second. That one exists and needs no question, so one confirm answer is
    // enough.
    dialogs.directoryAnswers = {typed, existing};
    dialogs.confirmAnswers = {false};
    QCOMPARE(ChooseDestination(dialogs, QStringLiteral("Ziel")), existing);
    QVERIFY(!QFileInfo::exists(typed));
    // Two entries show that the chooser was opened twice with the same title. The extra
    // parentheses keep the macro from splitting the list at its comma.
    QCOMPARE(dialogs.texts(Kind::ChooseDirectory), (QStringList{QStringLiteral("Ziel"), QStringLiteral("Ziel")}));
}

// Creates no GUI application, so these tests run without a display. Dialogs are faked, and the
// real program runs as a separate process.
QTEST_GUILESS_MAIN(TestSwitches)
#include "tst_switches.moc"
