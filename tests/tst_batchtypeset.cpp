/*
 * Runs the typesetting code against real latex, dvips and gs on throwaway collections and checks
 * the PDFs, the failure report and the leftovers on disk. Sources are written into a fixture, then
 * either runChain drives a single IsolatedChain or a BatchTypesetter runs a list of BatchTask; the
 * results are compared with the text pdftotext finds and with the file lists before and after. The
 * pure parts, such as log parsing, staleness, merging of rows and source classification, are also
 * called directly with small inputs. Tests that need the TeX programs skip themselves when
 * m_haveTools is false, which initTestCase decides once before the others run.
 */
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "typeset/programvalues.h"
#include "typeset/batchtask.h"
#include "typeset/batchtypesetter.h"
#include "typeset/builtpdf.h"
#include "typeset/chainpool.h"
#include "typeset/isolatedchain.h"
#include "typeset/latexlog.h"
#include "typeset/pdfstaleness.h"
#include "typeset/programrunner.h"
#include "typeset/typesetrecords.h"
#include "util/stringutil.h"
#include "util/texts.h"
#include "testtools.h"
#include "texcollection.h"
#include "collectiongenerator.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {

// One chain to its end, waited for here.
IsolatedChain::Result runChain(const IsolatedChain::Job &job, const ProgramValues &values, const QString &scratch)
{
    // Declared before the loop, so it is destroyed after it: the loop is the connection's context,
    // and the lambda with its references to result and loop is disconnected before the chain's
    // destructor runs.
    IsolatedChain chain(values, scratch);
    IsolatedChain::Result result;
    QEventLoop loop;
    QObject::connect(&chain, &IsolatedChain::finished, &loop, [&](const IsolatedChain::Result &r) {
        result = r;
        loop.quit();
    });
    // The connection has to stand before this call. The signal's result is copied into the local
    // one, and only the slot's quit() lets exec() return, so a chain that never reports would
    // block here.
    chain.start(job);
    loop.exec();
    return result;
}

// Prefix for paths given to fx.file, which are relative to the fixture. Jobs and path comparisons
// use c.root instead. Mixing the two puts a file beside the collection, where latex does not find
// it.
const QString Root = TexCollection::Root;

// Every file below dir, relative to it, sorted.
QStringList filesBelow(const QString &dir)
{
    // dir must end in its delimiter: mid() cuts exactly its length, so "/tmp/c/" turns
    // "/tmp/c/T/_001/x.tex" into "T/_001/x.tex", while "/tmp/c" would leave a slash in front.
    // Hidden and System are asked for so that stray dot files, pipes and dangling links show up as
    // leftovers too. Sorting makes the list independent of the directory's order.
    QStringList out;
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << it.next().mid(dir.size());
    out.sort();
    return out;
}

// Sets only the modification time. ReadWrite opens without truncating, so the content stays. A
// failing QVERIFY marks the test as failed but returns from this helper only, not from its caller.
void setTime(const QString &path, const QDateTime &time)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.setFileTime(time, QFileDevice::FileModificationTime));
}

// The shared collection, with a scratch directory for the isolated chains.
struct BatchCollection : TexCollection {
    // Initialised from the base's fx, which is complete by then because base classes are
    // constructed before members. Tests list this directory after a run to see that the chains
    // cleaned up behind them.
    QString scratch = fx.dir(QStringLiteral("scratch/"));

    // Writes the sources and returns the matching task: rel "A/_002" gives the label "Aufgabe
    // A/_002" and the relPath "A/_002/". The report and the progress text are checked against
    // exactly these forms. dir comes from writeTask and ends in a delimiter, so file names can be
    // appended to it directly.
    BatchTask task(const QString &rel, const QByteArray &problem, const QByteArray &solution)
    {
        return {QStringLiteral("Aufgabe ") + rel, rel + u'/', writeTask(rel, problem, solution)};
    }

    // Configured from values and scratch, so a test that wants other program directories changes
    // values before calling this. dialogs is passed by reference and has to outlive the batch. The
    // default of two chains at once makes the parallel path the usual one under test.
    BatchTypesetter typesetter(Dialogs &dialogs, int parallel = 2)
    {
        BatchTypesetter batch(values, dialogs);
        batch.setParallel(parallel);
        batch.setScratchBase(scratch);
        return batch;
    }
};

} // namespace

// A slot whose name ends in _data fills the table for the slot of the same name, which Qt Test
// then runs once per row. Each test that needs files builds its own fixture, so apart from
// m_haveTools no state passes from one test to the next.
class TestBatchTypeset : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void logParserOnRealLogs_data();
    void logParserOnRealLogs();
    void lineTooLongOnlyOnTheTerminal();
    void chainSaysWhatIsWrong_data();
    void chainSaysWhatIsWrong();
    void sourceContent_data();
    void sourceContent();
    void errorText();

    void staleness_data();
    void staleness();
    void collectsTasksOnceBelowTheNode();

    void installRefusesLinksAndKeepsOldPdf();

    void parallelChainsKeepTheirOwnText();
    void failedChainKeepsOldPdfsAndIsReported();
    void eachChainLeavesItsRecord();
    void cancelKeepsFinishedPdfsAndLeavesNoScratch();
    void tasksThatCannotBeHandedOverAreRefused();
    void missingProgramReportedOnce_data();
    void missingProgramReportedOnce();
    void blockingRunOfOneDocument();
    void taskWithoutBothPdfsIsAFailure();
    void rowsMergePerTaskAndFile();
    void teachingCollectionEveryPageItsOwn();

private:
    // Written by initTestCase alone. Tests of pure functions, and the one about a program that
    // cannot be started, do not ask for it and so run on machines without TeX too.
    bool m_haveTools = false;
};

void TestBatchTypeset::initTestCase()
{
    m_haveTools = haveTexTools();
}

