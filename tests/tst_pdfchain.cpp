/*
 * Tests that a task's problem and solution sheets become PDFs by way of latex, dvips and
 * Ghostscript, and that failures turn into the right messages. The first tests only compare the
 * argument lists from PdfChain::steps. The next runs PdfRegeneration against small shell scripts
 * that log what they were given, and the rest run the real programs. Those follow one path: build
 * a collection in a scratch directory, place old PDFs or faulty sources in it, run the
 * regeneration for one task, then compare the messages, the record and the files on disk.
 */
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "typeset/programvalues.h"
#include "typeset/pdfchain.h"
#include "typeset/pdfregeneration.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "util/stringutil.h"
#include "typeset/latexlog.h"
#include "util/texts.h"
#include "testtools.h"
#include "texcollection.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

using Kind = FakeDialogs::Kind;
using Document = PdfChain::Document;

namespace {

const QString Root = TexCollection::Root;

// The texts of a run's messages, in the order the caller tells them.
QStringList texts(const PdfRegeneration::Result &result)
{
    QStringList out;
    for (const PdfRegeneration::Message &m : result.messages)
        out << m.text;
    return out;
}

} // namespace

// Qt Test runs the private slots in the order declared here, with initTestCase first. A slot named
// like a test plus "_data" fills the table for that test, which then runs once per row, so the two
// names must stay in step.
class TestPdfChain : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void argumentStrings_data();
    void argumentStrings();
    void failuresAndMessages_data();
    void failuresAndMessages();
    void hostileRootIsOneArgumentEach_data();
    void hostileRootIsOneArgumentEach();

    // From here on each test starts the real programs and skips itself when m_haveTools is false.
    // The tests above compare strings or run shell scripts, so they give a result on a machine
    // without TeX too.
    void rebuildsBothPdfsWithTheTasksText();
    void emptySourceIsNamedNotTypeset_data();
    void emptySourceIsNamedNotTypeset();
    void linkTaskRebuildsItsTarget();
    void wrongTexDirectory();
    void latexErrorsEndAndLaterRunsWork();
    void errorLeadsToTheSourceLine_data();
    void errorLeadsToTheSourceLine();
    void includeDirectoryReachesTeX();
    void hostileRootBuildsBothPdfsAndRunsNothingElse();

private:
    // Set once in initTestCase and only read afterwards. It stays false until then, so a test that
    // asks too early would skip rather than fail.
    bool m_haveTools = false;
};

void TestPdfChain::initTestCase()
{
    m_haveTools = haveTexTools();
}

void TestPdfChain::argumentStrings_data()
{
    // The enum travels through the table as an int: each row casts it to int and the test casts it
    // back with Document(document).
    QTest::addColumn<int>("document");
    QTest::addColumn<QString>("include");
    QTest::addColumn<QStringList>("expected"); // each step: the program and its arguments, joined by "|"

    // The output directory loses the root's trailing slash, while the file paths keep it as their
    // separator. Ghostscript's output is a bare name, so the PDF lands in the directory the
    // program is started in. The include directory shows up in none of the expected arguments.
    QTest::newRow("problem, root with blanks")
        << int(Document::Problem) << "/usr/local/texmf inc"
        << QStringList{
               "/opt/tex bin/latex|-interaction=nonstopmode|-output-directory=/home/lehrer/Meine Aufgaben"
               "|/home/lehrer/Meine Aufgaben/UebAufg.tex",
               "/opt/tex bin/dvips|-P|pdf|-o|/home/lehrer/Meine Aufgaben/UebAufg.ps"
               "|/home/lehrer/Meine Aufgaben/UebAufg.dvi",
               "/opt/gs dir/gs|-sPAPERSIZE=a4|-dSAFER|-dBATCH|-dNOPAUSE|-sDEVICE=pdfwrite|-sOutputFile=Aufgabe.pdf"
               "|-c|save|pop|-f|/home/lehrer/Meine Aufgaben/UebAufg.ps",
           };
    // An empty include directory gives the same argument shapes as a set one; only the wrapper's
    // and the PDF's names differ from the row above.
    QTest::newRow("solution, empty include")
        << int(Document::Solution) << ""
        << QStringList{
               "/opt/tex bin/latex|-interaction=nonstopmode|-output-directory=/home/lehrer/Meine Aufgaben"
               "|/home/lehrer/Meine Aufgaben/UebAufgLoes.tex",
               "/opt/tex bin/dvips|-P|pdf|-o|/home/lehrer/Meine Aufgaben/UebAufgLoes.ps"
               "|/home/lehrer/Meine Aufgaben/UebAufgLoes.dvi",
               "/opt/gs dir/gs|-sPAPERSIZE=a4|-dSAFER|-dBATCH|-dNOPAUSE|-sDEVICE=pdfwrite|-sOutputFile=Loesung.pdf"
               "|-c|save|pop|-f|/home/lehrer/Meine Aufgaben/UebAufgLoes.ps",
           };
}

