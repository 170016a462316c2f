/*
 * Checks how a list of chosen tasks becomes two LaTeX sheets, one with the problems and one with
 * each solution set below its problem, and how these become PDFs in a folder below .blatt. The
 * tests up to sourcesWithoutTextListedAndMarked, and the one on UTF-8 collections, call
 * WorksheetSources::build and compare lines in memory, so they need no TeX. The others run
 * WorksheetMaker on a copy of the sample collection or on a generated one, with FakeDialogs giving
 * the answers, and read the finished PDFs back as text. Each test makes its own collection, so no
 * state passes from one to the next. Tests that expect an old sheet to survive run the maker
 * twice, since the first run has to produce the files that the second must leave alone.
 */
#include "distribute/archiveexport.h"
#include "distribute/collectioncopier.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "publish/collectionfiles.h"
#include "publish/usagelist.h"
#include "publish/worksheet.h"
#include "publish/worksheetmaker.h"
#include "publish/worksheetsources.h"
#include "publish/worksheetusage.h"
#include "typeset/programvalues.h"
#include "util/stringutil.h"
#include "util/texts.h"
#include "testtools.h"
#include "collectiongenerator.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

#include <cerrno>

#include <zip.h>

namespace {

// Windows-1252 text with CRLF line ends. The commented \begin{document} stands before the real
// one, so a search that ignored comments would cut the preamble one line too early. The \input
// line lies behind the preamble and must not reach a sheet.
const QByteArray Wrapper = "% Rahmen\r\n\\documentclass{article}\r\n\\usepackage{graphicx}\r\n"
                           "% \\begin{document} im Kommentar z\xE4" "hlt nicht\r\n\\begin{document}\r\n"
                           "\\input{Aufgabe}\r\n\\end{document}\r\n";

// A collection with a wrapper and tasks whose sources are given line by line.
struct Sheet {
    // Owns the directory that root and sheetDir point into, so both paths are of use only as long
    // as this struct lives.
    Fixture fx;
    Worksheet sheet;
    QString root;
    // Has no slash at its end, so the tests put one before each file name.
    QString sheetDir;

    // The wrapper has to exist before build runs, because a sheet without a header file of its own
    // takes its preamble from there. A test can overwrite it afterwards, as the UTF-8 test does.
    Sheet()
    {
        root = fx.root();
        fx.file(QStringLiteral("UebAufg.tex"), Wrapper);
        sheetDir = fx.dir(QStringLiteral(".blatt/Blatt 1"));
    }

    // Writes both source files as raw bytes, so the caller decides on encoding and line ends. The
    // order of the calls is the order on the sheet: the first task becomes number 1. The function
    // must return void because QVERIFY leaves it with a plain return.
    void task(const QString &rel, const QString &label, const QByteArray &problem,
              const QByteArray &solution)
    {
        fx.task(rel, label);
        fx.file(rel + QStringLiteral("/Aufgabe.tex"), problem);
        fx.file(rel + QStringLiteral("/Loesung.tex"), solution);
        QVERIFY(sheet.add(root, rel));
    }
};

// The lines from the title heading on, without the header.
QStringList body(const WorksheetSources::Document &doc)
{
    // Returns an empty list if there is no title heading, which then fails the comparison in the
    // test. The size of the result also tells how long the header is: all lines less these.
    const QStringList &lines = doc.text.lines;
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (lines[i].startsWith(QStringLiteral("\\section*{")))
            return lines.mid(i);
    return {};
}

// A copy of the sample collection with the real TeX programs.
struct Sample {
    // A copy, because the tests add tasks, break sources and let the maker write its sheets into
    // the collection.
    Fixture fx;
    ProgramValues values;
    Worksheet sheet;

    // Copies first and adds the tasks afterwards, since they are looked up below the new root.
    Sample()
    {
        const QString from = QStringLiteral(ZETTORA_EXAMPLES);
        QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            // Cuts off the examples directory and the slash behind it: with from = "/x/ex", the
            // path "/x/ex/A/_001/Aufgabe.tex" gives "A/_001/Aufgabe.tex". The constant therefore
            // has to come without a slash at its end.
            const QString to = fx.root() + path.mid(from.size() + 1);
            // QFile::copy creates no directories, so the target's folder must be there first.
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(path, to);
        }
        values.RootDir = fx.root();
        values.MikTexDir = toolDir("latex");
        values.GhostScriptDir = toolDir("gs");
        // Chosen across two topics, in an order the tree would not give.
        for (const char *rel : {"Stochastik/_001", "Analysis/Integralrechnung/_001", "Lineare Algebra/_001"})
            sheet.add(fx.root(), QString::fromLatin1(rel));
        // Also the name of the sheet's folder, which sheetDir() below repeats. A test that changes
        // the title gets another folder.
        sheet.title = QStringLiteral("Übungsblatt 3");
    }
    // Ends with a slash, unlike the member of the same name in Sheet, so file names are appended
    // directly.
    QString sheetDir() const { return fx.root() + QStringLiteral(".blatt/Übungsblatt 3/"); }
};