void TestBatchTypeset::logParserOnRealLogs_data()
{
    QTest::addColumn<bool>("withSolution"); // the wrapper that reads Loesung.tex after Aufgabe.tex
    QTest::addColumn<QByteArray>("problem");
    QTest::addColumn<QByteArray>("solution");
    QTest::addColumn<QByteArray>("included"); // kopf.tex in the include directory
    QTest::addColumn<QString>("file");        // empty: no error expected
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("explanation");

    const QByteArray eleven = "a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\n";
    QTest::newRow("undefined control sequence")
        << false << QByteArray("Erste Zeile.\n\nZweite Zeile (mit Klammer.\n\\gibtsnicht Text") << QByteArray()
        << QByteArray() << "Aufgabe.tex" << 4 << "Undefined control sequence."
        << Texts::TexUndefinedCommandNamed("\\gibtsnicht");
    QTest::newRow("missing file") << false << QByteArray("Text\n\\input{fehlt}") << QByteArray() << QByteArray()
                                  << "Aufgabe.tex" << 2 << "LaTeX Error: File `fehlt.tex' not found."
                                  << Texts::TexFileNotFound;
    QTest::newRow("runaway argument") << false << QByteArray("A\n\\textbf{abc\n\nxyz}") << QByteArray()
                                      << QByteArray() << "Aufgabe.tex" << 4
                                      << "Paragraph ended before \\text@command was complete."
                                      << Texts::TexParagraphInArgument;
    QTest::newRow("error inside an input file")
        << false << QByteArray("Vorher\n\\input{kopf}\nNachher \\foo") << QByteArray()
        << QByteArray("Kopf\n\n\\gibtsnicht\n") << "kopf.tex" << 3 << "Undefined control sequence."
        << Texts::TexUndefinedCommandNamed("\\gibtsnicht");
    // The counterpart to the row before: kopf.tex was opened and closed again without an error, so
    // the parser has to return to Aufgabe.tex for \foo. A parser that kept the last opened name
    // would report kopf.tex.
    QTest::newRow("after an input file closed")
        << false << QByteArray("Vorher\n\\input{kopf}\nNachher \\foo") << QByteArray()
        << QByteArray("Kopf ohne Fehler.\n") << "Aufgabe.tex" << 3 << "Undefined control sequence."
        << Texts::TexUndefinedCommandNamed("\\foo");
    // The overfull box makes TeX print the box's text into the log, open parentheses included. TeX
    // also uses parentheses there to mark files being opened and closed, so these four must not be
    // counted as files, nor the exclamation mark as the start of an error.
    QTest::newRow("overfull box with open parentheses and an exclamation")
        << false << QByteArray("\\noindent\\hbox to 5pt{(((( offene Klammern! Achtung}\n\n\\gibtsnicht")
        << QByteArray() << QByteArray() << "Aufgabe.tex" << 3 << "Undefined control sequence."
        << Texts::TexUndefinedCommandNamed("\\gibtsnicht");
    QTest::newRow("no errors") << false << QByteArray("Alles gut (wirklich)! Ja.") << QByteArray() << QByteArray()
                               << "" << 0 << "" << "";

    // Errors that TeX notices only in the wrapper, traced back to the source.
    QTest::newRow("environment left open")
        << false << eleven + "\\begin{itemize}\n\\item x" << QByteArray() << QByteArray() << "Aufgabe.tex" << 12
        << "LaTeX Error: \\begin{itemize} on input line 12 ended by \\end{document}."
        << Texts::TexEnvironmentNotClosed;
    QTest::newRow("environment left open, solution read after it")
        << true << QByteArray("a\n\\begin{enumerate}\n\\item x") << QByteArray("L\nx\ny") << QByteArray()
        << "Aufgabe.tex" << 2 << "LaTeX Error: \\begin{enumerate} on input line 2 ended by \\end{document}."
        << Texts::TexEnvironmentNotClosed;
    QTest::newRow("environment left open in the solution")
        << true << QByteArray("a\n\\begin{center}x\\end{center}") << QByteArray("L\nx\n\\begin{center}")
        << QByteArray() << "Loesung.tex" << 3
        << "LaTeX Error: \\begin{center} on input line 3 ended by \\end{document}."
        << Texts::TexEnvironmentNotClosed;
    QTest::newRow("argument runs past the end of the source")
        << false << QByteArray("a\n\\textbf{abc\nc") << QByteArray() << QByteArray() << "Aufgabe.tex" << 2
        << "File ended while scanning use of \\textbf ." << Texts::TexArgumentNotEnded;
    QTest::newRow("argument runs past the end, solution follows")
        << true << QByteArray("a\n\\emph{Wort und\nnoch mehr") << QByteArray("L") << QByteArray()
        << "Aufgabe.tex" << 2 << "File ended while scanning use of \\emph ." << Texts::TexArgumentNotEnded;
    QTest::newRow("math left open at the end")
        << false << QByteArray("a\nb $x+y\nc \\$ 5") << QByteArray() << QByteArray() << "Aufgabe.tex" << 2
        << "Missing $ inserted." << Texts::TexMathNotEnded;
    QTest::newRow("math left open before the solution")
        << true << QByteArray("$a$ % $ im Kommentar\n$$x$$\nb $x+y\nc") << QByteArray("L") << QByteArray()
        << "Aufgabe.tex" << 3 << "Missing $ inserted." << Texts::TexMathNotEnded;
}

// Runs latex directly rather than through a chain, so that the parser sees a log written with
// TeX's default settings. Each row is checked twice, once on the bytes by FirstLatexError and once
// on the file by ReadLatexError, and the two have to agree.
void TestBatchTypeset::logParserOnRealLogs()
{
    if (!m_haveTools)
        QSKIP("latex is missing");
    QFETCH(bool, withSolution);
    QFETCH(QByteArray, problem);
    QFETCH(QByteArray, solution);
    QFETCH(QByteArray, included);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QString, message);
    QFETCH(QString, explanation);

    // A long root path with blanks, so that TeX breaks the log's lines at its default
    // width and the parser has to join them.
    Fixture fx;
    const QString rel = QStringLiteral("Eine recht lange Sammlung mit Leerzeichen/und noch ein "
                                       "langes Verzeichnis (Kopie)/");
    const QString root = fx.dir(rel);
    // The wrappers lie in the root and read the sources by bare name. Which task is set depends
    // only on the working directory latex is started in.
    fx.file(rel + QStringLiteral("UebAufg.tex"),
            "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
    fx.file(rel + QStringLiteral("UebAufgLoes.tex"),
            "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\par Loesung:\n"
            "\\input{Loesung}\n\\end{document}\n");
    const QString task = fx.dir(rel + QStringLiteral("Thema/_001"));
    fx.file(rel + QStringLiteral("Thema/_001/Aufgabe.tex"), problem + "\n");
    // Loesung.tex gets a text even where the row gives none, so the task has both sources. A row
    // without the solution wrapper never reads it.
    fx.file(rel + QStringLiteral("Thema/_001/Loesung.tex"), (solution.isEmpty() ? "Loesung." : solution) + "\n");
    const QString include = fx.dir(QStringLiteral("gemeinsam/"));
    if (!included.isEmpty())
        fx.file(QStringLiteral("gemeinsam/kopf.tex"), included);
    const QString out = fx.dir(QStringLiteral("out"));
    const QString wrapper = withSolution ? QStringLiteral("UebAufgLoes") : QStringLiteral("UebAufg");

    QProcess latex;
    // Lets \input{Aufgabe} in the wrapper find this task's source, though the wrapper itself is
    // named by its full path in another directory.
    latex.setWorkingDirectory(task);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The trailing colon stands for TeX's built-in search path. Without it latex would look in the
    // include directory alone and not find article.cls.
    env.insert(QStringLiteral("TEXINPUTS"), include + u':');
    // A value inherited from the environment would change the width at which TeX breaks log lines,
    // and the joining of broken lines would no longer be put to the test.
    env.remove(QStringLiteral("max_print_line"));
    latex.setProcessEnvironment(env);
    // Together with nonstopmode this keeps latex from waiting for an answer when a file is not
    // found.
    latex.setStandardInputFile(QProcess::nullDevice());
    latex.start(QStandardPaths::findExecutable(QStringLiteral("latex")),
                {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-output-directory=") + out,
                 root + wrapper + QStringLiteral(".tex")});
    // Fails if latex cannot be started or runs longer than two minutes. The exit code is not
    // checked, because most rows provoke an error on purpose; the log that must not be empty shows
    // that latex got to work.
    QVERIFY(latex.waitForFinished(120000));
    const QString logPath = out + u'/' + wrapper + QStringLiteral(".log");
    const QByteArray log = readAll(logPath);
    QVERIFY(!log.isEmpty());

    const QString wrapperFile = wrapper + QStringLiteral(".tex");
    const std::optional<LatexError> error = FirstLatexError(log, wrapperFile, task);
    // An empty file column means that both readers must find nothing. The error's message is
    // passed along so that a false alarm shows what was mistaken for an error.
    if (file.isEmpty()) {
        QVERIFY2(!error, qPrintable(error ? error->message : QString()));
        QVERIFY(!ReadLatexError(logPath, wrapperFile, task));
        return;
    }
    QVERIFY(error);
    QCOMPARE(error->file, file);
    QCOMPARE(error->line, line);
    QCOMPARE(error->message, message);
    QCOMPARE(error->explanation, explanation);
    QVERIFY2(error->excerpt.contains(message.left(20)), qPrintable(error->excerpt));
    QCOMPARE(ReadLatexError(logPath, wrapperFile, task), error);
    // The form with several arguments fills the places in one pass, so a percent sign inside a
    // message is not taken for a place marker. The shape is file, line, explanation, dash, TeX's
    // own message.
    QCOMPARE(LatexErrorText(*error), QStringLiteral("LaTeX-Fehler in %1, Zeile %2: %3 – %4")
                                         .arg(file, QString::number(line), explanation, message));
}