void TestPdfChain::argumentStrings()
{
    QFETCH(int, document);
    QFETCH(QString, include);
    QFETCH(QStringList, expected);

    ProgramValues values;
    values.RootDir = QStringLiteral("/home/lehrer/Meine Aufgaben/");
    values.MikTexDir = QStringLiteral("/opt/tex bin/");
    values.GhostScriptDir = QStringLiteral("/opt/gs dir/");
    values.IncludeDir = include;
    // The platform is fixed to Posix, so the expected strings hold on whatever system the test
    // runs. Nothing is started here, which is why the directories need not exist.
    const auto steps = PdfChain::steps(Document(document), values, ProgramNames::of(ProgramNames::Platform::Posix));
    QStringList actual;
    // Joining with a bar shows where each argument ends: an argument with a blank stays in one
    // piece between two bars, while a wrongly split one would gain a bar. This needs test values
    // that hold no bar themselves.
    for (const PdfChain::Step &s : steps)
        actual << (QStringList{s.program} + s.arguments).join(u'|');
    QCOMPARE(actual, expected);
}

void TestPdfChain::hostileRootIsOneArgumentEach_data()
{
    // Each root must end in a slash, because the test cuts exactly one character off it to get the
    // expected output directory.
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("texNamesRoot"); // latex is given the wrapper's full path

    // The raw string ends only at a parenthesis directly followed by a quote, so the quotes and
    // "(INJECTED)" are part of the path. Read by a careless splitter, the path would break up into
    // a -c option with PostScript code after it.
    QTest::newRow("quote injects Ghostscript code")
        << R"(/home/lehrer/p" -c "(INJECTED) = flush" -f "/)" << false;
    // With the final slash cut off, the output directory ends in a backslash. On a Windows command
    // line, a backslash before a closing quote makes that quote part of the text, so the argument
    // would run on into the next one.
    QTest::newRow("component ending in a backslash") << R"(/home/lehrer/a\/b\/)" << false;
    // Two backslashes stand before the quote here. Windows programs commonly read backslashes
    // before a quote in pairs, so to come back unchanged they must be written as four, plus a
    // fifth for the quote itself.
    QTest::newRow("backslash before a quote") << R"(/srv/x\\"y/)" << false;
    QTest::newRow("command substitution and semicolon") << "/srv/$(touch x); y z/" << true;
    QTest::newRow("TeX comment and active characters") << "/srv/50% ~neu^2/" << false;
    QTest::newRow("line break") << "/srv/zwei\nZeilen/" << false;
    QTest::newRow("ordinary blanks") << "/home/lehrer/Meine Aufgaben/" << true;
}

void TestPdfChain::hostileRootIsOneArgumentEach()
{
    QFETCH(QString, root);
    QFETCH(bool, texNamesRoot);

    ProgramValues values;
    values.RootDir = root;
    values.IncludeDir = root + QStringLiteral("inc");
    values.MikTexDir = QStringLiteral("/usr/bin/");
    values.GhostScriptDir = QStringLiteral("/usr/bin/");
    for (const Document document : {Document::Problem, Document::Solution}) {
        const QString base = PdfChain::wrapperBase(document);
        const auto steps = PdfChain::steps(document, values, ProgramNames::of(ProgramNames::Platform::Posix));
        // Has to come before the indexing below: QCOMPARE leaves the test on failure, so steps[0]
        // to steps[2] are never read from a shorter list.
        QCOMPARE(steps.size(), 3);
        // Where the root holds characters TeX would act on, latex gets the bare wrapper name:
        // "/srv/50% ~neu^2/" gives "UebAufg.tex". For "/home/lehrer/Meine Aufgaben/" it gets the
        // whole path, "/home/lehrer/Meine Aufgaben/UebAufg.tex". Blanks, a dollar sign and a
        // semicolon do not force the short form.
        const QString wrapper = (texNamesRoot ? root : QString()) + base + QStringLiteral(".tex");
        QCOMPARE(steps[0].arguments,
                 (QStringList{"-interaction=nonstopmode", "-output-directory=" + root.chopped(1), wrapper}));
        // dvips and Ghostscript are given full paths for each root, also where latex gets only the
        // bare name. Each path must be a single list element, whatever quotes or blanks it holds.
        QCOMPARE(steps[1].arguments, (QStringList{"-P", "pdf", "-o", root + base + ".ps", root + base + ".dvi"}));
        QCOMPARE(steps[2].arguments,
                 (QStringList{"-sPAPERSIZE=a4", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                              "-sOutputFile=" + PdfChain::pdfName(document), "-c", "save", "pop", "-f",
                              root + base + ".ps"}));
        // Started on Windows, each program reads the same arguments back from its line.
        for (const PdfChain::Step &step : steps)
            QCOMPARE(SplitCommandLine(CommandLineText(step.arguments)), step.arguments);
    }
}

