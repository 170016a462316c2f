/*
 * Checks the two scripts that turn a task's TeX sources into PDFs: the Windows batch file is
 * compared as a list of lines, the shell script is written to disk and also run. ProgramValues
 * carries the directories in, and BatchScript turns them into lines or into a file. Where the
 * shell script runs, the script and its environment are built inside a Fixture directory, then
 * runScript starts it with the task directory as its argument. One test swaps the TeX and
 * Ghostscript programs for recording scripts and compares their calls with PdfChain::steps, while
 * another uses the real tools and reads the PDFs back. The remaining two go through
 * BatchScriptWriter and look at what the dialogs were told.
 */
#include "fakedialogs.h"
#include "fixture.h"
#include "settings/batchscriptwriter.h"
#include "typeset/batchscript.h"
#include "typeset/isolatedchain.h"
#include "typeset/programvalues.h"
#include "settings/startsequence.h"
#include "typeset/pdfchain.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "util/texts.h"
#include "testtools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Makes missing parent directories first. A failed open returns silently, so the trouble shows up
// later, when the calls recorded by the program are missing.
void writeExecutable(const QString &path, const QByteArray &text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return;
    f.write(text);
    f.close();
    // Adds the execute bits to the permissions the new file already has, so that the script can
    // start it by its path.
    f.setPermissions(f.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// Runs a script with one argument; false when it did not end in time.
bool runScript(const QString &script, const QString &argument, const QProcessEnvironment &env = {})
{
    // An empty env leaves the process with the environment of the test. The exit code is not
    // looked at: a script that ends with an error still gives true, and callers judge it by the
    // files it left.
    QProcess p;
    if (!env.isEmpty())
        p.setProcessEnvironment(env);
    // A program that asks for input meets the end of the file at once and cannot hold the test
    // until the time limit of two minutes.
    p.setStandardInputFile(QProcess::nullDevice());
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(script, {argument});
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit;
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot of the same name without that ending.
class TestBatchScript : public QObject
{
    Q_OBJECT

private slots:
    void batchFileLines();
    void batchFileVariants_data();
    void batchFileVariants();
    void shellScriptHandsTheSameArguments_data();
    void shellScriptHandsTheSameArguments();
    void shellScriptIsWrittenRunnable();
    void shellScriptMakesTheTasksPdfs_data();
    void shellScriptMakesTheTasksPdfs();
    void failureToWriteIsShownAndTheStartGoesOn();
};

// Pins the whole batch file for one set of values. The root has a blank, so the entire option
// "-output-directory=..." is quoted and loses the trailing slash of RootDir, while the include
// option without a blank stays bare. Program paths are quoted even without blanks, as the
// Ghostscript line shows.
void TestBatchScript::batchFileLines()
{
    ProgramValues v;
    v.RootDir = QStringLiteral("/home/lehrer/Meine Aufgaben/");
    v.MikTexDir = QStringLiteral("/opt/MiKTeX 2.9/miktex/bin/");
    v.GhostScriptDir = QStringLiteral("/opt/gs/bin/"); // holds neither program
    v.IncludeDir = QStringLiteral("/home/lehrer/texmf");

    // Each argument quoted only where the Windows rules need it.
    const QStringList expected{
        "@echo off",
        "",
        "rem mkpdf.bat - erzeugt PDF-Dateien Aufgabe.pdf und Loesung.pdf",
        "rem aus den Fragmenten Aufgabe.tex und Loesung.tex und den Dateien",
        "rem /home/lehrer/Meine Aufgaben/UebAufg.tex und /home/lehrer/Meine Aufgaben/UebAufgLoes.tex",
        "",
        "rem Verzeichnis einstellen",
        "cd %1",
        "rem Aufgabe.pdf erzeugen",
        "echo Aufgabe.pdf wird erzeugt",
        R"("/opt/MiKTeX 2.9/miktex/bin/latex.exe" -interaction=nonstopmode -include-directory=/home/lehrer/texmf "-output-directory=/home/lehrer/Meine Aufgaben" "/home/lehrer/Meine Aufgaben/UebAufg.tex")",
        R"("/opt/MiKTeX 2.9/miktex/bin/dvips.exe" -P pdf -o "/home/lehrer/Meine Aufgaben/UebAufg.ps" "/home/lehrer/Meine Aufgaben/UebAufg.dvi")",
        R"("/opt/gs/bin/gswin64c.exe" -sPAPERSIZE=a4 -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=Aufgabe.pdf -c save pop -f "/home/lehrer/Meine Aufgaben/UebAufg.ps")",
        "rem Loesung.pdf erzeugen",
        "echo Loesung.pdf wird erzeugt",
        R"("/opt/MiKTeX 2.9/miktex/bin/latex.exe" -interaction=nonstopmode -include-directory=/home/lehrer/texmf "-output-directory=/home/lehrer/Meine Aufgaben" "/home/lehrer/Meine Aufgaben/UebAufgLoes.tex")",
        R"("/opt/MiKTeX 2.9/miktex/bin/dvips.exe" -P pdf -o "/home/lehrer/Meine Aufgaben/UebAufgLoes.ps" "/home/lehrer/Meine Aufgaben/UebAufgLoes.dvi")",
        R"("/opt/gs/bin/gswin64c.exe" -sPAPERSIZE=a4 -dSAFER -dBATCH -dNOPAUSE -sDEVICE=pdfwrite -sOutputFile=Loesung.pdf -c save pop -f "/home/lehrer/Meine Aufgaben/UebAufgLoes.ps")",
    };
    const QStringList actual = BatchScript::batchLines(v);
    // A wrong count ends the test here, which keeps at(i) within range in the loop.
    QCOMPARE(actual.size(), 18);
    for (int i = 0; i < expected.size(); ++i)
        QCOMPARE(actual.at(i), expected.at(i));
}

void TestBatchScript::batchFileVariants_data()
{
    QTest::addColumn<QString>("include");
    QTest::addColumn<QStringList>("gsFiles");
    QTest::addColumn<QString>("g");
    QTest::addColumn<QString>("latexArguments");

    // Quoted only where the Windows rules need it; an empty include directory is an
    // option without a value.
    const QString args = QStringLiteral(R"(-interaction=nonstopmode -include-directory=%1 "-output-directory=/r s" "/r s/UebAufg.tex")");
    QTest::newRow("empty include") << "" << QStringList{"gswin64c.exe"} << "gswin64c.exe" << args.arg("");
    // With both programs present the 32-bit one wins; the 64-bit name is used when it stands alone
    // and also when neither file exists.
    QTest::newRow("both Ghostscript programs")
        << "/inc" << QStringList{"gswin32c.exe", "gswin64c.exe"} << "gswin32c.exe" << args.arg("/inc");
    QTest::newRow("only the 32-bit one") << "" << QStringList{"gswin32c.exe"} << "gswin32c.exe" << args.arg("");
    QTest::newRow("neither") << "" << QStringList() << "gswin64c.exe" << args.arg("");
}

void TestBatchScript::batchFileVariants()
{
    QFETCH(QString, include);
    QFETCH(QStringList, gsFiles);
    QFETCH(QString, g);
    QFETCH(QString, latexArguments);

    Fixture fx;
    const QString gsDir = fx.dir(QStringLiteral("gs dir/"));
    for (const QString &f : gsFiles)
        fx.file(QStringLiteral("gs dir/") + f);
    // MikTexDir stays empty on purpose, so the latex line has to begin with the bare program name.
    ProgramValues v;
    v.RootDir = QStringLiteral("/r s/");
    v.GhostScriptDir = gsDir;
    v.IncludeDir = include;

    const QStringList lines = BatchScript::batchLines(v);
    // An empty TeX directory leaves the bare name for the search path.
    QCOMPARE(lines.at(10), QStringLiteral("\"latex.exe\" ") + latexArguments);
    QVERIFY2(lines.at(12).startsWith(u'"' + gsDir + g + QStringLiteral("\" ")), qPrintable(lines.at(12)));
    QVERIFY2(lines.at(17).startsWith(u'"' + gsDir + g + QStringLiteral("\" ")), qPrintable(lines.at(17)));
}

// Each root name ends up inside paths that the shell script must carry unchanged through its own
// quoting. The last row does the same for the include directory, which reaches latex through
// TEXINPUTS.
void TestBatchScript::shellScriptHandsTheSameArguments_data()
{
    QTest::addColumn<QString>("rootName");
    QTest::addColumn<QString>("include");

    QTest::newRow("blanks") << "Meine Sammlung" << "";
    QTest::newRow("quotes") << R"(Lehrer's "Aufgaben")" << "";
    QTest::newRow("shell characters") << R"($HOME `id` \ ; & | *)" << "";
    QTest::newRow("line break") << "Zeile\nzwei" << "";
    QTest::newRow("include directory") << "Sammlung" << "gemeinsam 'inc'";
}

void TestBatchScript::shellScriptHandsTheSameArguments()
{
    QFETCH(QString, rootName);
    QFETCH(QString, include);

    Fixture fx;
    // Stand-ins for the three programs record how they were called, and what the
    // output directory holds when latex starts.
    const QString bin = fx.dir(QStringLiteral("bin 'x'/"));
    // Each call is appended as its own path, working directory, TEXINPUTS and arguments, every one
    // ended by NUL, and then the byte 1. latex with arguments a and b gives "latex path,
    // directory, TEXINPUTS=, a, b". NUL cannot occur in an argument, so blanks and line breaks
    // survive. The loop cuts the option at its first equals sign and lists that directory into a
    // second log.
    const QByteArray record = "#!/bin/sh\n{ printf '%s\\0' \"$0\" \"$(pwd)\" \"TEXINPUTS=${TEXINPUTS-}\" \"$@\"; "
                              "printf '\\001'; } >> \"$ZT_LOG\"\n"
                              "for a; do case \"$a\" in -output-directory=*) ls \"${a#*=}\" >> \"$ZT_LOG.ls\";; esac; done\n";
    for (const char *name : {"latex", "dvips", "gs"})
        writeExecutable(bin + QString::fromLatin1(name), record);
    const QString log = fx.root() + QStringLiteral("log");
    const QString temp = fx.dir(QStringLiteral("temp"));

    ProgramValues v;
    v.RootDir = fx.dir(rootName + u'/');
    v.MikTexDir = bin;
    v.GhostScriptDir = bin;
    v.IncludeDir = include.isEmpty() ? QString() : fx.dir(include);
    const QString task = fx.dir(rootName + QStringLiteral("/T 1/_001"));
    for (const char *wrapper : {"/UebAufg.tex", "/UebAufgLoes.tex"})
        fx.file(rootName + QLatin1String(wrapper), "Rahmen\n");
    QString error;
    QVERIFY2(BatchScript::write(v, &error), qPrintable(error));

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The log path travels in the environment, so the recording scripts need no quoting of their
    // own. TMPDIR moves the scratch directory into the fixture, where leftovers can be seen.
    env.insert(QStringLiteral("ZT_LOG"), log);
    env.insert(QStringLiteral("TMPDIR"), temp);
    // A value inherited from the user's shell would mix with the one the script sets and spoil the
    // comparison.
    env.remove(QStringLiteral("TEXINPUTS"));
    QVERIFY(runScript(BatchScript::scriptPath(v), task, env));

    QList<QStringList> actual;
    const QList<QByteArray> calls = readAll(log).split('\x01');
    // The piece after the last end mark is empty and is skipped.
    for (const QByteArray &call : calls) {
        if (call.isEmpty())
            continue;
        QStringList words = QString::fromUtf8(call).split(QChar(0));
        words.removeLast(); // after the last NUL
        actual << words;
    }
    // Two documents times three programs: latex, dvips and gs for the problem, then the same for
    // the solution.
    QCOMPARE(actual.size(), 6);
    // The scratch directory the script made, as latex was told.
    const QString scratch = actual.first().filter(QStringLiteral("-output-directory=")).value(0).section(u'=', 1);
    // The name is random, so it is taken from the first latex call and used below to build the
    // expected calls. If the option were absent, the string would be empty and this check would
    // fail.
    QVERIFY2(scratch.startsWith(temp + QStringLiteral("/zettora-")), qPrintable(scratch));

    // What the program runner would hand each program of the isolated chain, in order.
    QList<QStringList> expected;
    const ProgramNames &names = ProgramNames::native();
    bool copies = false;
    for (const auto document : {PdfChain::Document::Problem, PdfChain::Document::Solution}) {
        const QString wrapper = v.RootDir + PdfChain::wrapperBase(document) + QStringLiteral(".tex");
        // The expectation comes from the same chain the program runner uses, so a change to its
        // arguments that the shell script does not follow fails here.
        const auto steps
            = PdfChain::steps(v, names, scratch, wrapper, scratch + u'/' + PdfChain::pdfName(document));
        for (int i = 0; i < steps.size(); ++i) {
            // Step 0 is latex, the one step that gets the include directory. The colon at the end
            // makes TeX go on to its default search path after that directory.
            const QString texInputs = i == 0 && !include.isEmpty() ? v.IncludeDir + u':' : QString();
            // Same order as the record: program, working directory, TEXINPUTS, arguments. The
            // working directory is the task's for all steps.
            expected << (QStringList{steps[i].program, task, QStringLiteral("TEXINPUTS=") + texInputs}
                         + steps[i].arguments);
        }
        // When copies are used, the first latex call sees UebAufg.tex and the second sees that
        // copy still there beside UebAufgLoes.tex, which makes three names in the listing.
        copies = PdfChain::latexInput(wrapper) != wrapper;
    }
    QCOMPARE(actual, expected);
    // A wrapper TeX cannot be handed by its path waits there as a copy when latex starts.
    QCOMPARE(readAll(log + QStringLiteral(".ls")),
             copies ? QByteArray("UebAufg.tex\nUebAufg.tex\nUebAufgLoes.tex\n") : QByteArray());
    // The scratch directory goes at the end; no PDF was made, none was put in place.
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    QCOMPARE(QDir(task).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

void TestBatchScript::shellScriptIsWrittenRunnable()
{
    Fixture fx;
    ProgramValues v;
    v.RootDir = fx.dir(QStringLiteral("Meine Sammlung/"));
    // An older script with Windows line ends is in the way, so the test also shows that it is
    // replaced and not added to.
    fx.file(QStringLiteral("Meine Sammlung/mkpdf.sh"), "alt\r\n");
    BatchScriptWriter script;
    StartSequence::ScriptWriter &writer = script;
    FakeDialogs dialogs;
    writer.writeScript(v, dialogs);

    // Success is silent: the dialogs are for failures.
    QCOMPARE(dialogs.shown.size(), 0);
    const QString path = v.RootDir + QStringLiteral("mkpdf.sh");
    QCOMPARE(BatchScript::scriptPath(v), path);
    const QByteArray text = readAll(path);
    QVERIFY(text.startsWith("#!/bin/sh\n"));
    // A carriage return would become part of the interpreter's name or of a command's last word.
    QVERIFY(!text.contains('\r'));
    QCOMPARE(text.count('\n'), 29);
    // Without the exit, a failed cd would let the programs run in the caller's directory.
    QVERIFY(text.contains("\ncd \"$1\" || exit 1\n"));
    // The single quotes delay the expansion of tmp until the script ends, and the trap also fires
    // when it ends early. The inner double quotes keep a path with blanks in one piece.
    QVERIFY(text.contains("\ntrap 'rm -rf \"$tmp\"' EXIT\n"));
    QVERIFY(QFileInfo(path).isExecutable());
}

void TestBatchScript::shellScriptMakesTheTasksPdfs_data()
{
    QTest::addColumn<QByteArray>("input");    // how the wrappers name the task's sources
    QTest::addColumn<QByteArray>("solution"); // the task's Loesung.tex
    QTest::addColumn<bool>("solutionMade");

    const QByteArray solution = "Skript Loesung Eichhorn.\n";
    // The value is put behind the base name, giving \input{Aufgabe.tex} here and \input{Aufgabe}
    // in the next row; both must find the task's file.
    QTest::newRow("with extension") << QByteArray(".tex") << solution << true;
    QTest::newRow("without extension") << QByteArray() << solution << true;
    // No page, no PDF: the old one stays.
    QTest::newRow("empty solution") << QByteArray() << QByteArray() << false;
}

void TestBatchScript::shellScriptMakesTheTasksPdfs()
{
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, solution);
    QFETCH(bool, solutionMade);
    // dvips is taken from the directory of latex, and pdftotext is needed by the test itself to
    // read the results.
    if (toolDir("latex").isEmpty() || toolDir("gs").isEmpty() || toolDir("pdftotext").isEmpty())
        QSKIP("latex, gs or pdftotext is missing");
    // The root holds templates of the task's sources and its picture; the task's own
    // are typeset.
    const auto picture = [](const char *text) {
        // A small EPS picture whose visible content is the given text, so the extracted PDF text
        // tells which of two pictures of the same name was used. The bounding box gives latex its
        // size.
        return QByteArray("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 200 30\n"
                          "/Helvetica findfont 12 scalefont setfont 10 10 moveto (")
            + text + ") show\nshowpage\n";
    };
    Fixture fx;
    const QString rel = QStringLiteral("Meine Sammlung/");
    fx.file(rel + QStringLiteral("UebAufg.tex"), "\\documentclass{article}\n\\usepackage{graphicx}\n\\begin{document}\n"
                                                 "\\input{Aufgabe" + input + "}\n\\end{document}\n");
    fx.file(rel + QStringLiteral("UebAufgLoes.tex"),
            "\\documentclass{article}\n\\begin{document}\n\\input{Loesung" + input + "}\n\\end{document}\n");
    // These share their names with the task's files, and each carries the word Vorlage. Should TeX
    // search the root before the task, that word would turn up in the PDF.
    fx.file(rel + QStringLiteral("Aufgabe.tex"), "Vorlage Aufgabe \\includegraphics{bild}\n");
    fx.file(rel + QStringLiteral("Loesung.tex"), "Vorlage Loesung.\n");
    fx.file(rel + QStringLiteral("bild.eps"), picture("Bild der Vorlage"));
    fx.task(rel + QStringLiteral("Analysis/_001"), QStringLiteral("Aufgabe"));
    fx.file(rel + QStringLiteral("Analysis/_001/Aufgabe.tex"), "Skript Aufgabe Eichhorn. \\includegraphics{bild}\n");
    fx.file(rel + QStringLiteral("Analysis/_001/Loesung.tex"), solution);
    fx.file(rel + QStringLiteral("Analysis/_001/bild.eps"), picture("Bild der Aufgabe"));
    // Plain text instead of a real PDF, so a kept file can be told from a new one by its bytes.
    fx.file(rel + QStringLiteral("Analysis/_001/Loesung.pdf"), "alt");
    ProgramValues v;
    v.RootDir = fx.root() + rel;
    v.MikTexDir = toolDir("latex");
    v.GhostScriptDir = toolDir("gs");
    QString error;
    QVERIFY2(BatchScript::write(v, &error), qPrintable(error));
    // Read after the script is written, so mkpdf.sh is in the list and any later difference comes
    // from the run.
    QStringList rootBefore = QDir(v.RootDir).entryList(QDir::Files | QDir::Hidden);
    const QString temp = fx.dir(QStringLiteral("temp"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), temp);

    const QString task = v.RootDir + QStringLiteral("Analysis/_001");
    QVERIFY(runScript(BatchScript::scriptPath(v), task, env));
    const QString problemText = pdfText(task + QStringLiteral("/Aufgabe.pdf"));
    QVERIFY2(problemText.contains(QStringLiteral("Skript Aufgabe Eichhorn")), qPrintable(problemText));
    QVERIFY2(problemText.contains(QStringLiteral("Bild der Aufgabe")), qPrintable(problemText));
    QVERIFY2(!problemText.contains(QStringLiteral("Vorlage")), qPrintable(problemText));
    // The 1 at the end is the page number that the article class prints in the footer.
    if (solutionMade)
        QCOMPARE(pdfText(task + QStringLiteral("/Loesung.pdf")), QStringLiteral("Skript Loesung Eichhorn. 1"));
    else
        QCOMPARE(readAll(task + QStringLiteral("/Loesung.pdf")), QByteArray("alt"));
    // Nothing written into the root, nothing left behind.
    QCOMPARE(QDir(v.RootDir).entryList(QDir::Files | QDir::Hidden), rootBefore);
    QCOMPARE(QDir(temp).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    // No auxiliary, log, DVI or PostScript file may remain beside the sources. Sorting is by
    // character code, which puts the lower-case bild.eps last.
    QStringList taskFiles = QDir(task).entryList(QDir::Files | QDir::Hidden);
    taskFiles.sort();
    QCOMPARE(taskFiles,
             (QStringList{"Aufgabe.diz", "Aufgabe.pdf", "Aufgabe.tex", "Loesung.pdf", "Loesung.tex", "bild.eps"}));
}

void TestBatchScript::failureToWriteIsShownAndTheStartGoesOn()
{
    Fixture fx;
    // A root that cannot take the script: a file stands where its directory should be.
    fx.file(QStringLiteral("Zettora.ini"),
            ("[PC]\r\nRoot=" + fx.root() + "\r\nMikTex=\r\nGhostScript=\r\nnurPDF=0\r\n").toUtf8());
    // Creating this file turns mkpdf.sh into a directory that is not empty, so no script can be
    // written under that name.
    fx.file(QStringLiteral("mkpdf.sh/blocker"));
    FakeDialogs dialogs;
    BatchScriptWriter writer;
    // The second value names the section of Zettora.ini from which the start reads its
    // directories.
    StartSequence start({fx.root(), QStringLiteral("PC")}, dialogs);
    start.setScriptWriter(&writer);

    const ProgramValues values = start.run();

    // The values from the file still come back, so the failed script did not stop the start.
    QCOMPARE(values.RootDir, fx.root());
    QCOMPARE(dialogs.messages().size(), 1);
    // Built with an empty reason, this is the fixed beginning of the message. The shown text must
    // be longer, which proves that a reason follows without depending on the system's wording.
    const QString prefix = Texts::CannotWriteFile(fx.root() + QStringLiteral("mkpdf.sh"), QString());
    const QString shown = dialogs.messages().first();
    QVERIFY2(shown.startsWith(prefix) && shown.size() > prefix.size(), qPrintable(shown));
}

// Runs without a display, since the dialogs are fakes. The moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestBatchScript)
#include "tst_batchscript.moc"