void TestBatchTypeset::lineTooLongOnlyOnTheTerminal()
{
    if (!m_haveTools)
        QSKIP("latex is missing");
    // latex gives up on a line longer than its buffer and tells only the terminal,
    // right behind the file's name: "(./Aufgabe.tex! Unable to read an entire line".
    BatchCollection c;
    const QString task = c.writeTask(QStringLiteral("Lang/_001"), "Kurz.\n" + QByteArray(300000, 'x'), "L");
    FakeDialogs dialogs;
    // The job is wrapper, task directory and target PDF. The directory goes in without its
    // trailing delimiter, while task keeps it for building the target's name.
    const IsolatedChain::Result result = runChain(
        {c.root + QStringLiteral("UebAufg.tex"), ExcludeBackslash(task), task + QStringLiteral("Aufgabe.pdf")},
        c.values, c.scratch);
    QCOMPARE(result.outcome, IsolatedChain::Result::Outcome::Failed);
    QVERIFY(result.latexError);
    QCOMPARE(result.latexError->file, QStringLiteral("Aufgabe.tex"));
    QCOMPARE(result.latexError->line, 2);
    QCOMPARE(result.latexError->explanation, Texts::TexLineTooLong);
    QVERIFY2(result.latexError->message.startsWith(QStringLiteral("Unable to read an entire line")),
             qPrintable(result.latexError->message));
    QVERIFY2(result.protocol.contains(QStringLiteral("-interaction=nonstopmode")), qPrintable(result.protocol));
}

// Each row is one document latex runs on but which yields no PDF: either latex reports an error,
// or it makes no page and the sources are inspected for the reason. The columns follow the result
// from the report line down to the record.
void TestBatchTypeset::chainSaysWhatIsWrong_data()
{
    QTest::addColumn<QByteArray>("input");    // what the wrapper reads
    QTest::addColumn<QByteArray>("problem");  // Aufgabe.tex, byte for byte
    QTest::addColumn<QString>("text");        // the report line
    QTest::addColumn<QString>("file");        // the report's file and line
    QTest::addColumn<int>("line");
    QTest::addColumn<QStringList>("recorded"); // lines "Protokoll" shows, each on its own

    // The usual wrapper content, reading only Aufgabe.tex. One row replaces it to read
    // Loesung.tex.
    const QByteArray problem = "\\input{Aufgabe}";
    const QString undefined
        = QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 2: Unbekannter Befehl \\Rmn – Undefined control sequence.");
    const QString help = QStringLiteral("The control sequence at the end of the top line");
    // The context line ends right at the command, because TeX breaks its display where reading
    // stopped and puts the rest, "{4} hier.", on the line below.
    QTest::newRow("undefined command")
        << problem << QByteArray("Text.\nDie Zahl \\Rmn{4} hier.\n") << undefined << "Aufgabe.tex" << 2
        << QStringList{undefined, "! Undefined control sequence.", "l.2 Die Zahl \\Rmn", help};
    // TeX cuts the context to its error width; that line is not joined with the help.
    QTest::newRow("undefined command in a long line")
        << problem
        << QByteArray("Text.\nDie Zahl \\Rmn{4} und sehr viel weiterer Text, der die Zeile so lang macht, "
                      "dass TeX sie kürzt.\n")
        << undefined << "Aufgabe.tex" << 2 << QStringList{undefined, "l.2 Die Zahl \\Rmn", help};
    // Inside an argument TeX shows the argument's text as context before the source line. The row
    // therefore asks only for the report line and for TeX's help.
    QTest::newRow("undefined command in an argument")
        << problem << QByteArray("Größe:\n\\textbf{\\Rmn{4}}\n") << undefined << "Aufgabe.tex" << 2
        << QStringList{undefined, help};

    // No error, no page: the source with nothing in it is named.
    const QString empty = QStringLiteral("Aufgabe.tex ist leer");
    QTest::newRow("no bytes") << problem << QByteArray() << empty << "Aufgabe.tex" << 1 << QStringList{empty};
    QTest::newRow("blanks and line ends")
        << problem << QByteArray("  \r\n\t\n\n") << empty << "Aufgabe.tex" << 1 << QStringList{empty};
    QTest::newRow("only comments")
        << problem << QByteArray("% Aufgabe folgt\n   % noch nichts\n")
        << QStringLiteral("Aufgabe.tex enthält nur Kommentare") << "Aufgabe.tex" << 1
        << QStringList{"Aufgabe.tex enthält nur Kommentare"};
    // Aufgabe.tex has text but is not read by this wrapper, and the empty Loesung.tex is. The
    // blame has to fall on a source that the document really reads.
    QTest::newRow("empty solution")
        << QByteArray("\\input{Loesung.tex}") << QByteArray("Text.") << QStringLiteral("Loesung.tex ist leer")
        << "Loesung.tex" << 1 << QStringList{"Loesung.tex ist leer"};
    // Something latex reads but nothing to see: no source to blame.
    QTest::newRow("text that makes no page")
        << problem << QByteArray("\\relax\n") << Texts::NoDviMade << "" << 0 << QStringList{Texts::NoDviMade};
}

void TestBatchTypeset::chainSaysWhatIsWrong()
{
    if (!m_haveTools)
        QSKIP("latex is missing");
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, problem);
    QFETCH(QString, text);
    QFETCH(QString, file);
    QFETCH(int, line);
    QFETCH(QStringList, recorded);

    BatchCollection c;
    // The wrapper is written anew for each row, with the row's input in the body, so one test
    // covers documents that read either source.
    c.fx.file(Root + QStringLiteral("Rahmen.tex"),
              "\\documentclass{article}\n\\begin{document}\n" + input + "\n\\end{document}\n");
    const QString task = c.writeTask(QStringLiteral("A/_001"), "", "");
    // Both sources are written a second time, directly, so that latex and the inspection of the
    // source get exactly the row's bytes. For the rows about empty sources one additional
    // character would change the outcome.
    c.fx.file(Root + QStringLiteral("A/_001/Aufgabe.tex"), problem);
    c.fx.file(Root + QStringLiteral("A/_001/Loesung.tex"), "");
    const IsolatedChain::Result result = runChain(
        {c.root + QStringLiteral("Rahmen.tex"), ExcludeBackslash(task), task + QStringLiteral("Aufgabe.pdf")},
        c.values, c.scratch);

    QCOMPARE(result.outcome, IsolatedChain::Result::Outcome::Failed);
    QCOMPARE(result.text(), text);
    // The first argument describes the sheet, with file, line and error still blank; failure()
    // fills these in from the result. "A" is the label, and the directory ends in its delimiter so
    // that taskSource() can append the file name.
    const ChainFailure row = ChainPool::failure({QStringLiteral("A"), QStringLiteral("A/_001/"), task,
                                                 QStringLiteral("Aufgabe.pdf"), QString(), 0, QString()},
                                                result);
    QCOMPARE(row.file, file);
    QCOMPARE(row.line, line);
    // inLog tells whether the place came from a LaTeX error. For a source that is merely empty it
    // has to be in step with latexError, whatever file and line say.
    QCOMPARE(row.inLog, bool(result.latexError));
    // "Zur Stelle" and the report's double click open the source at that line.
    QCOMPARE(row.taskSource(), file.isEmpty() ? QString() : task + file);
    // Split into lines because contains() on a list compares whole entries. A context line that
    // had been joined with the help text behind it would fail here, though a plain text search
    // would still find it.
    const QStringList lines = result.protocol.split(u'\n');
    for (const QString &l : recorded)
        QVERIFY2(lines.contains(l), qPrintable(l + QStringLiteral(" not in:\n") + result.protocol));
}