void TestPdfChain::failuresAndMessages_data()
{
    QTest::addColumn<QString>("missing");     // the stand-in taken away
    QTest::addColumn<QStringList>("markers"); // files in the task that make a stand-in write nothing
    QTest::addColumn<QStringList>("ran");     // sheet, program, argument count; in any order
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("reshown");
    QTest::addColumn<QStringList>("renewed"); // the PDFs made anew

    const QString latex = ProgramNames::native().latex;
    // The test leaves out the program whose name equals this one. It asks for the name with its
    // own bin directory, so both calls must return the same name for the row to take Ghostscript
    // away.
    const QString gs = ProgramNames::native().ghostScriptExe(QString());
    const QString p = Texts::ProblemPdfFailed;
    const QString s = Texts::SolutionPdfFailed();
    // The expected text is the error number, a blank and the system's own wording; ENOENT is 2.
    // Taking the wording from strerror keeps the comparison right when the system speaks another
    // language.
    const QString notThere = QStringLiteral("2 ") + QString::fromLocal8Bit(strerror(ENOENT));
    // The numbers are the argument counts each script must see. dvips, for example, gets -P, pdf,
    // -o, the .ps and the .dvi, which makes 5. A root name split at a blank or a quote would raise
    // a count and fail the row.
    const QStringList problem{"UebAufg latex 3", "UebAufg dvips 5", "UebAufg gs 11"};
    const QStringList solution{"UebAufgLoes latex 3", "UebAufgLoes dvips 5", "UebAufgLoes gs 11"};

    QTest::newRow("everything starts")
        << QString() << QStringList() << problem + solution << QStringList() << true
        << QStringList{"Aufgabe.pdf", "Loesung.pdf"};
    // A program that is not there is found before anything runs; each sheet says so.
    QTest::newRow("latex missing")
        << latex << QStringList() << QStringList() << QStringList{notThere, p, notThere, s} << false
        << QStringList();
    QTest::newRow("Ghostscript missing")
        << gs << QStringList() << QStringList() << QStringList{notThere, p, notThere, s} << false
        << QStringList();
    // The marker stops only the problem sheet: its latex runs, leaves no .dvi, and neither dvips
    // nor Ghostscript follows. The solution sheet still goes through all three programs, so one
    // message and one new PDF are expected.
    QTest::newRow("problem's latex makes no page")
        << QString() << QStringList{"UebAufg.nodvi"} << QStringList{"UebAufg latex 3"} + solution
        << QStringList{Texts::LatexFailedWithoutError(QString())} << true << QStringList{"Loesung.pdf"};
    // The dvips script ends with exit code 0 here although it wrote nothing. The row therefore
    // demands that the missing .ps is noticed without help from the exit code, and that
    // Ghostscript is not started for this sheet.
    QTest::newRow("solution's dvips makes no PostScript")
        << QString() << QStringList{"UebAufgLoes.nops"}
        << problem + QStringList{"UebAufgLoes latex 3", "UebAufgLoes dvips 5"} << QStringList{Texts::NoPsMade}
        << true << QStringList{"Aufgabe.pdf"};
}

// Puts executable scripts under the programs' names into a bin directory and runs the regeneration
// on them. Each script appends one line to a shared log, and that log is compared with the row.
// The PDFs' first bytes tell which of them were made anew.
void TestPdfChain::failuresAndMessages()
{
    QFETCH(QString, missing);
    QFETCH(QStringList, markers);
    QFETCH(QStringList, ran);
    QFETCH(QStringList, messages);
    QFETCH(bool, reshown);
    QFETCH(QStringList, renewed);

    // Stand-ins for the programs, with the real ones' arguments, in a root whose name a
    // shell or TeX would take apart. Each notes its sheet, its name, how many arguments
    // it got and where it ran; a marker file "SHEET.nodvi" or "SHEET.nops" in the task
    // makes latex or dvips write nothing.
    const char latexScript[] = R"(#!/bin/sh
for a; do case "$a" in -output-directory=*) out="${a#-output-directory=}";; *.tex) w="$a";; esac; done
b=$(basename "$w" .tex)
printf '%s latex %s|%s\n' "$b" "$#" "$PWD" >> "$LOG"
[ -e "$b.nodvi" ] && exit 1
printf '%s' "$b" > "$out/$b.dvi"
)";
    // The argument count is saved first because the loop shifts the arguments away. The marker is
    // looked up by a bare name, so it is found only if the script is started in the task's
    // directory. The .dvi is copied as it is, which hands the sheet's name on to the next step.
    const char dvipsScript[] = R"(#!/bin/sh
n=$#
while [ $# -gt 0 ]; do case "$1" in -o) shift; o="$1";; *.dvi) i="$1";; esac; shift; done
b=$(basename "$i" .dvi)
printf '%s dvips %s|%s\n' "$b" "$n" "$PWD" >> "$LOG"
[ -e "$b.nops" ] && exit 0
cp "$i" "$o"
)";
    // Writes to the output name exactly as given. That name is relative, so the PDF reaches the
    // task only if the task is the working directory. The doubled percent signs are printf's way
    // to print one, so the file begins with "%PDF-1.4", which the test checks below.
    const char gsScript[] = R"(#!/bin/sh