// Files with the ending .neu are what a run has not yet put in place of the old ones. Hidden files
// are searched too, so that one with a leading dot does not go unnoticed. The list is also empty
// when the directory does not exist.
QStringList pendingFiles(const QString &dir)
{
    return QDir(dir).entryList({QStringLiteral("*.neu")}, QDir::Files | QDir::Hidden);
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data supplies rows to the one named
// before the ending, which then runs once for each row.
class TestWorksheetMaking : public QObject
{
    Q_OBJECT

private slots:
    void numbersInWorksheetOrderWithSolutions();
    void picturesRenamedAndCopied();
    void headerFilesWhenPresent();
    void fallbackPreambleWithTitle();
    void headingForLabelsWithLatexCharacters();
    void unreadableTaskStops_data();
    void unreadableTaskStops();
    void sourcesWithoutTextListedAndMarked_data();
    void sourcesWithoutTextListedAndMarked();
    void sourcesWithoutTextAsked_data();
    void sourcesWithoutTextAsked();
    void utf8CollectionGivesUtf8Sheets();
    void typesetsTheSampleSheet();
    void typesetsAUtf8Sheet();
    void latexErrorNamesTheTaskAndKeepsThePdfs();
    void missingLatexReportedOnce();
    void cancelLeavesTheOldSheet();
    void sheetFolderOutsideRefused();
    void copiesAndArchivesHoldNoWorksheets();
};

void TestWorksheetMaking::numbersInWorksheetOrderWithSolutions()
{
    Sheet s;
    s.sheet.title = QStringLiteral("Übungsblatt 3");
    // Added in this order; the tree would sort them the other way round.
    s.task(QStringLiteral("Stochastik/_001"), QStringLiteral("Würfel"),
           "% Kommentar\r\n\\underline{\\textbf{Zwei W\xFC" "rfel}}\\\\\r\nText W\r\n",
           "% Kopf\r\nL\xF6sung W\r\n");
    s.task(QStringLiteral("Analysis/_001"), QStringLiteral("Kettenregel"), "% oben\r\nText K\r\n",
           "L\xF6sung K\r\n");
    WorksheetSources src;
    QString error;
    QVERIFY2(src.build(s.root, s.sheet, s.sheetDir, &error), qPrintable(error));

    // Every heading starts at the margin, the first one after the title as the others.
    QCOMPARE(body(src.problems), (QStringList{
        QStringLiteral("\\section*{Übungsblatt 3}"),
        QStringLiteral("% Kommentar"),
        QStringLiteral("\\noindent"),
        QStringLiteral("\\underline{\\textbf{Aufgabe 1: Zwei Würfel}}\\\\"),
        QStringLiteral("Text W"), QString(), QString(),
        // No heading line of its own: one made from the label, numbered all the same.
        QStringLiteral("% oben"),
        QStringLiteral("\\noindent"),
        QStringLiteral("\\underline{\\textbf{Aufgabe 2: Kettenregel}}\\\\"),
        QStringLiteral("Text K"), QString(), QString(),
        QStringLiteral("\\end{document}")}));
    // The same tasks with the same numbers, but each problem is followed at once by its solution.
    // Leading comments stay above the heading, and a solution without a heading gets one with the
    // number of its problem.
    QCOMPARE(body(src.combined), (QStringList{
        QStringLiteral("\\section*{Übungsblatt 3 -- Lösungen}"),
        QStringLiteral("% Kommentar"),
        QStringLiteral("\\noindent"),
        QStringLiteral("\\underline{\\textbf{Aufgabe 1: Zwei Würfel}}\\\\"),
        QStringLiteral("Text W"), QString(), QString(),
        QStringLiteral("% Kopf"),
        QStringLiteral("\\noindent"),
        QStringLiteral("\\underline{\\textbf{Lösung 1}}\\\\"),
        QStringLiteral("Lösung W"), QString(), QString(),
        QStringLiteral("% oben"),
        QStringLiteral("\\noindent"),
        QStringLiteral("\\underline{\\textbf{Aufgabe 2: Kettenregel}}\\\\"),
        QStringLiteral("Text K"), QString(), QString(),
        QStringLiteral("\\noindent"),
        QStringLiteral("\\underline{\\textbf{Lösung 2}}\\\\"),
        QStringLiteral("Lösung K"), QString(), QString(),
        QStringLiteral("\\end{document}")}));
    QVERIFY(src.withoutText.isEmpty());

    // Each line knows its task and its line in the task's file.
    const int header = int(src.combined.text.lines.size() - body(src.combined).size());
    const auto origin = [&](int bodyLine) {
        return src.originOf(WorksheetSources::CombinedFile, header + bodyLine);
    };
    QCOMPARE(origin(1).task, -1);                  // title
    QCOMPARE(origin(5).task, 0);                   // Text W
    QCOMPARE(origin(5).line, 3);
    QVERIFY(!origin(5).solution);
    QCOMPARE(origin(11).line, 2);                  // Lösung W, below the heading put in
    QVERIFY(origin(11).solution);
    QCOMPARE(origin(10).line, 0);                  // the heading itself
    QCOMPARE(origin(9).line, 0);                   // and what starts it at the margin
    QCOMPARE(origin(17).task, 1);                  // Text K
    QCOMPARE(origin(17).line, 2);
    // A line number outside the text, here 0, belongs to no task.
    QCOMPARE(src.originOf(WorksheetSources::ProblemFile, 0).task, -1);
}

// Pictures of different tasks may share a name, yet all land in one folder, so each gets a new
// name there. Problems count as aImage, solutions as lImage, and both counters run on from task to
// task: kreis in the second task is aImage002. The picture parabel is used by a problem and by its
// solution and is therefore copied under both names.
void TestWorksheetMaking::picturesRenamedAndCopied()
{
    Sheet s;
    s.task(QStringLiteral("A/_001"), QStringLiteral("eins"),
           "\\includegraphics[width=3cm]{parabel}\r\n", "\\includegraphics{parabel}\r\n");
    s.task(QStringLiteral("A/_002"), QStringLiteral("zwei"), "\\includegraphics{kreis}\r\n",
           "\\mapleplot{plot}\r\n");
    // Short marker texts are enough, as LaTeX does not run here. Their differing contents show
    // below which file was copied to which name.
    s.fx.file(QStringLiteral("A/_001/parabel.eps"), "%!PS parabel");
    s.fx.file(QStringLiteral("A/_002/kreis.eps"), "%!PS kreis");
    s.fx.file(QStringLiteral("A/_002/plot.eps"), "%!PS plot");
    WorksheetSources src;
    QVERIFY(src.build(s.root, s.sheet, s.sheetDir, nullptr));
    QVERIFY(src.problems.text.lines.contains(QStringLiteral("\\includegraphics[width=3cm]{aImage001}")));
    QVERIFY(src.problems.text.lines.contains(QStringLiteral("\\includegraphics{aImage002}")));
    QVERIFY(src.combined.text.lines.contains(QStringLiteral("\\includegraphics{lImage001}")));
    // The argument of \mapleplot is a picture name as well and has to be replaced, or the sheet
    // would look for a file that is not in its folder.
    QVERIFY(src.combined.text.lines.contains(QStringLiteral("\\mapleplot{lImage002}")));
    // Building writes nothing; the maker copies once every target passed the check.
    QVERIFY(!QFileInfo::exists(s.sheetDir + QStringLiteral("/aImage001.eps")));
    CollectionFiles files(s.root);
    BookTaskRewriter::copy(files, src.pictures);
    QCOMPARE(readAll(s.sheetDir + QStringLiteral("/aImage001.eps")), QByteArray("%!PS parabel"));
    QCOMPARE(readAll(s.sheetDir + QStringLiteral("/aImage002.eps")), QByteArray("%!PS kreis"));
    QCOMPARE(readAll(s.sheetDir + QStringLiteral("/lImage001.eps")), QByteArray("%!PS parabel"));
    QCOMPARE(readAll(s.sheetDir + QStringLiteral("/lImage002.eps")), QByteArray("%!PS plot"));
    // Nothing lands in the books' directory.
    QVERIFY(!QFileInfo::exists(s.root + QStringLiteral(".book")));
}

// A header file takes the place of the wrapper's preamble, and each sheet decides this for itself.
// Only aheader.tex exists here, so the problem sheet uses it while the solution sheet falls back
// to the wrapper.
void TestWorksheetMaking::headerFilesWhenPresent()
{
    Sheet s;
    s.fx.file(QStringLiteral(".blatt/aheader.tex"),
              "\xEF\xBB\xBF\\documentclass{scrartcl}\r\n\\begin{document}\r\n\\textbf{Gymnasium Süd}\r\n");
    s.task(QStringLiteral("A/_001"), QStringLiteral("eins"), "Text\r\n", "Lösung\r\n");
    WorksheetSources src;
    QVERIFY(src.build(s.root, s.sheet, s.sheetDir, nullptr));
    // The first line is compared without the three mark bytes, which must not end up in the text.
    // The worksheet has no title here, so the heading falls back to "Arbeitsblatt".
    QCOMPARE(src.problems.text.lines.mid(0, 4),
             (QStringList{QStringLiteral("\\documentclass{scrartcl}"), QStringLiteral("\\begin{document}"),
                          QStringLiteral("\\textbf{Gymnasium Süd}"), QStringLiteral("\\section*{Arbeitsblatt}")}));
    // A header with a mark gives its encoding to its sheet.
    QCOMPARE(src.problems.text.encoding, TextEncoding::Utf8);
    // No lheader.tex: the solution sheet starts from the wrapper's preamble.
    QCOMPARE(src.combined.text.lines.first(), QStringLiteral("% Rahmen"));
    // The wrapper has no mark, and its byte E4 followed by "h" is not valid UTF-8. The two sheets
    // of one worksheet can thus differ in encoding.
    QCOMPARE(src.combined.text.encoding, TextEncoding::Ansi);
}

void TestWorksheetMaking::fallbackPreambleWithTitle()
{
    Sheet s;
    // Each of &, %, { and } has a meaning in LaTeX. An unescaped % would turn the rest of the
    // heading line, including its closing brace, into a comment.
    s.sheet.title = QStringLiteral("Test 10a & 10b: 50% {neu}");
    s.task(QStringLiteral("A/_001"), QStringLiteral("eins"), "Text\r\n", "Lösung\r\n");
    WorksheetSources src;
    QVERIFY(src.build(s.root, s.sheet, s.sheetDir, nullptr));
    const QStringList expected = {
        QStringLiteral("% Rahmen"), QStringLiteral("\\documentclass{article}"),
        QStringLiteral("\\usepackage{graphicx}"),
        QStringLiteral("% \\begin{document} im Kommentar zählt nicht"),
        QStringLiteral("\\begin{document}"),
        QStringLiteral("\\section*{Test 10a \\& 10b: 50\\% \\{neu\\}}")};
    // Five lines of preamble up to the real \begin{document}, then the title. The commented one is
    // kept as an ordinary line.
    QCOMPARE(src.problems.text.lines.mid(0, 6), expected);
    QCOMPARE(src.combined.text.lines.at(5), QStringLiteral("\\section*{Test 10a \\& 10b: 50\\% \\{neu\\} -- Lösungen}"));
    QVERIFY(!src.problems.text.lines.contains(QStringLiteral("\\input{Aufgabe}")));
}

void TestWorksheetMaking::headingForLabelsWithLatexCharacters()
{
    // The heading must still be found and numbered by the heading rule.
    QCOMPARE(WorksheetSources::ProblemHeadingFor(QStringLiteral("50% von {x} & $y$")),
             QStringLiteral("\\underline{\\textbf{50\\textpercent  von \\textbraceleft x\\textbraceright  \\& \\$y\\$}}\\\\"));
    // The same through build, where the number has to be put in front of the escaped label.
    Sheet s;
    s.task(QStringLiteral("A/_001"), QStringLiteral("100% {richtig}"), "Text\r\n", "Lösung\r\n");
    WorksheetSources src;
    QVERIFY(src.build(s.root, s.sheet, s.sheetDir, nullptr));
    QVERIFY(src.problems.text.lines.contains(
        QStringLiteral("\\underline{\\textbf{Aufgabe 1: 100\\textpercent  \\textbraceleft richtig\\textbraceright }}\\\\")));
}

// Both rows lack the problem file and differ only in the solution. In the second one it is empty,
// which is not an error that stops the build, so the message must not name it.
void TestWorksheetMaking::unreadableTaskStops_data()
{
    QTest::addColumn<QByteArray>("solution");
    QTest::addColumn<bool>("removeProblem");
    QTest::addColumn<QStringList>("named"); // files below A/_001/ with their reasons
    QTest::newRow("no problem") << QByteArray("L\r\n") << true
                                << QStringList{Texts::FileProblem("Aufgabe.tex", LastErrorText(ENOENT))};
    QTest::newRow("no problem, empty solution")
        << QByteArray() << true << QStringList{Texts::FileProblem("Aufgabe.tex", LastErrorText(ENOENT))};
}

// The build gives up only after looking at all tasks, so that one message names every file that
// cannot be read, in worksheet order.
void TestWorksheetMaking::unreadableTaskStops()
{
    QFETCH(QByteArray, solution);
    QFETCH(bool, removeProblem);
    QFETCH(QStringList, named);
    Sheet s;
    s.task(QStringLiteral("A/_001"), QStringLiteral("eins"), "Text\r\n", solution);
    // A second task that cannot be read is named in the same message.
    s.task(QStringLiteral("A/_002"), QStringLiteral("zwei"), "Text\r\n", "L\r\n");
    // Missing in every row, so the message always has an entry from the second task.
    QVERIFY(QFile::remove(s.root + QStringLiteral("A/_002/Loesung.tex")));
    if (removeProblem)
        QVERIFY(QFile::remove(s.root + QStringLiteral("A/_001/Aufgabe.tex")));
    WorksheetSources src;
    QString error;
    QVERIFY(!src.build(s.root, s.sheet, s.sheetDir, &error));
    QStringList expected;
    // Putting the directory in front gives the full entry because FileProblem begins with the file
    // name.
    for (const QString &item : named)
        expected << s.root + QStringLiteral("A/_001/") + item;
    expected << Texts::FileProblem(s.root + QStringLiteral("A/_002/Loesung.tex"), LastErrorText(ENOENT));
    QCOMPARE(error, Texts::WorksheetUnusableSources(expected));
}

// A source has no text if it is empty or holds only comments or blanks. Such a file is listed but
// does not stop the build. The last column shows where the remark about the missing solution goes:
// behind whatever lines the file does have.
void TestWorksheetMaking::sourcesWithoutTextListedAndMarked_data()
{
    QTest::addColumn<QByteArray>("problem");
    QTest::addColumn<QByteArray>("solution");
    QTest::addColumn<QStringList>("named"); // files of the second task
    QTest::addColumn<QStringList>("solutionPart"); // its lines in the solution sheet
    const QString heading = QStringLiteral("\\underline{\\textbf{Lösung 2}}\\\\");
    const QString mark = QStringLiteral("\\textit{Zu dieser Aufgabe gibt es keine Lösung.}");
    const QString noIndent = QStringLiteral("\\noindent");
    QTest::newRow("empty solution") << QByteArray("Text\r\n") << QByteArray() << QStringList{"Loesung.tex"}
                                    << QStringList{noIndent, heading, mark};
    // A leading comment stays above the heading, as it does in a solution with text.
    QTest::newRow("solution of comments") << QByteArray("Text\r\n") << QByteArray("% bald\r\n")
                                          << QStringList{"Loesung.tex"}
                                          << QStringList{"% bald", noIndent, heading, mark};
    // Blank lines are no comment, so the heading goes before them and the remark after them.
    QTest::newRow("solution of blanks") << QByteArray("Text\r\n") << QByteArray("  \r\n\r\n")
                                        << QStringList{"Loesung.tex"}
                                        << QStringList{noIndent, heading, "  ", QString(), mark};
    // Here the solution has text, so it appears without the remark although its problem is listed.
    QTest::newRow("empty problem") << QByteArray() << QByteArray("L\r\n") << QStringList{"Aufgabe.tex"}
                                   << QStringList{noIndent, heading, "L"};
    // A lone % counts as a comment. The files are listed in the order problem, solution.
    QTest::newRow("both") << QByteArray("%\r\n") << QByteArray() << QStringList{"Aufgabe.tex", "Loesung.tex"}
                          << QStringList{noIndent, heading, mark};
}

void TestWorksheetMaking::sourcesWithoutTextListedAndMarked()
{
    QFETCH(QByteArray, problem);
    QFETCH(QByteArray, solution);
    QFETCH(QStringList, named);
    QFETCH(QStringList, solutionPart);
    Sheet s;
    // Tasks with text on both sides of the one under test show that it neither loses its number
    // nor shifts the next one.
    s.task(QStringLiteral("A/_001"), QStringLiteral("eins"), "Text\r\n", "L\r\n");
    s.task(QStringLiteral("A/_002"), QStringLiteral("zwei"), problem, solution);
    s.task(QStringLiteral("A/_003"), QStringLiteral("drei"), "Text\r\n", "L\r\n");
    WorksheetSources src;
    QString error;
    QVERIFY2(src.build(s.root, s.sheet, s.sheetDir, &error), qPrintable(error));
    QStringList expected;
    for (const QString &file : named)
        expected << Texts::FileProblem(s.root + QStringLiteral("A/_002/") + file, Texts::SourceWithoutText);
    QCOMPARE(src.withoutText, expected);

    // Every task keeps its number on both sheets; the solution sheet says what is missing.
    for (const WorksheetSources::Document *doc : {&src.problems, &src.combined}) {
        QVERIFY(doc->text.lines.contains(QStringLiteral("\\underline{\\textbf{Aufgabe 2: zwei}}\\\\")));
        QVERIFY(doc->text.lines.contains(QStringLiteral("\\underline{\\textbf{Aufgabe 3: drei}}\\\\")));
    }
    // The second solution as it stands in the sheet, around its heading.
    const QString heading = QStringLiteral("\\underline{\\textbf{Lösung 2}}\\\\");
    // Start of the second solution in the sheet. The heading is unique there, and its index in
    // solutionPart tells how many lines come before it: in the row with "% bald" it is 2, so the
    // comparison starts two lines above the heading.
    const qsizetype at = src.combined.text.lines.indexOf(heading) - solutionPart.indexOf(heading);
    QCOMPARE(src.combined.text.lines.mid(at, solutionPart.size()), solutionPart);
    QVERIFY(src.combined.text.lines.contains(QStringLiteral("\\underline{\\textbf{Lösung 3}}\\\\")));
    // The remark belongs to the solution sheet alone. The problem sheet must not reveal that a
    // solution is missing.
    QCOMPARE(src.problems.text.lines.count(QStringLiteral("\\textit{Zu dieser Aufgabe gibt es keine Lösung.}")), 0);
}

void TestWorksheetMaking::sourcesWithoutTextAsked_data()
{
    QTest::addColumn<bool>("goOn");
    QTest::newRow("go on") << true;
    QTest::newRow("stop") << false;
}

// Sources without text lead to one question before anything is written. Yes builds both sheets
// with the remark in place of the solution, no ends the run without a trace and without a further
// message.
void TestWorksheetMaking::sourcesWithoutTextAsked()
{
    QFETCH(bool, goOn);
    Sample s;
    // A task still being written: its solution is empty.
    s.fx.task(QStringLiteral("Stochastik/_009"), QStringLiteral("Urnenmodell"));
    s.fx.file(QStringLiteral("Stochastik/_009/Aufgabe.tex"), "Ziehe zwei Kugeln aus der Urne.\r\n");
    s.fx.file(QStringLiteral("Stochastik/_009/Loesung.tex"), "");
    QVERIFY(s.sheet.add(s.fx.root(), QStringLiteral("Stochastik/_009")));
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {goOn};
    const WorksheetMaker::Result result = WorksheetMaker(s.values, dialogs).run(s.sheet);
    // Compared before the answer matters: in both rows the question comes exactly once and names
    // only the empty file.
    QCOMPARE(dialogs.texts(FakeDialogs::Kind::Confirm),
             QStringList{Texts::WorksheetSourcesWithoutText(
                 {Texts::FileProblem(s.fx.root() + QStringLiteral("Stochastik/_009/Loesung.tex"), Texts::SourceWithoutText)})});
    if (!goOn) {
        // Nothing is left behind, not even an empty folder.
        QVERIFY(!result.written);
        QVERIFY(!QFileInfo::exists(s.sheetDir()));
        QVERIFY(dialogs.messages().isEmpty());
        return;
    }
    // The first failure is read only if there is one, since first() must not be called on an empty
    // list.
    QVERIFY2(result.built, qPrintable(dialogs.messages().join(u'|')
                                      + (result.failures.isEmpty() ? QString() : result.failures.first().error)));
    const QString problems = pdfText(s.sheetDir() + QStringLiteral("Blatt.pdf"));
    // Number 4, because the sample already holds three tasks.
    QVERIFY2(problems.contains(QStringLiteral("Aufgabe 4: Urnenmodell")), qPrintable(problems));
    QVERIFY(problems.contains(QStringLiteral("Ziehe zwei Kugeln")));
    const QString combined = pdfText(s.sheetDir() + QStringLiteral("BlattLoes.pdf"));
    // indexOf gives -1 for a text not found, so a missing heading fails the next check as well as
    // one in the wrong place.
    const qsizetype heading = combined.indexOf(QStringLiteral("Lösung 4"));
    QVERIFY2(heading > combined.indexOf(QStringLiteral("Lösung 3")), qPrintable(combined));
    QVERIFY2(combined.indexOf(Texts::WorksheetNoSolution) > heading, qPrintable(combined));
    QCOMPARE(combined.count(Texts::WorksheetNoSolution), 1);
}

// A wrapper without a mark whose bytes are valid UTF-8 makes both sheets UTF-8 without a mark.
// Title, labels and the words added by the program must then be encoded the same way, or a sheet
// would hold two encodings at once.
void TestWorksheetMaking::utf8CollectionGivesUtf8Sheets()
{
    Sheet s;
    s.fx.file(QStringLiteral("UebAufg.tex"), "% f\xC3\xBCr alle\n\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n"
                                             "\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
    s.sheet.title = QStringLiteral("Übung");
    s.task(QStringLiteral("A/_001"), QStringLiteral("Größe"), "Text\n", "L\xC3\xB6sung\n");
    WorksheetSources src;
    QVERIFY(src.build(s.root, s.sheet, s.sheetDir, nullptr));
    for (const WorksheetSources::Document *doc : {&src.problems, &src.combined}) {
        QCOMPARE(doc->text.encoding, TextEncoding::Utf8NoMark);
        const QByteArray bytes = TextLinesBytes(doc->text);
        QVERIFY(IsValidUtf8(bytes));
        // The literal is split because a hex escape takes in every hex digit that follows, and the
        // "b" of "bung" is one. The same goes for the "e" after 9F below.
        QVERIFY(bytes.contains("\\section*{\xC3\x9C" "bung"));
        // The label from a Windows-1252 description goes in as UTF-8 as well.
        QVERIFY(bytes.contains("Aufgabe 1: Gr\xC3\xB6\xC3\x9F" "e}}"));
    }
    const QByteArray combined = TextLinesBytes(src.combined.text);
    QVERIFY(combined.contains("\\section*{\xC3\x9C" "bung -- L\xC3\xB6sungen}"));
    // The sources end their lines with LF, the sheet with CRLF. The solution's text follows
    // directly on the heading put in above it.
    QVERIFY(combined.contains("L\xC3\xB6sung 1}}\\\\\r\nL\xC3\xB6sung\r\n"));
}

// The whole way with the real programs: sources, pictures, both PDFs, usage list and what is left
// on disk afterwards.
void TestWorksheetMaking::typesetsTheSampleSheet()
{
    Sample s;
    QCOMPARE(s.sheet.count(), 3);
    FakeDialogs dialogs;
    // A fixed time, so that the text about the task's use can be compared literally further down.
    const QDateTime made(QDate(2026, 12, 15), QTime(9, 0));
    const WorksheetMaker::Result result = WorksheetMaker(s.values, dialogs).run(s.sheet, made);
    QVERIFY2(result.built, qPrintable(dialogs.messages().join(u'|')));
    QVERIFY(result.failures.isEmpty());
    QCOMPARE(result.sheetDir, s.sheetDir());
    QVERIFY(dialogs.messages().isEmpty());

    const QString problems = pdfText(s.sheetDir() + QStringLiteral("Blatt.pdf"));
    const qsizetype a1 = problems.indexOf(QStringLiteral("Aufgabe 1: Würfeln mit zwei Würfeln"));
    const qsizetype a2 = problems.indexOf(QStringLiteral("Aufgabe 2: Fläche unter einer Parabel"));
    const qsizetype a3 = problems.indexOf(QStringLiteral("Aufgabe 3: Parabel durch drei Punkte"));
    // If a1 is found, the chain of comparisons also proves the other two, as a missing heading
    // would give -1.
    QVERIFY2(a1 >= 0 && a1 < a2 && a2 < a3, qPrintable(problems));
    QVERIFY(problems.startsWith(QStringLiteral("Übungsblatt 3")));
    QVERIFY(!problems.contains(QStringLiteral("Lösung")));
    // The sample's EPS picture was renamed, copied and included.
    QVERIFY(QFileInfo::exists(s.sheetDir() + QStringLiteral("aImage001.eps")));

    // Each solution follows its own problem and comes before the next one.
    const QString combined = pdfText(s.sheetDir() + QStringLiteral("BlattLoes.pdf"));
    const QStringList order = {QStringLiteral("Aufgabe 1:"), QStringLiteral("Lösung 1"), QStringLiteral("Aufgabe 2:"),
                               QStringLiteral("Lösung 2"), QStringLiteral("Aufgabe 3:"), QStringLiteral("Lösung 3")};
    // Starts at -1 so that the first search begins at 0. Each mark is searched only behind the one
    // before it, and a missing one gives -1, which is never greater than at.
    qsizetype at = -1;
    for (const QString &mark : order) {
        const qsizetype next = combined.indexOf(mark, at + 1);
        QVERIFY2(next > at, qPrintable(mark + QStringLiteral(" in ") + combined));
        at = next;
    }
    QVERIFY(combined.contains(QStringLiteral("Augensumme")));

    // The usage list names the sheet for exactly these tasks; nothing is left behind.
    UsageList list;
    QVERIFY(list.read(s.sheetDir() + QStringLiteral("Aufgaben.lst")));
    QCOMPARE(list.title, QStringLiteral("Übungsblatt 3"));
    QCOMPARE(list.relPaths, (QStringList{QStringLiteral("Stochastik/_001"), QStringLiteral("Analysis/Integralrechnung/_001"),
                                         QStringLiteral("Lineare Algebra/_001")}));
    // Reads the use back from the collection's folder, independently of the maker that wrote it.
    WorksheetUsage usage;
    usage.load(s.fx.root());
    QCOMPARE(usage.text(QStringLiteral("Lineare Algebra/_001")), QStringLiteral("Verwendet in: Übungsblatt 3 (15.12.2026)"));
    QVERIFY(pendingFiles(s.sheetDir()).isEmpty());
    // The intermediate file of the typesetting must not stay in the collection's root.
    QVERIFY(!QFileInfo::exists(s.fx.root() + QStringLiteral("UebAufg.dvi")));
}

void TestWorksheetMaking::typesetsAUtf8Sheet()
{
    if (toolDir("latex").isEmpty() || toolDir("gs").isEmpty() || toolDir("pdftotext").isEmpty())
        QSKIP("TeX Live, Ghostscript or poppler-utils missing");
    // A Linux collection: UTF-8 without a mark under a wrapper with inputenc utf8 and a
    // macro of its own; some solutions of the collection are empty, not those chosen.
    Fixture fx;
    CollectionShape shape;
    shape.linuxStyle = true;
    shape.pdfs = false;
    shape.emptySolutionEvery = 7;
    QVERIFY(GenerateCollection(ExcludeBackslash(fx.root()), 12, nullptr, shape));
    Worksheet sheet;
    sheet.title = QStringLiteral("Übungsblatt Größen");
    // One Aufgabe.diz stands for one task, so its folder relative to the root is the task's path.
    QDirIterator it(fx.root(), {QStringLiteral("Aufgabe.diz")}, QDir::Files, QDirIterator::Subdirectories);
    QStringList tasks;
    while (it.hasNext())
        tasks << QDir(fx.root()).relativeFilePath(QFileInfo(it.next()).path());
    // QDirIterator promises no order. Sorting makes the choice of the five tasks the same on every
    // run.
    tasks.sort();
    for (const QString &rel : tasks) {
        // An empty solution would make the maker ask a question, which is not the subject here.
        // The size of a missing file is 0 too, so such a task is passed over as well.
        if (sheet.count() < 5 && QFileInfo(fx.root() + rel + QStringLiteral("/Loesung.tex")).size() > 0)
            QVERIFY(sheet.add(fx.root(), rel));
    }
    QCOMPARE(sheet.count(), 5);
    ProgramValues values;
    values.RootDir = fx.root();
    values.MikTexDir = toolDir("latex");
    values.GhostScriptDir = toolDir("gs");
    FakeDialogs dialogs;
    const WorksheetMaker::Result result = WorksheetMaker(values, dialogs).run(sheet, QDateTime::currentDateTime());
    QVERIFY2(result.built, qPrintable(dialogs.messages().join(u'|')
                                      + (result.failures.isEmpty() ? QString() : result.failures.first().error)));
    const QString problems = pdfText(result.sheetDir + QStringLiteral("Blatt.pdf"));
    QVERIFY2(problems.contains(QStringLiteral("Übungsblatt Größen")), qPrintable(problems));
    QVERIFY2(problems.contains(QStringLiteral("Bestimme die Größe")), qPrintable(problems));
    QVERIFY(problems.contains(QStringLiteral("Aufgabe 5:")));
    const QString combined = pdfText(result.sheetDir + QStringLiteral("BlattLoes.pdf"));
    // LaTeX usually joins two hyphens into a dash. Which form the extracted text shows depends on
    // the font, so both are accepted.
    QVERIFY2(combined.contains(QStringLiteral("Übungsblatt Größen – Lösungen"))
                 || combined.contains(QStringLiteral("Übungsblatt Größen -- Lösungen")),
             qPrintable(combined));
    for (int n = 1; n <= 5; ++n)
        QVERIFY2(combined.contains(QStringLiteral("Lösung %1").arg(n)), qPrintable(combined));
    QVERIFY(combined.contains(QStringLiteral("die Größe wächst")));
    // The mark of UTF-8 read as single bytes: "ü" is C3 BC, and C3 alone is "Ã".
    QVERIFY(!combined.contains(QStringLiteral("Ã")));
}

// An error in one sheet holds back both, so the two PDFs and the usage list always belong to the
// same state. The failure must lead to the task's own file and line, not to the sheet that was
// typeset.
void TestWorksheetMaking::latexErrorNamesTheTaskAndKeepsThePdfs()
{
    Sample s;
    FakeDialogs dialogs;
    QVERIFY(WorksheetMaker(s.values, dialogs).run(s.sheet).built);
    const QByteArray oldProblems = readAll(s.sheetDir() + QStringLiteral("Blatt.pdf"));
    const QByteArray oldCombined = readAll(s.sheetDir() + QStringLiteral("BlattLoes.pdf"));
    const QByteArray oldList = readAll(s.sheetDir() + QStringLiteral("Aufgaben.lst"));

    // Line 3 of the second task's solution breaks.
    s.fx.file(QStringLiteral("Analysis/Integralrechnung/_001/Loesung.tex"),
              "% Kommentar\r\nErste Zeile\r\n\\kaputtesKommando\r\n");
    const WorksheetMaker::Result result = WorksheetMaker(s.values, dialogs).run(s.sheet);
    // The sources were written, only the typesetting failed: written and built are separate
    // answers.
    QVERIFY(result.written);
    QVERIFY(!result.built);
    // One failure, not two, because the broken solution is not part of the problem sheet.
    QCOMPARE(result.failures.size(), 1);
    const ChainFailure &f = result.failures.first();
    QCOMPARE(f.label, QStringLiteral("Fläche unter einer Parabel"));
    QCOMPARE(f.relPath, QStringLiteral("Analysis/Integralrechnung/_001"));
    QCOMPARE(f.dir, s.fx.root() + QStringLiteral("Analysis/Integralrechnung/_001/"));
    QCOMPARE(f.pdf, QStringLiteral("BlattLoes.pdf"));
    QCOMPARE(f.file, QStringLiteral("Loesung.tex"));
    // Counted in Loesung.tex. In the sheet the line lies much further down, behind the preamble,
    // the first task and the heading added to this solution.
    QCOMPARE(f.line, 3);
    QVERIFY2(f.error.contains(QStringLiteral("Undefined control sequence")), qPrintable(f.error));
    // Neither sheet is replaced, not even the one that built, and the list stays.
    QCOMPARE(readAll(s.sheetDir() + QStringLiteral("Blatt.pdf")), oldProblems);
    QCOMPARE(readAll(s.sheetDir() + QStringLiteral("BlattLoes.pdf")), oldCombined);
    QCOMPARE(readAll(s.sheetDir() + QStringLiteral("Aufgaben.lst")), oldList);
    QVERIFY(pendingFiles(s.sheetDir()).isEmpty());
}

// If the program cannot be started at all, no task is to blame. The result says so with
// startFailed, leaves the failures empty, and the user sees one message although two sheets were
// due.
void TestWorksheetMaking::missingLatexReportedOnce()
{
    Sample s;
    // A folder that does not exist, inside the fixture, so no installed LaTeX can be found there.
    s.values.MikTexDir = s.fx.root() + QStringLiteral("kein-tex/");
    FakeDialogs dialogs;
    const WorksheetMaker::Result result = WorksheetMaker(s.values, dialogs).run(s.sheet);
    QVERIFY(result.startFailed);
    QVERIFY(result.failures.isEmpty());
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(!QFileInfo::exists(s.sheetDir() + QStringLiteral("Blatt.pdf")));
    QVERIFY(!QFileInfo::exists(s.sheetDir() + QStringLiteral("Aufgaben.lst")));
}

// Cancelling counts as neither built nor failed: the PDF of the first run stays byte for byte, and
// the half-finished files are removed.
void TestWorksheetMaking::cancelLeavesTheOldSheet()
{
    Sample s;
    FakeDialogs dialogs;
    QVERIFY(WorksheetMaker(s.values, dialogs).run(s.sheet).built);
    const QByteArray old = readAll(s.sheetDir() + QStringLiteral("Blatt.pdf"));
    // Gives the second run something new to typeset, so that a replaced PDF would differ from the
    // old one.
    s.fx.file(QStringLiteral("Stochastik/_001/Aufgabe.tex"), "Neuer Text\r\n");
    dialogs.cancelAfterCalls = 1; // the first repaint while the programs run
    const WorksheetMaker::Result result = WorksheetMaker(s.values, dialogs).run(s.sheet);
    QVERIFY(result.canceled);
    QVERIFY(!result.built);
    QCOMPARE(readAll(s.sheetDir() + QStringLiteral("Blatt.pdf")), old);
    QVERIFY(pendingFiles(s.sheetDir()).isEmpty());
}

// With .blatt as a link to another directory, the sheet's path looks as if it were in the
// collection but is not. The maker has to follow the link before writing and refuse, or it would
// create files elsewhere.
void TestWorksheetMaking::sheetFolderOutsideRefused()
{
    Sample s;
    Fixture outside;
    // The slash at the end is cut off so that the link's target is a plain directory name.
    QVERIFY(QFile::link(outside.root().chopped(1), s.fx.root() + QStringLiteral(".blatt")));
    FakeDialogs dialogs;
    const WorksheetMaker::Result result = WorksheetMaker(s.values, dialogs).run(s.sheet);
    QVERIFY(!result.written);
    QCOMPARE(dialogs.messages(), QStringList{Texts::WorksheetFolderFailed(s.sheetDir().chopped(1), Texts::LeadsOutOfCollection)});
    // Checked at the link's target, since a folder created through the link would appear there.
    QVERIFY(!QFileInfo::exists(outside.root() + QStringLiteral("Übungsblatt 3")));
}

// Worksheets are the user's own and stay out of what is passed on, both in the copied collection
// and in the zip archive.
void TestWorksheetMaking::copiesAndArchivesHoldNoWorksheets()
{
    Sample s;
    FakeDialogs dialogs;
    QVERIFY(WorksheetMaker(s.values, dialogs).run(s.sheet).built);
    QVERIFY(s.sheet.save(s.fx.root()));
    // Without a finished sheet in the collection, the searches below would find nothing and prove
    // nothing.
    QVERIFY(QFileInfo::exists(s.sheetDir() + QStringLiteral("BlattLoes.pdf")));

    Fixture out;
    const DistributionJob job{s.fx.root(), out.root(), false, false};
    CopyCommand(job, dialogs);
    const QString copy = out.root() + QStringLiteral("Zet/");
    // Shows that the copy took place. The loop below would pass on an empty directory too.
    QVERIFY(QFileInfo::exists(copy + QStringLiteral("Stochastik/_001/Aufgabe.tex")));
    // Hidden entries are included because .blatt begins with a dot and would otherwise be skipped.
    QDirIterator it(copy, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The comparison is case-sensitive, so the folder .blatt and the files Blatt.pdf and
        // BlattLoes.pdf need a pattern each.
        QVERIFY2(!path.contains(QStringLiteral(".blatt")) && !path.contains(QStringLiteral("Blatt")), qPrintable(path));
    }

    ArchiveExport(job, dialogs).run();
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(out.root() + QStringLiteral("Zettora.zip")).constData(), ZIP_RDONLY, &error);
    QVERIFY(za);
    const zip_int64_t n = zip_get_num_entries(za, 0);
    // Guards the loop as above: an archive with no entries would pass it.
    QVERIFY(n > 10);
    for (zip_int64_t i = 0; i < n; ++i) {
        // libzip returns the name as UTF-8 with this flag, whatever encoding it is stored in.
        const QString name = QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_GUESS));
        QVERIFY2(!name.contains(QStringLiteral(".blatt")) && !name.contains(QStringLiteral("Blatt")), qPrintable(name));
    }
    zip_close(za);
}

// The tests need no window, so a QCoreApplication is enough. The .moc file has to be included
// below because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWorksheetMaking)
#include "tst_worksheetmaking.moc"