void TestBatchTypeset::sourceContent_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("content");

    // The enum values travel through the table as int, and the test casts the function's answer
    // the same way before comparing.
    const int empty = int(SourceContent::Empty);
    const int comments = int(SourceContent::OnlyComments);
    const int text = int(SourceContent::Text);
    QTest::newRow("no bytes") << QByteArray() << empty;
    // CR LF pairs, a blank, a tab and a form feed: none of them puts anything on a page, so they
    // count as no content.
    QTest::newRow("line ends of all kinds") << QByteArray("\r\n\r\n \t\f") << empty;
    // The mark is three bytes long but only tells the encoding. Counted as text, it would hide
    // that the file is empty.
    QTest::newRow("byte-order mark only") << QByteArray("\xEF\xBB\xBF\r\n") << empty;
    // The length is given because the bytes contain zeros, at which the constructor without a
    // length would stop. In UTF-16 little endian these six bytes are the mark, a blank and a line
    // end.
    QTest::newRow("UTF-16 blanks") << QByteArray("\xFF\xFE \0\n\0", 6) << empty;
    QTest::newRow("comments, indented") << QByteArray("% a\r\n\r\n   %b\n") << comments;
    QTest::newRow("text after a comment") << QByteArray("% a\nx") << text;
    QTest::newRow("comment behind text") << QByteArray("x % a") << text;
    // A backslash before the percent sign makes it a printed character, so the line is no comment
    // although nothing but that sign tells the two apart.
    QTest::newRow("escaped percent") << QByteArray("\\% Rabatt") << text;
    // The byte 0xC4 followed by "p" is not valid UTF-8. Such a source still has text in it and
    // must not be classed as empty because decoding fails.
    QTest::newRow("Windows-1252 text") << QByteArray("\xC4pfel") << text;
}

void TestBatchTypeset::sourceContent()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, content);
    QCOMPARE(int(ContentOf(bytes)), content);
}