for a; do case "$a" in -sOutputFile=*) o="${a#-sOutputFile=}";; *.ps) i="$a";; esac; done
b=$(basename "$i" .ps)
printf '%s gs %s|%s\n' "$b" "$#" "$PWD" >> "$LOG"
{ printf '%%PDF-1.4 '; cat "$i"; printf '\n%%%%EOF\n'; } > "$o"
)";

    Fixture fx;
    // One directory name with quotes, a backslash before a blank, a command substitution and a
    // semicolon. If a shell ever expanded it, a file named PWNED would appear, and the end of the
    // test looks for one.
    const QString hostile = QStringLiteral(R"(Sammlung p" -c "x\ $(touch PWNED); b)");
    // The log lies outside the collection's root; inside it, the listing of the root's files below
    // would no longer match.
    const QString log = fx.root() + QStringLiteral("programs.log");
    const ProgramNames &names = ProgramNames::native();
    const QString bin = fx.dir(QStringLiteral("bin")) + u'/';
    const std::pair<QString, const char *> programs[] = {
        {names.latex, latexScript}, {names.dvips, dvipsScript}, {names.ghostScriptExe(bin), gsScript}};
    for (const auto &[name, script] : programs) {
        // Leaving the script out is all it takes to make the program missing: the bin directory
        // exists, but starting that name gives ENOENT.
        if (name == missing)
            continue;
        // The script's "$LOG" is replaced together with its double quotes by the log's path in
        // single quotes, so the script needs no variable from its environment.
        const QString path = fx.file(QStringLiteral("bin/") + name,
                                     QByteArray(script).replace("\"$LOG\"", "'" + log.toUtf8() + "'"));
        // Without the execute bit the system would refuse to start the script, and each row would
        // look like a missing program.
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    }
    ProgramValues values;
    values.RootDir = fx.dir(hostile) + u'/';
    values.MikTexDir = bin;
    values.GhostScriptDir = bin;
    // What the wrappers contain plays no part here, as the scripts only use their names.
    fx.file(hostile + QStringLiteral("/UebAufg.tex"), "Rahmen\n");
    fx.file(hostile + QStringLiteral("/UebAufgLoes.tex"), "Rahmen\n");
    const QString task = fx.task(hostile + QStringLiteral("/T/_001"), QStringLiteral("Aufgabe")) + u'/';
    // Old PDFs that do not begin with "%PDF", so a file left alone can be told from one written
    // anew.
    for (const QString &pdf : {QStringLiteral("Aufgabe.pdf"), QStringLiteral("Loesung.pdf")})
        fx.file(hostile + QStringLiteral("/T/_001/") + pdf, "alt");
    for (const QString &marker : std::as_const(markers))
        fx.file(hostile + QStringLiteral("/T/_001/") + marker);
    FakeDialogs dialogs;
    PdfRegeneration regeneration(values, dialogs, names);

    const PdfRegeneration::Result result = regeneration.run(task);
    QCOMPARE(result.solutionStarted, reshown);
    // "Protokoll" has something to say for both sheets, also when nothing could run.
    QVERIFY(!regeneration.record().problem.isEmpty());
    QVERIFY(!regeneration.record().solution.isEmpty());

    // The two sheets run side by side: what each ran counts, not the order.
    QStringList lines = QString::fromUtf8(readAll(log)).split(u'\n', Qt::SkipEmptyParts);
    QStringList started;
    for (const QString &line : std::as_const(lines)) {
        // A log line looks like "UebAufg latex 3|/path/of/task". The part before the first bar is
        // collected for the comparison; the rest is the working directory, which the shell gives
        // without the task's trailing slash. Taking everything after the first bar keeps the path
        // in one piece.
        started << line.section(u'|', 0, 0);
        QCOMPARE(line.section(u'|', 1), ExcludeBackslash(task));
    }
    started.sort();
    ran.sort();
    QCOMPARE(started, ran);
    QCOMPARE(texts(result), messages);
    // Told by the caller: nothing shown here, no progress window either.
    QCOMPARE(dialogs.shown.size(), 0);
    for (const QString &pdf : {QStringLiteral("Aufgabe.pdf"), QStringLiteral("Loesung.pdf")})
        QCOMPARE(readAll(task + pdf).startsWith("%PDF"), renewed.contains(pdf));
    // No scratch file in the collection, and nothing ran the substitution.
    QCOMPARE(QDir(values.RootDir).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"UebAufg.tex", "UebAufgLoes.tex"}));
    // Walks the whole scratch directory, hidden entries included. The test is on the end of the
    // path, since the root's own name already contains "PWNED" but ends in "; b".
    QDirIterator it(fx.root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(!it.next().endsWith(QStringLiteral("PWNED")), qPrintable(it.filePath()));
}