void TestBatchTypeset::errorText()
{
    QCOMPARE(LatexErrorText({QStringLiteral("Aufgabe.tex"), 7, QStringLiteral("Undefined control sequence."),
                             Texts::TexUndefinedCommandNamed(QStringLiteral("\\Rmn")), QString()}),
             QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 7: Unbekannter Befehl \\Rmn – Undefined control sequence."));
    QCOMPARE(LatexErrorText({QStringLiteral("UebAufg.tex"), 0, QStringLiteral("Emergency stop."), QString(), QString()}),
             QStringLiteral("LaTeX-Fehler in UebAufg.tex: Emergency stop."));
    // Before any file opened, the wrapper is named.
    QCOMPARE(FirstLatexError("This is TeX\n! Emergency stop.\n<*> x\n", QStringLiteral("UebAufg.tex"))->file,
             QStringLiteral("UebAufg.tex"));
    // Without a recognisable error, the log's last lines tell what happened.
    QCOMPARE(LatexLogTail("a\nb\r\nc\nd\n\n\n", 2), QStringLiteral("c\nd"));
}

// Without an entry in missing or newer the wrappers and sources are older than both PDFs, and each
// row changes one thing. The last two columns say which of the sheets has to be made again.
void TestBatchTypeset::staleness_data()
{
    QTest::addColumn<QStringList>("missing"); // files left out of the task
    QTest::addColumn<QString>("newer");       // the one file made newer than the PDFs
    QTest::addColumn<bool>("problem");
    QTest::addColumn<bool>("solution");

    QTest::newRow("up to date") << QStringList() << "" << false << false;
    // A missing PDF concerns only its own sheet, while a newer source or wrapper in the rows below
    // makes both sheets stale.
    QTest::newRow("problem PDF missing") << QStringList{"Aufgabe.pdf"} << "" << true << false;
    QTest::newRow("both PDFs missing") << QStringList{"Aufgabe.pdf", "Loesung.pdf"} << "" << true << true;
    QTest::newRow("older than Aufgabe.tex") << QStringList() << "Aufgabe.tex" << true << true;
    // Counts for the problem sheet too, although that PDF is named after the other source. A newer
    // file among these four is not assigned to one sheet.
    QTest::newRow("older than Loesung.tex") << QStringList() << "Loesung.tex" << true << true;
    QTest::newRow("older than the problem wrapper") << QStringList() << "../UebAufg.tex" << true << true;
    QTest::newRow("older than the solution wrapper") << QStringList() << "../UebAufgLoes.tex" << true << true;
    // Both PDFs exist and nothing else is newer, so a source that is not there gives no reason to
    // build.
    QTest::newRow("source missing plays no part") << QStringList{"Loesung.tex"} << "" << false << false;
}

void TestBatchTypeset::staleness()
{
    QFETCH(QStringList, missing);
    QFETCH(QString, newer);
    QFETCH(bool, problem);
    QFETCH(bool, solution);

    Fixture fx;
    // Three points in time, far apart: sources and wrappers ten days ago, PDFs nine days ago, and
    // the one newer file a minute after the PDFs. Coarse file times cannot blur the order.
    const QDateTime old = QDateTime::currentDateTime().addDays(-10);
    const QDateTime pdfTime = old.addDays(1);
    for (const char *wrapper : {"UebAufg.tex", "UebAufgLoes.tex"})
        setTime(fx.file(QString::fromLatin1(wrapper), "w"), old);
    const QString task = fx.task(QStringLiteral("_001"), QStringLiteral("T")) + u'/';
    for (const QString name : {"Aufgabe.tex", "Loesung.tex", "Aufgabe.pdf", "Loesung.pdf"}) {
        if (missing.contains(name))
            continue;
        setTime(fx.file(QStringLiteral("_001/") + name, "x"), name.endsWith(QStringLiteral(".pdf")) ? pdfTime : old);
    }
    // The names starting with "../" reach the wrappers, since the task lies directly below the
    // root. The file has to exist already with its old time, which is why this comes after the
    // loop.
    if (!newer.isEmpty())
        setTime(task + newer, pdfTime.addSecs(60));

    const PdfStaleness::Result result = PdfStaleness(fx.root()).check(task);
    QCOMPARE(result.problem, problem);
    QCOMPARE(result.solution, solution);
}

void TestBatchTypeset::collectsTasksOnceBelowTheNode()
{
    Fixture fx;
    fx.file(QStringLiteral("UebAufg.tex"), "w");
    fx.file(QStringLiteral("UebAufgLoes.tex"), "w");
    fx.task(QStringLiteral("Analysis/_001"), QStringLiteral("Ableitung"));
    fx.task(QStringLiteral("Analysis/_002"), QStringLiteral("Integral"));
    // Links store their target with a backslash, relative to the root. This one points to a task
    // below the same node, the one in Stochastik to a task of another topic.
    fx.link(QStringLiteral("Analysis/_003"), QStringLiteral("Verweis auf Ableitung"), QStringLiteral("Analysis\\_001"));
    fx.task(QStringLiteral("Stochastik/_001"), QStringLiteral("Wuerfel"));
    fx.link(QStringLiteral("Stochastik/_002"), QStringLiteral("Verweis auf Integral"), QStringLiteral("Analysis\\_002"));
    // _002 is current, the others have no PDFs.
    fx.file(QStringLiteral("Analysis/_002/Aufgabe.pdf"), "x");
    fx.file(QStringLiteral("Analysis/_002/Loesung.pdf"), "x");
    CollectionTree tree;
    tree.setRootDir(fx.root());
    LoadCollection(tree);
    // Bare pointers into nodes that the tree owns; they are valid only as long as the tree is
    // neither reloaded nor destroyed.
    const TreeNode *analysis = tree.topLevel().front().get();
    const TreeNode *stochastik = tree.topLevel().back().get();
    QCOMPARE(analysis->label, QStringLiteral("Analysis"));

    // Reduces each task to path and label, so that a comparison shows in one string which
    // directory was collected and under which name.
    const auto dirs = [](const QList<BatchTask> &tasks) {
        QStringList out;
        for (const BatchTask &t : tasks)
            out << t.relPath + u' ' + t.label;
        return out;
    };
    // Three nodes but two tasks: the link _003 leads to _001, which is already in the list. The
    // directory decides what is a duplicate, not the label, and the first entry keeps its own
    // label.
    QCOMPARE(dirs(CollectBatchTasks(tree, analysis, false)),
             (QStringList{"Analysis/_001/ Ableitung", "Analysis/_002/ Integral"}));
    // With true only stale tasks are collected. _002 has both PDFs, newer than or as old as its
    // sources, and drops out; _001 has none.
    QCOMPARE(dirs(CollectBatchTasks(tree, analysis, true)), QStringList{"Analysis/_001/ Ableitung"});
    // A link below the node stands for its target elsewhere (labels sort the tree).
    QCOMPARE(dirs(CollectBatchTasks(tree, stochastik, false)),
             (QStringList{"Analysis/_002/ Verweis auf Integral", "Stochastik/_001/ Wuerfel"}));
    // A null node stands for the whole tree. Its five nodes lead to three directories, since both
    // links repeat tasks that are there themselves.
    QCOMPARE(CollectBatchTasks(tree, nullptr, false).size(), 3);
    // A task node alone.
    const TreeNode *task = analysis->firstChild();
    QVERIFY(IsTaskNode(task));
    QCOMPARE(dirs(CollectBatchTasks(tree, task, false)), QStringList{"Analysis/_001/ Ableitung"});
    const QList<BatchTask> one = CollectBatchTasks(tree, task, false);
    // dir is the root joined with relPath and keeps the trailing delimiter, which the typesetter's
    // callers rely on when they append a file name.
    QCOMPARE(one.front().dir, fx.root() + QStringLiteral("Analysis/_001/"));
}

void TestBatchTypeset::installRefusesLinksAndKeepsOldPdf()
{
    Fixture fx;
    const QByteArray pdf = "%PDF-1.4\nneuer Inhalt\n%%EOF\n";
    // The first file starts like a PDF but lacks the closing %%EOF, as left by a program stopped
    // halfway. The second has both ends and counts as complete.
    QVERIFY(!BuiltPdf::IsComplete(fx.file(QStringLiteral("halb.pdf"), "%PDF-1.4\nabgebrochen")));
    QVERIFY(BuiltPdf::IsComplete(fx.file(QStringLiteral("ganz.pdf"), pdf)));

    const QString outside = fx.file(QStringLiteral("anderswo/geheim.txt"), "bleibt");
    const QString link = fx.root() + QStringLiteral("_001/Aufgabe.pdf");
    fx.dir(QStringLiteral("_001"));
    // The place of the PDF is taken by a link to a file outside the task. Writing through it would
    // overwrite that file, so the outside content is read again afterwards.
    QVERIFY(QFile::link(outside, link));
    QString error;
    QVERIFY(!BuiltPdf::Install(fx.file(QStringLiteral("neu.pdf"), pdf), link, fx.root(), &error));
    QCOMPARE(error, Texts::NotAPlainFile(QStringLiteral("Aufgabe.pdf")));
    QCOMPARE(readAll(outside), QByteArray("bleibt"));
    // The built file is gone although the installation was refused. Install uses it up either way,
    // so a refused PDF does not stay behind.
    QVERIFY(!QFileInfo::exists(fx.root() + QStringLiteral("neu.pdf")));

    // The ordinary case as a contrast: a plain old file in the same position is replaced by the
    // new content.
    const QString target = fx.file(QStringLiteral("_002/Loesung.pdf"), "alt");
    QVERIFY(BuiltPdf::Install(fx.file(QStringLiteral("neu.pdf"), pdf), target, fx.root(), &error));
    QCOMPARE(readAll(target), pdf);
    QVERIFY(!QFileInfo::exists(fx.root() + QStringLiteral("neu.pdf")));
}

// Four tasks share two chains at a time, and each has a word of its own. If two chains mixed up
// their working files, a foreign word or a solution's text would appear on a sheet.
void TestBatchTypeset::parallelChainsKeepTheirOwnText()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    BatchCollection c;
    // No word is part of another and none has an umlaut, so a simple text search on the output of
    // pdftotext is reliable.
    const QStringList words{"Zitronenfalter", "Kolibri", "Seeadler", "Walross"};
    QList<BatchTask> tasks;
    for (int i = 0; i < words.size(); ++i)
        tasks << c.task(QStringLiteral("Thema/_00%1").arg(i + 1), "Aufgabe " + words[i].toLatin1() + ".",
                        "Antwort " + words[i].toLatin1() + ".");
    // Taken after the sources are written and before the run. The new PDFs are later added to this
    // list, and any other file that appeared would make the comparison fail.
    const QStringList before = filesBelow(c.root);
    FakeDialogs dialogs;

    const BatchResult result = c.typesetter(dialogs).run(tasks);

    QCOMPARE(result.total, 4);
    QCOMPARE(result.built, 4);
    QVERIFY(result.failures.isEmpty());
    QVERIFY(!result.canceled);
    QCOMPARE(dialogs.messages(), QStringList());
    QCOMPARE(dialogs.texts(FakeDialogs::Kind::Progress), QStringList{Texts::BatchTitle});
    // One progress dialog was opened for the whole batch, not one per task, and it was closed
    // again at the end.
    QCOMPARE(dialogs.openProgress, 0);
    // The count comes first, then the item with label and path. Only the last task is looked for,
    // since the order of updates between parallel chains is not fixed.
    QVERIFY2(dialogs.progressUpdates.contains(
                 QStringLiteral("4/4 ") + Texts::BatchItem(QStringLiteral("Aufgabe Thema/_004"), QStringLiteral("Thema/_004/"))),
             qPrintable(dialogs.progressUpdates.join(u'|')));
    for (int i = 0; i < tasks.size(); ++i) {
        const QString problem = pdfText(tasks[i].dir + QStringLiteral("Aufgabe.pdf"));
        const QString solution = pdfText(tasks[i].dir + QStringLiteral("Loesung.pdf"));
        // The solution's text must not reach the problem sheet, which would give the answers away
        // to the pupils.
        QVERIFY2(problem.contains(words[i]) && !problem.contains(QStringLiteral("Antwort")), qPrintable(problem));
        QVERIFY2(solution.contains(QStringLiteral("Antwort ") + words[i]), qPrintable(solution));
        for (int j = 0; j < words.size(); ++j) {
            if (j != i) {
                QVERIFY2(!problem.contains(words[j]), qPrintable(problem));
                QVERIFY2(!solution.contains(words[j]), qPrintable(solution));
            }
        }
    }
    // Only the new PDFs are left behind.
    QStringList expected = before;
    for (const BatchTask &t : tasks)
        expected << t.relPath + QStringLiteral("Aufgabe.pdf") << t.relPath + QStringLiteral("Loesung.pdf");
    expected.sort();
    QCOMPARE(filesBelow(c.root), expected);
    QCOMPARE(filesBelow(c.scratch), QStringList());
}

void TestBatchTypeset::failedChainKeepsOldPdfsAndIsReported()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    BatchCollection c;
    // One task without a fault, one whose problem source is faulty and one whose solution alone
    // is. Between them they show that sheets of a task fail independently, but share a row when
    // the same source is to blame.
    const BatchTask good = c.task(QStringLiteral("A/_001"), "Gute Aufgabe Pinguin.", "Loesung Pinguin.");
    // latex goes on after an undefined command and would make a page; still an error.
    const BatchTask faulty = c.task(QStringLiteral("A/_002"), "Zeile eins.\n\n\\gibtsnicht Robbe.", "Robbe.");
    const BatchTask broken = c.task(QStringLiteral("A/_003"), "Richtig.", "Erste Zeile.\n\\input{fehlt}");
    // Recognisable old contents that are no real PDFs, so that a sheet left alone can be told from
    // one built anew by reading the bytes.
    for (const BatchTask &t : {faulty, broken}) {
        c.fx.file(Root + t.relPath + QStringLiteral("Aufgabe.pdf"), "alt A");
        c.fx.file(Root + t.relPath + QStringLiteral("Loesung.pdf"), "alt L");
    }
    FakeDialogs dialogs;

    const BatchResult result = c.typesetter(dialogs).run({good, faulty, broken});

    QCOMPARE(result.total, 3);
    // built counts tasks, not sheets. The third task gets a new Aufgabe.pdf but still counts as
    // failed, because its solution was not made.
    QCOMPARE(result.built, 1);
    QCOMPARE(dialogs.messages(), QStringList());
    // One row per task and source file: the error in Aufgabe.tex kept both PDFs old.
    QCOMPARE(result.failures.size(), 2);
    // The rows follow the order of the tasks, whichever chain finished first. Indexing them here
    // depends on that.
    const ChainFailure &f1 = result.failures[0];
    QCOMPARE(f1.label, QStringLiteral("Aufgabe A/_002"));
    QCOMPARE(f1.relPath, QStringLiteral("A/_002/"));
    QCOMPARE(f1.pdf, QStringLiteral("Aufgabe.pdf, Loesung.pdf"));
    QCOMPARE(f1.file, QStringLiteral("Aufgabe.tex"));
    QCOMPARE(f1.line, 3);
    // The row's text has no "LaTeX-Fehler in ..." in front, because file and line stand in fields
    // of their own.
    QCOMPARE(f1.error, QStringLiteral("Unbekannter Befehl \\gibtsnicht – Undefined control sequence."));
    const ChainFailure &f3 = result.failures[1];
    QCOMPARE(f3.relPath, QStringLiteral("A/_003/"));
    QCOMPARE(f3.pdf, QStringLiteral("Loesung.pdf"));
    QCOMPARE(f3.file, QStringLiteral("Loesung.tex"));
    QCOMPARE(f3.line, 2);
    QCOMPARE(f3.error, QStringLiteral("Datei nicht gefunden – LaTeX Error: File `fehlt.tex' not found."));

    QCOMPARE(readAll(faulty.dir + QStringLiteral("Aufgabe.pdf")), QByteArray("alt A"));
    QCOMPARE(readAll(faulty.dir + QStringLiteral("Loesung.pdf")), QByteArray("alt L"));
    QCOMPARE(readAll(broken.dir + QStringLiteral("Loesung.pdf")), QByteArray("alt L"));
    // The half of the task that compiles is made.
    QVERIFY(pdfText(broken.dir + QStringLiteral("Aufgabe.pdf")).contains(QStringLiteral("Richtig")));
    QVERIFY(pdfText(good.dir + QStringLiteral("Loesung.pdf")).contains(QStringLiteral("Loesung Pinguin")));
    QCOMPARE(filesBelow(c.scratch), QStringList());
}

void TestBatchTypeset::eachChainLeavesItsRecord()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    BatchCollection c;
    const BatchTask good = c.task(QStringLiteral("B/_001"), "Gute Aufgabe.", "Gute Loesung.");
    QByteArray unclosed;
    for (int line = 1; line < 12; ++line)
        unclosed += "Zeile " + QByteArray::number(line) + ".\n";
    unclosed += "\\begin{itemize}\n\\item offen\n";
    const BatchTask broken = c.task(QStringLiteral("B/_002"), unclosed, "Loesung.");
    FakeDialogs dialogs;
    // Declared before the batch that keeps its address, so it is destroyed after it. The records
    // belong to the caller and outlast a single run.
    TypesetRecords records;
    BatchTypesetter batch = c.typesetter(dialogs);
    batch.setRecords(&records);

    const BatchResult result = batch.run({good, broken});
    QCOMPARE(result.built, 1);

    // Every program of both sheets, with its arguments and exit code.
    const TypesetRecord made = records.of(good.dir);
    for (const QString &sheet : {made.problem, made.solution}) {
        // One success for each of latex, dvips and gs. The log excerpt belongs to failures only
        // and must not lengthen the record of a sheet that was made.
        QCOMPARE(sheet.count(QStringLiteral("→ Rückgabewert 0")), 3);
        QVERIFY2(sheet.contains(QStringLiteral("-interaction=nonstopmode")), qPrintable(sheet));
        QVERIFY2(!sheet.contains(Texts::ProtocolLogExcerpt), qPrintable(sheet));
    }
    // The broken sheet: latex alone, then its log around the error.
    const TypesetRecord failed = records.of(broken.dir);
    // The chain stops at the first program that fails: one exit code is recorded, and dvips and gs
    // are never started on the faulty result. The search leaves the code's value open.
    QCOMPARE(failed.problem.count(QStringLiteral("→ Rückgabewert")), 1);
    QVERIFY2(failed.problem.contains(Texts::ProtocolLogExcerpt), qPrintable(failed.problem));
    QVERIFY2(failed.problem.contains(QStringLiteral("on input line 12")), qPrintable(failed.problem));
    // The text "Protokoll" shows names each sheet; a node's path without its trailing
    // delimiter finds the same task.
    const QString shown = records.of(ExcludeBackslash(broken.dir)).text();
    QVERIFY2(shown.startsWith(QStringLiteral("Aufgabe.pdf:\n")), qPrintable(shown));
    QVERIFY2(shown.contains(QStringLiteral("\n\nLoesung.pdf:\n")), qPrintable(shown));

    // A later run of one sheet replaces that sheet's record only.
    BatchTask solutionOnly = broken;
    // A copy with one half switched off. Sheets are requested separately, which is how a task with
    // one current PDF is handled.
    solutionOnly.problem = false;
    c.fx.file(Root + broken.relPath + QStringLiteral("Loesung.tex"), "\\gibtsnicht");
    // The same batch is run a second time. The problem sheet's record, from the first run, has to
    // be identical afterwards.
    batch.run({solutionOnly});
    QCOMPARE(records.of(broken.dir).problem, failed.problem);
    QVERIFY2(records.of(broken.dir).solution.contains(QStringLiteral("Undefined control sequence")),
             qPrintable(records.of(broken.dir).solution));
    QCOMPARE(filesBelow(c.scratch), QStringList());
}