// Uses a rare word in each source, so finding it in the PDF's text proves which source went in.
// The problem sheet must hold only its own word, so that no solution is given away; the solution
// sheet must hold both.
void TestPdfChain::rebuildsBothPdfsWithTheTasksText()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    const QString task = c.writeTask(QStringLiteral("Analysis/_001"), "Bestimme die Zitronenfalterkurve.",
                                "Die Ableitung ist Schmetterling.");
    // Both PDFs exist beforehand with useless content, so the checks below also prove that an
    // existing file is replaced.
    c.fx.file(Root + QStringLiteral("Analysis/_001/Aufgabe.pdf"), "alt");
    c.fx.file(Root + QStringLiteral("Analysis/_001/Loesung.pdf"), "alt");
    FakeDialogs dialogs;
    PdfRegeneration regeneration(c.values, dialogs);

    const PdfRegeneration::Result result = regeneration.run(task);
    QVERIFY(result.solutionStarted);
    QCOMPARE(texts(result), QStringList());
    QCOMPARE(dialogs.shown.size(), 0);
    const QString problem = pdfText(task + QStringLiteral("Aufgabe.pdf"));
    QVERIFY2(problem.contains(QStringLiteral("Zitronenfalterkurve")), qPrintable(problem));
    QVERIFY2(!problem.contains(QStringLiteral("Schmetterling")), qPrintable(problem));
    const QString solution = pdfText(task + QStringLiteral("Loesung.pdf"));
    QVERIFY2(solution.contains(QStringLiteral("Zitronenfalterkurve")), qPrintable(solution));
    QVERIFY2(solution.contains(QStringLiteral("Schmetterling")), qPrintable(solution));
    // No scratch file in the collection: the chain works in a temporary directory.
    const QStringList rootFiles = QDir(c.root).entryList(QDir::Files | QDir::Hidden);
    for (const QString &name : rootFiles)
        QVERIFY2(name.endsWith(QStringLiteral(".tex")) || name.endsWith(QStringLiteral(".pdf")), qPrintable(name));
}

void TestPdfChain::emptySourceIsNamedNotTypeset_data()
{
    QTest::addColumn<QByteArray>("problem");
    QTest::addColumn<QByteArray>("solution");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("keptPdf"); // the sheet that is not made keeps its old file
    QTest::newRow("empty solution") << QByteArray("Bestimme Zitronenfalter.") << QByteArray()
                                    << QStringLiteral("Loesung.tex ist leer") << QStringLiteral("Loesung.pdf");
    QTest::newRow("solution only comments") << QByteArray("Bestimme Zitronenfalter.") << QByteArray("% spaeter")
                                            << Texts::SourceOnlyComments(QStringLiteral("Loesung.tex"))
                                            << QStringLiteral("Loesung.pdf");
    // Two blanks count as empty, just like a file of no bytes. The other sheet is still made, so
    // only one message is expected.
    QTest::newRow("empty problem") << QByteArray("  ") << QByteArray("Zitronenfalter.")
                                   << QStringLiteral("Aufgabe.tex ist leer") << QStringLiteral("Aufgabe.pdf");
}

void TestPdfChain::emptySourceIsNamedNotTypeset()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    QFETCH(QByteArray, problem);
    QFETCH(QByteArray, solution);
    QFETCH(QString, message);
    QFETCH(QString, keptPdf);
    TexCollection c;
    const QString task = c.writeTask(QStringLiteral("Analysis/_001"), problem, solution);
    c.fx.file(Root + QStringLiteral("Analysis/_001/Aufgabe.pdf"), "alt");
    c.fx.file(Root + QStringLiteral("Analysis/_001/Loesung.pdf"), "alt");
    FakeDialogs dialogs;
    PdfRegeneration regeneration(c.values, dialogs);
    const PdfRegeneration::Result result = regeneration.run(task);
    QCOMPARE(texts(result), QStringList{message});
    // "Zur Stelle" opens the empty source.
    QCOMPARE(result.messages.first().source, task + QString(keptPdf).replace(QStringLiteral(".pdf"), QStringLiteral(".tex")));
    QCOMPARE(result.messages.first().line, 1);
    QCOMPARE(readAll(task + keptPdf), QByteArray("alt"));
    const QString other = keptPdf == QLatin1String("Aufgabe.pdf") ? QStringLiteral("Loesung.pdf")
                                                                  : QStringLiteral("Aufgabe.pdf");
    QVERIFY2(pdfText(task + other).contains(QStringLiteral("Zitronenfalter")), qPrintable(pdfText(task + other)));
}

// The link lies in Wiederholung/_001 and names Analysis\_001, written with a backslash, as its
// target. Running the regeneration for the link's node must put both PDFs into the target's
// directory and none beside the link.
void TestPdfChain::linkTaskRebuildsItsTarget()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    c.writeTask(QStringLiteral("Analysis/_001"), "Ziel der Verknuepfung Kolibri.", "Antwort Kolibri.");
    c.fx.link(Root + QStringLiteral("Wiederholung/_001"), QStringLiteral("Verweis"),
              QStringLiteral("Analysis\\_001"));
    CollectionTree tree;
    tree.setRootDir(c.root);
    LoadCollection(tree);
    const TreeNode *link = nullptr;
    tree.forEach([&link](TreeNode *n) {
        if (n->label == QStringLiteral("Verweis"))
            link = n;
    });
    // The search leaves the pointer null when no node has the label, so this stops the test before
    // NodePath uses it.
    QVERIFY(link);

    FakeDialogs dialogs;
    PdfRegeneration regeneration(c.values, dialogs);
    QVERIFY(regeneration.run(NodePath(link)).solutionStarted);

    QVERIFY(pdfText(c.root + QStringLiteral("Analysis/_001/Loesung.pdf")).contains(QStringLiteral("Antwort Kolibri")));
    QVERIFY(pdfText(c.root + QStringLiteral("Analysis/_001/Aufgabe.pdf")).contains(QStringLiteral("Kolibri")));
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("Wiederholung/_001/Aufgabe.pdf")));
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("Wiederholung/_001/Loesung.pdf")));
}

void TestPdfChain::wrongTexDirectory()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    const QString task = c.writeTask(QStringLiteral("Analysis/_001"), "Text.", "Text.");
    c.fx.file(Root + QStringLiteral("Analysis/_001/Loesung.pdf"), "alt");
    // This directory is never created. The Ghostscript directory keeps its value, so the TeX
    // programs alone are what cannot be found.
    c.values.MikTexDir = c.fx.root() + QStringLiteral("kein TeX/");
    FakeDialogs dialogs;
    PdfRegeneration regeneration(c.values, dialogs);

    const PdfRegeneration::Result result = regeneration.run(task);
    QVERIFY(!result.solutionStarted);

    const QString started = QStringLiteral("2 ") + QString::fromLocal8Bit(strerror(ENOENT));
    QCOMPARE(texts(result), (QStringList{started, Texts::ProblemPdfFailed, started, Texts::SolutionPdfFailed()}));
    // None of them leads to a place in a source.
    for (const PdfRegeneration::Message &m : result.messages)
        QVERIFY2(m.source.isEmpty(), qPrintable(m.text));
    QCOMPARE(readAll(task + QStringLiteral("Loesung.pdf")), QByteArray("alt"));
}

// One PdfRegeneration object serves four runs: a good task, one with an undefined command, one
// with a missing input, and the last again after repair. The expected lists hold only the current
// run's messages, so anything carried over from an earlier run would show.
void TestPdfChain::latexErrorsEndAndLaterRunsWork()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    const QString good = c.writeTask(QStringLiteral("A/_001"), "Erste Aufgabe Pinguin.", "Loesung Pinguin.");
    // An undefined command: latex goes on in nonstopmode and would still make a page,
    // but a document with errors is not made.
    const QString faulty = c.writeTask(QStringLiteral("A/_002"), "Zeile eins.\n\n\\gibtsnicht Zweite Aufgabe Robbe.",
                                  "Robbe.");
    // Only the problem's old PDF is laid down here. That lets the test check both outcomes of a
    // failed run: an existing PDF keeps its content, and a missing one is not created.
    c.fx.file(Root + QStringLiteral("A/_002/Aufgabe.pdf"), "alt A");
    // A missing input ends latex without any page.
    const QString broken = c.writeTask(QStringLiteral("A/_003"), "Gut.", "Erste Zeile.\n\\input{fehlt}");
    c.fx.file(Root + QStringLiteral("A/_003/Aufgabe.pdf"), "alt");
    c.fx.file(Root + QStringLiteral("A/_003/Loesung.pdf"), "alt");
    FakeDialogs dialogs;
    PdfRegeneration regeneration(c.values, dialogs);

    PdfRegeneration::Result result = regeneration.run(good);
    QVERIFY(result.solutionStarted);
    QCOMPARE(texts(result), QStringList());

    // Both chains meet the error in Aufgabe.tex; the old PDF stays, none is made anew,
    // and the task is worth showing again.
    result = regeneration.run(faulty);
    QVERIFY(result.solutionStarted);
    const QString undefined
        = QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 3: Unbekannter Befehl \\gibtsnicht – Undefined control sequence.");
    QCOMPARE(texts(result), (QStringList{undefined, undefined}));
    for (const PdfRegeneration::Message &m : std::as_const(result.messages)) {
        QCOMPARE(m.source, faulty + QStringLiteral("Aufgabe.tex"));
        QCOMPARE(m.line, 3);
    }
    QCOMPARE(readAll(faulty + QStringLiteral("Aufgabe.pdf")), QByteArray("alt A"));
    QVERIFY(!QFileInfo::exists(faulty + QStringLiteral("Loesung.pdf")));

    // The problem compiles and is replaced; the solution's error is in its own file.
    result = regeneration.run(broken);
    QVERIFY(result.solutionStarted);
    // The \input stands on the solution's second line. TeX adds the ending itself, so the source's
    // "fehlt" appears as "fehlt.tex" in the message.
    QCOMPARE(texts(result),
             QStringList{QStringLiteral("LaTeX-Fehler in Loesung.tex, Zeile 2: Datei nicht gefunden – LaTeX Error: File `fehlt.tex' not found.")});
    QCOMPARE(result.messages.first().source, broken + QStringLiteral("Loesung.tex"));
    QVERIFY(pdfText(broken + QStringLiteral("Aufgabe.pdf")).contains(QStringLiteral("Gut")));
    QCOMPARE(readAll(broken + QStringLiteral("Loesung.pdf")), QByteArray("alt"));

    // Repaired, the same task builds again.
    c.fx.file(Root + QStringLiteral("A/_003/Loesung.tex"), "Auch repariert.\n");
    result = regeneration.run(broken);
    QCOMPARE(texts(result), QStringList());
    QVERIFY(pdfText(broken + QStringLiteral("Loesung.pdf")).contains(QStringLiteral("Auch repariert")));
    QCOMPARE(dialogs.shown.size(), 0);
    // Nothing but the wrappers' scratch files in the root: no half-made PDF.
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("UebAufg.pdf")));
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("UebAufgLoes.pdf")));
}