void TestBatchTypeset::cancelKeepsFinishedPdfsAndLeavesNoScratch()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    BatchCollection c;
    QList<BatchTask> tasks;
    for (int i = 1; i <= 4; ++i) {
        tasks << c.task(QStringLiteral("T/_00%1").arg(i), QByteArray("Aufgabe Nummer ") + QByteArray::number(i),
                        "Loesung.");
        // The PDFs exist before the run, so a finished sheet replaces a file and adds none. The
        // list of names taken below can then stay the same throughout.
        c.fx.file(Root + tasks.back().relPath + QStringLiteral("Aufgabe.pdf"), "alt");
        c.fx.file(Root + tasks.back().relPath + QStringLiteral("Loesung.pdf"), "alt");
    }
    const QStringList before = filesBelow(c.root);
    FakeDialogs dialogs;
    // The cancel comes when the progress text names the third task. With two chains at once that
    // task can only start after an earlier one has ended, so at least one is finished by then.
    dialogs.cancelAtText = QStringLiteral("Aufgabe T/_003");

    const BatchResult result = c.typesetter(dialogs).run(tasks);

    QVERIFY(result.canceled);
    // A chain stopped by the user is not a failure and must not appear in the report.
    QVERIFY(result.failures.isEmpty());
    // The first task was finished before the third began, and keeps its new PDFs.
    QVERIFY(result.built >= 1);
    QVERIFY(pdfText(tasks[0].dir + QStringLiteral("Aufgabe.pdf")).contains(QStringLiteral("Aufgabe Nummer 1")));
    QVERIFY(pdfText(tasks[0].dir + QStringLiteral("Loesung.pdf")).contains(QStringLiteral("Loesung")));
    // Each PDF is either the old one or a whole new one.
    for (const BatchTask &t : tasks) {
        // Which of the tasks in progress got through depends on timing, so either content is
        // accepted. A PDF cut off in the middle would be neither "alt" nor complete.
        for (const char *name : {"Aufgabe.pdf", "Loesung.pdf"}) {
            const QString path = t.dir + QString::fromLatin1(name);
            QVERIFY2(readAll(path) == "alt" || BuiltPdf::IsComplete(path), qPrintable(path));
        }
    }
    // The fourth task had not begun when the cancel came, so its old file has to be untouched.
    QCOMPARE(readAll(tasks[3].dir + QStringLiteral("Aufgabe.pdf")), QByteArray("alt"));
    QCOMPARE(filesBelow(c.root), before);
    QCOMPARE(filesBelow(c.scratch), QStringList());
    // filesBelow lists files only and would overlook an empty working directory. This listing
    // includes directories, so the chains have to remove those as well.
    QCOMPARE(QDir(c.scratch).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
}

void TestBatchTypeset::tasksThatCannotBeHandedOverAreRefused()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    BatchCollection c;
    // latex would wait for ever on a pipe in place of a source.
    BatchTask pipe = c.task(QStringLiteral("T/_001"), "x", "y");
    // The regular source has to go first, because mkfifo refuses to replace an existing file.
    QFile::remove(pipe.dir + QStringLiteral("Aufgabe.tex"));
    QVERIFY(QProcess::execute(QStringLiteral("mkfifo"), {pipe.dir + QStringLiteral("Aufgabe.tex")}) == 0);
    // A task directory that is a link out of the collection gets nothing written.
    const QString outside = c.fx.dir(QStringLiteral("anderswo/_009/"));
    c.fx.file(QStringLiteral("anderswo/_009/Aufgabe.tex"), "Fremd.\n");
    c.fx.dir(Root + QStringLiteral("T"));
    QVERIFY(QFile::link(ExcludeBackslash(outside), c.root + QStringLiteral("T/_002")));
    // Built by hand, because c.task() would write its sources through the link into the outside
    // directory. The path looks as if it lay in the collection; only resolving the link shows
    // where it leads.
    const BatchTask away{QStringLiteral("Fremd"), QStringLiteral("T/_002/"), c.root + QStringLiteral("T/_002/")};
    FakeDialogs dialogs;

    const BatchResult result = c.typesetter(dialogs).run({pipe, away});

    QCOMPARE(result.built, 0);
    QStringList reasons;
    for (const ChainFailure &f : result.failures)
        reasons << f.relPath + u' ' + f.pdf + u' ' + f.error;
    // Each refused task gives one row naming both PDFs, as the reason is the same for the two
    // sheets. The order is again that of the tasks.
    QCOMPARE(reasons, (QStringList{"T/_001/ Aufgabe.pdf, Loesung.pdf " + Texts::NotAPlainFile(QStringLiteral("Aufgabe.tex")),
                                   "T/_002/ Aufgabe.pdf, Loesung.pdf " + Texts::TaskOutsideRoot}));
    QVERIFY(!QFileInfo::exists(outside + QStringLiteral("Aufgabe.pdf")));
    QCOMPARE(filesBelow(c.scratch), QStringList());
}

void TestBatchTypeset::missingProgramReportedOnce_data()
{
    // The programs come from two configured directories, one for latex and one for gs, so each is
    // made unusable in a row of its own.
    QTest::addColumn<bool>("latexMissing");
    QTest::newRow("latex") << true;
    QTest::newRow("gs") << false;
}

void TestBatchTypeset::missingProgramReportedOnce()
{
    // Three tasks run on two chains, so several chains could hit the same obstacle. One of the two
    // program directories is pointed to a folder that does not exist, before the typesetter takes
    // over the values.
    QFETCH(bool, latexMissing);
    BatchCollection c;
    QList<BatchTask> tasks;
    for (int i = 1; i <= 3; ++i)
        tasks << c.task(QStringLiteral("T/_00%1").arg(i), "Text.", "Text.");
    (latexMissing ? c.values.MikTexDir : c.values.GhostScriptDir) = c.fx.root() + QStringLiteral("fehlt/");
    FakeDialogs dialogs;

    const BatchResult result = c.typesetter(dialogs).run(tasks);

    // A program that does not start would fail for each task alike. The batch is therefore flagged
    // as a whole, and one message appears in place of a row per task.
    QVERIFY(result.startFailed);
    QCOMPARE(result.built, 0);
    QCOMPARE(dialogs.messages(), QStringList{StartFailureText(ENOENT)});
    // The text is the number of the system error followed by its description; ENOENT is 2.
    QCOMPARE(dialogs.messages().front(), QStringLiteral("2 ") + QString::fromLocal8Bit(strerror(ENOENT)));
    QCOMPARE(filesBelow(c.scratch), QStringList());
    QVERIFY(!QFileInfo::exists(tasks[0].dir + QStringLiteral("Aufgabe.pdf")));
}

void TestBatchTypeset::blockingRunOfOneDocument()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    BatchCollection c;
    const BatchTask task = c.task(QStringLiteral("Blatt"), "Arbeitsblatt Eichhoernchen.", "x");
    // A PDF of the collection, though no task's.
    const QString target = c.root + QStringLiteral("Ausgabe/Blatt 1.pdf");
    QDir().mkpath(QFileInfo(target).path());

    IsolatedChain::Result result = runChain(
        {c.root + QStringLiteral("UebAufg.tex"), ExcludeBackslash(task.dir), target}, c.values, c.scratch);
    QVERIFY2(result.built(), qPrintable(result.text()));
    QVERIFY(pdfText(target).contains(QStringLiteral("Arbeitsblatt Eichhoernchen")));

    c.fx.file(Root + QStringLiteral("Blatt/Aufgabe.tex"), "\\begin{itemize}\n\\item a\n\\end{enumerate}\n");
    result = runChain({c.root + QStringLiteral("UebAufg.tex"), ExcludeBackslash(task.dir), target},
                                c.values, c.scratch);
    QCOMPARE(result.outcome, IsolatedChain::Result::Outcome::Failed);
    QVERIFY(result.latexError);
    QCOMPARE(result.latexError->line, 3);
    // Only the beginning is compared, up to the environment's name; the rest of TeX's message,
    // with its own line number, is left open.
    QVERIFY2(result.text().startsWith(QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile 3: Umgebung falsch geschlossen – LaTeX Error: \\begin{itemize}")),
             qPrintable(result.text()));
    // The target still holds the page from the first run. A failed chain does not touch the PDF it
    // was meant to replace.
    QVERIFY(pdfText(target).contains(QStringLiteral("Arbeitsblatt Eichhoernchen")));
    QCOMPARE(filesBelow(c.scratch), QStringList());
}