// Each row gives a source with one fault and what the first message must say about it. Texts that
// end in TeX's own wording are compared whole; for the overlong line and the shared header only
// the beginning is fixed.
void TestPdfChain::errorLeadsToTheSourceLine_data()
{
    QTest::addColumn<QByteArray>("problem");
    QTest::addColumn<QByteArray>("header"); // kopf.tex in the include directory
    QTest::addColumn<QString>("text");      // how the message begins ...
    QTest::addColumn<bool>("whole");        // ... or all of it
    QTest::addColumn<int>("line");          // where "Zur Stelle" leads; 0: not offered
    QTest::addColumn<QString>("excerpt");   // in the problem's record

    QTest::newRow("environment left open at line 12")
        << QByteArray("a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n\\begin{itemize}\n\\item x") << QByteArray()
        << QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 12: Umgebung nicht geschlossen – LaTeX Error: "
                          "\\begin{itemize} on input line 12 ended by \\end{document}.")
        << true << 12 << QStringLiteral("on input line 12");
    // latex tells only its terminal and stops; that names the file and line.
    QTest::newRow("line of 300,000 characters")
        << QByteArray("Kurz.\n") + QByteArray(300000, 'x') << QByteArray()
        << QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 2: ") + Texts::TexLineTooLong << false << 2
        << QStringLiteral("-interaction=nonstopmode");
    // A shared header is not the task's to fix: the message only.
    QTest::newRow("error in a shared header")
        << QByteArray("\\input{kopf} Eigene Zeile.") << QByteArray("Kopf.\n\\gibtsnicht\n")
        << QStringLiteral("LaTeX-Fehler in ") << false << 0 << QStringLiteral("gibtsnicht");
    // The name must stop before the brace: \Rmn, not \Rmn{4}. The excerpt has a line break at both
    // ends, so TeX's help text must stand in the record as a line of its own.
    QTest::newRow("undefined command, named")
        << QByteArray("Text.\nDie Zahl \\Rmn{4}.") << QByteArray()
        << QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 2: Unbekannter Befehl \\Rmn – Undefined control sequence.")
        << true << 2 << QStringLiteral("\nThe control sequence at the end of the top line\n");
    // Not typeset at all: the empty source is named, and "Zur Stelle" opens it.
    QTest::newRow("empty Aufgabe.tex")
        << QByteArray() << QByteArray() << QStringLiteral("Aufgabe.tex ist leer") << true << 1
        << QStringLiteral("Aufgabe.tex ist leer");
}

void TestPdfChain::errorLeadsToTheSourceLine()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    QFETCH(QByteArray, problem);
    QFETCH(QByteArray, header);
    QFETCH(QString, text);
    QFETCH(bool, whole);
    QFETCH(int, line);
    QFETCH(QString, excerpt);
    TexCollection c;
    // Only a row with a header gets the file and an include directory; the others run with the
    // collection's own setting. The value is set before the PdfRegeneration below is built from
    // it.
    if (!header.isEmpty()) {
        c.fx.file(QStringLiteral("gemeinsame Dateien/kopf.tex"), header);
        c.values.IncludeDir = c.fx.root() + QStringLiteral("gemeinsame Dateien");
    }
    const QString task = c.writeTask(QStringLiteral("A/_001"), problem, "Loesung.");
    FakeDialogs dialogs;
    PdfRegeneration regeneration(c.values, dialogs);
    const PdfRegeneration::Result result = regeneration.run(task);
    QVERIFY(result.solutionStarted);

    // The problem's message comes first; only an error in the task's own source leads
    // to a place.
    QVERIFY(!result.messages.isEmpty());
    const PdfRegeneration::Message &first = result.messages.first();
    if (whole)
        QCOMPARE(first.text, text);
    else
        QVERIFY2(first.text.startsWith(text), qPrintable(first.text));
    const QString record = regeneration.record().problem;
    QVERIFY2(record.contains(excerpt), qPrintable(record));
    // With 0 the fault lies in the shared header: the message must name kopf.tex but carry no
    // source, so there is no place to jump to.
    if (line > 0) {
        QCOMPARE(first.source, task + QStringLiteral("Aufgabe.tex"));
        QCOMPARE(first.line, line);
    } else {
        QVERIFY2(first.text.contains(QStringLiteral("kopf.tex")), qPrintable(first.text));
        QVERIFY(first.source.isEmpty());
    }
}

// The header lies in the include directory and not in the task, so its words can reach the PDF
// only if TeX searches that directory. The directory's name has a blank, which must not cut the
// search path short.
void TestPdfChain::includeDirectoryReachesTeX()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    TexCollection c;
    c.fx.file(QStringLiteral("gemeinsame Dateien/kopf.tex"), "Gemeinsamer Kopf Seeadler.\n");
    c.values.IncludeDir = c.fx.root() + QStringLiteral("gemeinsame Dateien");
    const QString task = c.writeTask(QStringLiteral("A/_001"), "\\input{kopf} Eigene Zeile.", "Fertig.");
    FakeDialogs dialogs;
    PdfRegeneration regeneration(c.values, dialogs);

    QVERIFY(regeneration.run(task).solutionStarted);
    const QString text = pdfText(task + QStringLiteral("Aufgabe.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Gemeinsamer Kopf Seeadler")), qPrintable(text));
}

void TestPdfChain::hostileRootBuildsBothPdfsAndRunsNothingElse()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    // Every trick at once: a quote that would end the argument and pass PostScript to
    // Ghostscript, a component ending in a backslash, a command substitution, a
    // semicolon and blanks.
    const QString hostile = QStringLiteral(R"(Sammlung p" -c "(INJECTED) = flush" -f "x\/a\ $(touch PWNED); b)");
    // The slash within the name makes it two nested directories, the first of them ending in a
    // backslash. This puts a backslash in front of a separator as well as in front of a blank.
    Fixture fx;
    const QString root = fx.dir(hostile + u'/');
    QVERIFY2(QFileInfo(root).isDir(), qPrintable(root));
    // The wrappers name their inputs without a path, so TeX has to find Aufgabe.tex and
    // Loesung.tex in the task although the wrapper itself lies in the root.
    fx.file(hostile + QStringLiteral("/UebAufg.tex"),
            "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
    fx.file(hostile + QStringLiteral("/UebAufgLoes.tex"),
            "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\par Loesung:\n"
            "\\input{Loesung}\n\\end{document}\n");
    fx.task(hostile + QStringLiteral("/T/_001"), QStringLiteral("Aufgabe"));
    fx.file(hostile + QStringLiteral("/T/_001/Aufgabe.tex"), "Frage Feldhase.\n");
    fx.file(hostile + QStringLiteral("/T/_001/Loesung.tex"), "Antwort Feldhase.\n");
    const QString task = root + QStringLiteral("T/_001/");

    ProgramValues values;
    values.RootDir = root;
    values.MikTexDir = toolDir("latex");
    values.GhostScriptDir = toolDir("gs");
    FakeDialogs dialogs;
    PdfRegeneration regeneration(values, dialogs);

    const PdfRegeneration::Result result = regeneration.run(task);
    QVERIFY(result.solutionStarted);
    QCOMPARE(texts(result), QStringList());
    // TeX Live's latex gets no -include-directory= (it would warn on every run).
    const QString record = regeneration.record().problem;
    QVERIFY2(!record.contains(QStringLiteral("-include-directory=")), qPrintable(record));
    const QString problem = pdfText(task + QStringLiteral("Aufgabe.pdf"));
    QVERIFY2(problem.contains(QStringLiteral("Frage Feldhase")), qPrintable(problem));
    const QString solution = pdfText(task + QStringLiteral("Loesung.pdf"));
    QVERIFY2(solution.contains(QStringLiteral("Antwort Feldhase")), qPrintable(solution));
    // Nothing ran the substitution, wherever it would have run.
    QDirIterator it(fx.root(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        QVERIFY2(it.next().endsWith(QStringLiteral("PWNED")) == false, qPrintable(it.filePath()));
    // The scratch directory does not cover the test's own working directory, where a shell started
    // from here would have created the file, so it is checked separately.
    QVERIFY(!QFileInfo::exists(QDir::currentPath() + QStringLiteral("/PWNED")));
}

// Supplies a main with a QCoreApplication, so the tests need no display. The .moc file has to be
// included after the class because the Q_OBJECT class is declared in a source file instead of a
// header.
QTEST_GUILESS_MAIN(TestPdfChain)
#include "tst_pdfchain.moc"