void TestBatchTypeset::taskWithoutBothPdfsIsAFailure()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    BatchCollection c;
    BatchTask onlyProblem = c.task(QStringLiteral("A/_001"), "Nur die Aufgabe.", "x");
    // Removed after c.task() has written it, which leaves a task whose solution sheet can never be
    // made.
    QFile::remove(onlyProblem.dir + QStringLiteral("Loesung.tex"));
    // The staleness rule asks for no solution without its source.
    onlyProblem.solution = false;
    FakeDialogs dialogs;
    const BatchResult result = c.typesetter(dialogs).run({onlyProblem});
    // The requested sheet is built and no chain fails, yet the task does not count as built: after
    // the run both PDFs are looked for, and the absent one becomes a row.
    QCOMPARE(result.built, 0);
    QCOMPARE(result.failures.size(), 1);
    QCOMPARE(result.failures[0].pdf, QStringLiteral("Loesung.pdf"));
    QCOMPARE(result.failures[0].error, Texts::PdfNotThere(QStringLiteral("Loesung.pdf")));
    QCOMPARE(FailedTaskCount(result.failures), 1);
    // The time is given in milliseconds and shown with one decimal and a comma: 124340 becomes
    // 124,3 s.
    QCOMPARE(Texts::BatchSummary(31, 2, 124340), QStringLiteral("31 Aufgaben gesetzt, 2 mit Fehlern, 124,3 s"));
}

void TestBatchTypeset::rowsMergePerTaskAndFile()
{
    // dir is used for both relPath and dir, and label and error are the same throughout, so rows
    // differ only in directory, PDF, file and line.
    const auto row = [](const char *dir, const char *pdf, const char *file, int line) {
        return ChainFailure{QStringLiteral("L"), QString::fromLatin1(dir), QString::fromLatin1(dir),
                            QString::fromLatin1(pdf), QString::fromLatin1(file), line, QStringLiteral("E")};
    };
    // Six rows become four. The two of a/ share directory and file and join their PDFs; so do the
    // two of b/, although their file is empty and a row of c/ lies between them. Those of c/ name
    // different sources and stay apart. A merged row keeps the place of its first part.
    const QList<ChainFailure> merged = MergeFailures({row("a/", "Aufgabe.pdf", "Aufgabe.tex", 3),
                                                      row("a/", "Loesung.pdf", "Aufgabe.tex", 3),
                                                      row("b/", "Aufgabe.pdf", "", 0),
                                                      row("c/", "Loesung.pdf", "Loesung.tex", 2),
                                                      row("b/", "Loesung.pdf", "", 0),
                                                      row("c/", "Blatt.pdf", "Aufgabe.tex", 1)});
    QStringList rows;
    for (const ChainFailure &f : merged)
        rows << f.dir + u' ' + f.pdf + u' ' + f.file;
    QCOMPARE(rows, (QStringList{"a/ Aufgabe.pdf, Loesung.pdf Aufgabe.tex", "b/ Aufgabe.pdf, Loesung.pdf ",
                                "c/ Loesung.pdf Loesung.tex", "c/ Blatt.pdf Aufgabe.tex"}));
    // Counts directories, not rows: a/, b/ and c/ make three, though c/ has two rows.
    QCOMPARE(FailedTaskCount(merged), 3);
}

void TestBatchTypeset::teachingCollectionEveryPageItsOwn()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    // The whole collection at once, as a teacher's real one: its own macro, empty
    // sources, PNG pictures, topics with "%", "&" and "#", templates in the root.
    Fixture fx;
    // The directory's name holds characters that are special to TeX, so paths with "&" and "%"
    // have to pass through the whole chain of programs.
    const QString root = fx.dir(QStringLiteral("Sammlung & 100%/"));
    constexpr int Tasks = 20;
    QString error;
    QVERIFY2(GenerateTeachingCollection(ExcludeBackslash(root), Tasks, &error), qPrintable(error));
    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    const QList<BatchTask> tasks = CollectBatchTasks(tree, nullptr, true);
    // None of the tasks has a PDF yet, so asking for the stale ones has to return the complete
    // collection.
    QCOMPARE(tasks.size(), Tasks);
    ProgramValues values;
    values.RootDir = root;
    values.MikTexDir = toolDir("latex");
    values.GhostScriptDir = toolDir("gs");
    FakeDialogs dialogs;
    BatchTypesetter typesetter(values, dialogs);
    typesetter.setParallel(2);
    typesetter.setScratchBase(fx.dir(QStringLiteral("scratch/")));
    const BatchResult result = typesetter.run(tasks);
    QVERIFY(!result.canceled && !result.startFailed);
    QCOMPARE(dialogs.messages(), QStringList());

    // Each failing task is one row, and every task is built or in the report.
    QHash<QString, ChainFailure> rows;
    for (const ChainFailure &f : result.failures) {
        // The label serves as key below, so a second row for the same task would silently replace
        // the first. It is ruled out here before inserting.
        QVERIFY2(!rows.contains(f.label), qPrintable(f.label));
        rows.insert(f.label, f);
    }
    QCOMPARE(result.built + int(rows.size()), Tasks);
    for (const BatchTask &task : tasks) {
        // The number in the label decides what the generator put into the task, and the branches
        // below repeat that rule. Their order matters: 16 has remainder 1 by 5 and remainder 2 by
        // 7, and the empty problem source has to be expected first. For 1 to 20 this makes ten
        // failing tasks: 1, 6, 11, 16, then 3, 8, 13, 18, then 2 and 9.
        const int i = task.label.mid(QStringLiteral("Aufgabe ").size()).toInt();
        const QString problemPdf = task.dir + QStringLiteral("Aufgabe.pdf");
        const QString solutionPdf = task.dir + QStringLiteral("Loesung.pdf");
        // The colon closes the number, so that "Aufgabe-1:" is not found in the text of task 11.
        const QString own = QStringLiteral("Aufgabe-%1:").arg(i);
        if (i % 5 == 1) {
            QVERIFY2(rows.contains(task.label), qPrintable(task.label));
            QCOMPARE(rows[task.label].error, Texts::SourceEmpty(QStringLiteral("Aufgabe.tex")));
            QCOMPARE(rows[task.label].file, QStringLiteral("Aufgabe.tex"));
            QVERIFY(!QFileInfo::exists(problemPdf));
        } else if (i % 5 == 3) {
            QVERIFY2(rows.contains(task.label), qPrintable(task.label));
            QCOMPARE(rows[task.label].error, Texts::SourceEmpty(QStringLiteral("Loesung.tex")));
            QVERIFY(!QFileInfo::exists(solutionPdf));
        } else if (i % 7 == 2) {
            // latex and dvips cannot take a PNG: named, not passed over.
            QVERIFY2(rows.contains(task.label), qPrintable(task.label));
            QVERIFY2(rows[task.label].error.contains(QStringLiteral("bild.png")), qPrintable(rows[task.label].error));
        } else {
            QVERIFY2(!rows.contains(task.label), qPrintable(task.label + u' ' + rows.value(task.label).error));
        }
        // Every page made holds its own task, never the root's template or another task.
        for (const QString &pdf : {problemPdf, solutionPdf}) {
            if (!QFileInfo::exists(pdf))
                continue;
            const QString text = pdfText(pdf);
            // With an empty Aufgabe.tex the solution sheet can still be made, but has no problem
            // text on it. Its own solution marker then proves whose page it is.
            QVERIFY2(text.contains(own) || (i % 5 == 1 && text.contains(QStringLiteral("Loesung-%1:").arg(i))),
                     qPrintable(pdf + u'\n' + text));
            QVERIFY2(!text.contains(QStringLiteral("VORLAGE")), qPrintable(pdf));
            QVERIFY(!text.contains(QStringLiteral("Aufgabe-%1:").arg(i + 1)));
            // Works in both directions: a solution sheet has to show a solution, and a problem
            // sheet must not contain one.
            QCOMPARE(text.contains(QStringLiteral("Loesung-")), pdf == solutionPdf);
        }
    }
}

// Provides a main() with an event loop but no display, which the chains' signals and processes
// need. The moc output is included below because the class with Q_OBJECT is declared in this
// source and not in a header.
QTEST_GUILESS_MAIN(TestBatchTypeset)
#include "tst_batchtypeset.moc"
