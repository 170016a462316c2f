/*
 * Checks how EbookMaker turns a task collection into numbered problem and solution pages in the
 * .ebook folder under the root. Tests that run the fake chain build a Collection on disk, place
 * marks that make the fake programs wait, stay silent or misbehave, and then start the run.
 * Results are read from three sides: the count run returns, the recorded dialogs, and the files
 * left behind, with the log of program calls as a fourth where order matters. Sources and marks
 * have to be in place before the run, because the tree is loaded and the chains are started there.
 * Two tests use real TeX programs and skip themselves when one of the three is not found.
 */
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fakepagechain.h"
#include "fixture.h"
#include "publish/ebookmaker.h"
#include "typeset/programvalues.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"
#include "testtools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using Document = EbookMaker::Document;

namespace {

// The page the fake chain writes for a text.
QByteArray html(const QString &text)
{
    // The text is the wrapper's name, a space and the task directory, as in "UebAufgH
    // <root>A/_007". Comparing the whole file therefore shows both which wrapper and which task a
    // page came from.
    return "<html><body>" + text.toUtf8() + "</body></html>";
}

// A small collection on disk with everything a run needs. Each test creates its own, so marks,
// recorded dialogs and pages do not carry over from one test to the next.
struct Collection {
    Fixture fx;
    CollectionTree tree;
    FakeDialogs dialogs;
    ProgramValues values;
    FakePageChain chain;

    Collection()
    {
        // The root ends with a separator: paths here are built by appending "A/_007" or ".ebook/"
        // directly.
        values.RootDir = fx.root();
        // Pointing the TeX directory at the fake programs is what keeps these tests independent of
        // an installed TeX.
        values.MikTexDir = chain.bin();
        // Both wrappers load tex4ht, so a run begins without the question about wrappers that lack
        // it. Tests about missing or unsuitable wrappers remove or overwrite these two files.
        fx.file(QStringLiteral("UebAufgH.tex"), "\\usepackage[xhtml]{tex4ht}\r\n");
        fx.file(QStringLiteral("UebAufgLoesH.tex"), "\\RequirePackage{tex4ht}\r\n");
    }

    // Without the problem file the task still gets its Loesung.tex. Such a task must yield no
    // solution page either, which pagesNumberedInTreeOrder relies on.
    void task(const QString &rel, const QString &label, bool withProblem = true)
    {
        fx.task(rel, label);
        if (withProblem)
            fx.file(rel + QStringLiteral("/Aufgabe.tex"), "A\r\n");
        fx.file(rel + QStringLiteral("/Loesung.tex"), "L\r\n");
    }

    // Returns what run returns: the number of tasks carried through. A task whose pages failed
    // still counts, while one that was canceled or never started does not.
    int make()
    {
        // The root has to be set before loading. Loading here, and not in the constructor, lets a
        // test add or change files up to this call, and call it again for a second run.
        tree.setRootDir(fx.root());
        LoadCollection(tree);
        EbookMaker maker(values, dialogs);
        // Two chains at once on any machine.
        maker.setParallel(2);
        return maker.run(tree.first());
    }

    QString page(const char *name) const { return fx.root() + QStringLiteral(".ebook/") + QLatin1String(name); }
    // The message at the end of a run.
    QString written(int pages, int failed, int done, int total, bool canceled = false) const
    {
        // The first number counts HTML pages, the other three count tasks. With three tasks of
        // which one gives no pages this is (4, 1, 3, 3): two pages each for two tasks, and one
        // failed task although two pages are absent.
        return Texts::EbookWritten(fx.root() + QStringLiteral(".ebook"), pages, failed, done, total, canceled);
    }
    QStringList pages() const
    {
        // Lists style sheets as well as pages, so one good task accounts for four names. A folder
        // that does not exist also gives an empty list; tests that care about the difference check
        // the folder itself.
        QStringList files = QDir(fx.root() + QStringLiteral(".ebook")).entryList(QDir::Files);
        files.sort();
        return files;
    }
};

} // namespace

// QtTest calls the private slots as tests. A slot named like a test plus "_data" fills that test's
// table, so the two names must be changed together.
class TestEbook : public QObject
{
    Q_OBJECT
private slots:
    void chainCommandLines();
    void pageNumbers();
    void pagesNumberedInTreeOrder();
    void onlyExactAufgabeTexCounts();
    void linkTaskGivesTheLinkedPages();
    void stalePageNeverCollected();
    void stepThatCannotStart();
    void progressAndCancel();
    void emptyCollectionWritesNothing();
    void loadsTex4ht_data();
    void loadsTex4ht();
    void wrappersWithoutTex4htAskedFirst();
    void pagesWithoutContentReported();

    // Real TeX Live on the sample collection.
    void samplePagesWithTexLive();
    void ownSourcesBeforeRootTemplates_data();
    void ownSourcesBeforeRootTemplates();
    void wrongTexDirectory();
    void missingWrappersNamedBeforeAnyRun();
    void rootKeepsNoScratchFiles();
};

// chain() only builds the list of steps and starts nothing, so the paths need not exist. Asking
// for the Windows names makes the expected ".exe" the same on every platform.
void TestEbook::chainCommandLines()
{
    ProgramValues values;
    // The spaces in the root, the TeX directory and the scratch directory show that each argument
    // stays one list entry without any quoting.
    values.RootDir = QStringLiteral("/home/l/Meine Sammlung/");
    values.MikTexDir = QStringLiteral("/opt/tex bin/");
    values.IncludeDir = QStringLiteral("/opt/inc");
    const auto &names = ProgramNames::of(ProgramNames::Platform::Windows);
    const QString scratch = QStringLiteral("/tmp/zettora-ab c");
    const QList<EbookMaker::Step> problem = EbookMaker::chain(
        Document::Problem, values, names, QStringLiteral("/home/l/Meine Sammlung/A/_001/"), scratch);
    // The steps depend on their order: latex writes the DVI file, tex4ht turns it into HTML, and
    // t4ht finishes with the style sheet and pictures.
    QCOMPARE(problem.size(), 3);
    QCOMPARE(problem.at(0).program, QStringLiteral("/opt/tex bin/latex.exe"));
    // Output into the chain's own directory: TeX looks there first, and it holds no
    // Aufgabe.tex to stand in for the task's.
    QCOMPARE(problem.at(0).arguments,
             (QStringList{"-interaction=nonstopmode", "-include-directory=/opt/inc", "-output-directory=/tmp/zettora-ab c",
                          "/home/l/Meine Sammlung/UebAufgH.tex"}));
    // latex runs in the task's directory so that the wrapper finds the task's source by its bare
    // name. That is why the wrapper itself is given by its full path. The trailing slash of the
    // directory passed in is gone.
    QCOMPARE(problem.at(0).workingDir, QStringLiteral("/home/l/Meine Sammlung/A/_001"));
    QCOMPARE(problem.at(1).program, QStringLiteral("/opt/tex bin/tex4ht.exe"));
    QCOMPARE(problem.at(2).program, QStringLiteral("/opt/tex bin/t4ht.exe"));
    for (int i : {1, 2}) {
        // The later programs take only the job name, without extension or path, since latex left
        // its output in the scratch directory they run in.
        QCOMPARE(problem.at(i).arguments, QStringList{"UebAufgH"});
        QCOMPARE(problem.at(i).workingDir, scratch);
    }
    const QList<EbookMaker::Step> solution
        = EbookMaker::chain(Document::Solution, values, names, QStringLiteral("/w"), scratch);
    // The solution differs in the wrapper, which has to change in the first step and in the job
    // name of the later ones alike.
    QCOMPARE(solution.at(0).arguments.last(), QStringLiteral("/home/l/Meine Sammlung/UebAufgLoesH.tex"));
    QCOMPARE(solution.at(2).arguments, QStringList{"UebAufgLoesH"});
}

void TestEbook::pageNumbers()
{
    // Padding goes to five digits and is a minimum width, not a limit: 1 becomes "00001", while
    // 100000 keeps its six digits instead of being cut.
    QCOMPARE(EbookMaker::pageNumber(1), QStringLiteral("00001"));
    QCOMPARE(EbookMaker::pageNumber(99999), QStringLiteral("99999"));
    QCOMPARE(EbookMaker::pageNumber(100000), QStringLiteral("100000"));
}

void TestEbook::pagesNumberedInTreeOrder()
{
    Collection c;
    for (int i = 1; i <= 8; ++i)
        c.task(QStringLiteral("A/_%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Aufgabe %1").arg(i));
    // No Aufgabe.tex: no pages, no number.
    c.task(QStringLiteral("A/_009"), QStringLiteral("Aufgabe 3a"), false);
    // The first task's problem ends only after a page of the second was written: its
    // number stays its own whatever order the chains end in.
    c.chain.mark(QStringLiteral("wait-UebAufgH-_001"), {}, "_002");
    // Eight, not nine: _009 has a solution but no problem source and is left out of the count and
    // of the total in the message.
    QCOMPARE(c.make(), 8);
    QCOMPARE(c.dialogs.messages(), QStringList{c.written(16, 0, 8, 8)});
    // 8 tasks, each with a problem and a solution, each of those with an HTML and a CSS file: 8 *
    // 2 * 2 = 32.
    QCOMPARE(c.pages().size(), 32);
    // "Aufgabe 3a" sorts between 3 and 4 and uses no number: the seventh page is _007's.
    QCOMPARE(readAll(c.page("A_00007.html")), html("UebAufgH " + c.fx.root() + "A/_007"));
    QCOMPARE(readAll(c.page("L_00007.html")), html("UebAufgLoesH " + c.fx.root() + "A/_007"));
    QCOMPARE(readAll(c.page("A_00007.css")), QByteArray("css"));
    // The first two pages are the ones whose chains were made to end in the wrong order.
    QCOMPARE(readAll(c.page("A_00001.html")), html("UebAufgH " + c.fx.root() + "A/_001"));
    QCOMPARE(readAll(c.page("A_00002.html")), html("UebAufgH " + c.fx.root() + "A/_002"));
    // The entry for the wait proves that the chains really overlapped. Without it the test could
    // pass with chains that simply ran one after the other.
    const QStringList calls = c.chain.calls();
    QVERIFY2(calls.contains(QStringLiteral("latex UebAufgH @") + c.fx.root() + QStringLiteral("A/_001 waited for _002")),
             qPrintable(calls.join(u'\n')));
    // Two chains of three programs for each of the 8 tasks make 48 calls; the one more is the
    // entry about waiting.
    QCOMPARE(calls.size(), 8 * 6 + 1);
    QCOMPARE(calls.filter(QRegularExpression(QStringLiteral("^latex UebAufgLoesH @"))).size(), 8);
    QCOMPARE(calls.filter(QRegularExpression(QStringLiteral("^t4ht UebAufgH @"))).size(), 8);
}

// The two near misses differ from the wanted name in case only. That the single page pair bears
// number 1 and shows _003 proves that they used up no number.
void TestEbook::onlyExactAufgabeTexCounts()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), false);
    c.fx.file(QStringLiteral("A/_001/aufgabe.tex"), "x");
    c.task(QStringLiteral("A/_002"), QStringLiteral("2"), false);
    c.fx.file(QStringLiteral("A/_002/Aufgabe.TEX"), "x");
    c.task(QStringLiteral("A/_003"), QStringLiteral("3"));
    QCOMPARE(c.make(), 1);
    QCOMPARE(c.pages(), (QStringList{"A_00001.css", "A_00001.html", "L_00001.css", "L_00001.html"}));
    QCOMPARE(readAll(c.page("A_00001.html")), html("UebAufgH " + c.fx.root() + "A/_003"));
}

void TestEbook::linkTaskGivesTheLinkedPages()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("Original"));
    // The link's target is relative to the root and written with a backslash, so it has to be
    // translated before the directory can be found here.
    c.fx.link(QStringLiteral("B/_001"), QStringLiteral("Verweis"), QStringLiteral("A\\_001"));
    c.task(QStringLiteral("C/_001"), QStringLiteral("Danach"));
    QCOMPARE(c.make(), 3);
    // The page shows the directory of the target, not B/_001, so the chain ran where the sources
    // are. The link still takes a number of its own, which moves C/_001 to 3.
    QCOMPARE(readAll(c.page("A_00002.html")), html("UebAufgH " + c.fx.root() + "A/_001"));
    QCOMPARE(readAll(c.page("A_00003.html")), html("UebAufgH " + c.fx.root() + "C/_001"));
}

void TestEbook::stalePageNeverCollected()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    c.task(QStringLiteral("A/_002"), QStringLiteral("2"));
    c.task(QStringLiteral("A/_003"), QStringLiteral("3"));
    // The chain of _002 runs but writes nothing, as latex does for a broken source.
    c.chain.mark(QStringLiteral("silent"), QStringLiteral("_002"));
    // A page from an earlier run lies in .ebook under the number.
    c.fx.file(QStringLiteral(".ebook/A_00002.html"), "alt");
    c.fx.file(QStringLiteral(".ebook/A_00002.css"), "alt");
    // A DVI file left in the root under the wrapper's job name must not be taken for the output of
    // the silent chain.
    c.fx.file(QStringLiteral("UebAufgH.dvi"), "alt");
    // The failed task is included: it was worked through, only without a result.
    QCOMPARE(c.make(), 3);
    // Named once for both pages, then the end.
    QCOMPARE(c.dialogs.messages(),
             (QStringList{Texts::EbookPagesFailed({QStringLiteral("A/_002 (A_00002.html, L_00002.html): ")
                                                  + Texts::EbookNoPage}),
                          c.written(4, 1, 3, 3)}));
    // Nothing of _001 under _002's number; the number is used up all the same.
    // No page for the number at all, not even one from an earlier run.
    QVERIFY(!QFileInfo::exists(c.page("A_00002.html")));
    // The old files existed for the problem page only; the solution page must be absent simply
    // because its chain wrote nothing.
    QVERIFY(!QFileInfo::exists(c.page("L_00002.html")));
    QVERIFY(!QFileInfo::exists(c.page("A_00002.css")));
    QCOMPARE(readAll(c.page("A_00003.html")), html("UebAufgH " + c.fx.root() + "A/_003"));
}

void TestEbook::stepThatCannotStart()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    c.task(QStringLiteral("A/_002"), QStringLiteral("2"));
    c.task(QStringLiteral("A/_003"), QStringLiteral("3"));
    // tex4ht is there when the run begins and gone once the first latex has run.
    c.chain.mark(QStringLiteral("drop-tex4ht"));
    // A program that cannot be started concerns the whole run, not one task. So the run is given
    // up, and the end message below counts no task as failed and none as done.
    QCOMPARE(c.make(), 0);
    // Said once, not once per chain, and nothing more is started.
    const QStringList messages = c.dialogs.messages();
    QCOMPARE(messages.size(), 3);
    QVERIFY2(messages.at(0).contains(QStringLiteral("No such file or directory")), qPrintable(messages.at(0)));
    QCOMPARE(messages.at(1), Texts::SolutionHtmlFailed());
    QCOMPARE(messages.at(2), c.written(0, 0, 0, 3));
    // With two chains at once a second latex may already have started before the first chain finds
    // tex4ht gone. More than two would mean that new chains were begun after the failure.
    QVERIFY(c.chain.calls().filter(QRegularExpression(QStringLiteral("^latex"))).size() <= 2);
    QVERIFY(c.pages().isEmpty());
    // The literal wording is compared once here. The check above uses the same function on both
    // sides and would not notice a changed text.
    QCOMPARE(Texts::SolutionHtmlFailed(),
             QStringLiteral("Erzeugen der HTMLs fehlgeschlagen\r\n\r\nMöglicherweise müssen Sie den \"Include\"-Eintrag\r\n"
                            "in der Datei Zettora.ini anpassen."));
}

void TestEbook::progressAndCancel()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("A erste"));
    c.task(QStringLiteral("A/_002"), QStringLiteral("B zweite"));
    c.task(QStringLiteral("A/_003"), QStringLiteral("C dritte"));
    c.task(QStringLiteral("A/_004"), QStringLiteral("D vierte"));
    // The second task's problem runs long; the user cancels when the third task starts,
    // beside it.
    c.chain.mark(QStringLiteral("slow-UebAufgH"), QStringLiteral("_002"));
    // The fake cancels when this text appears as progress, so the moment of canceling does not
    // depend on timing.
    c.dialogs.cancelAtText = QStringLiteral("C dritte");
    // Only the first task counts. The second has its solution page, but its problem chain was
    // stopped, so it is not complete.
    QCOMPARE(c.make(), 1);
    QCOMPARE(c.dialogs.texts(FakeDialogs::Kind::Progress), QStringList{Texts::EbookTitle});
    // The number in front counts the tasks begun earlier, not those finished: at "2/4" the second
    // task is still running.
    QCOMPARE(c.dialogs.progressUpdates,
             (QStringList{"0/4 A erste", "1/4 B zweite",
                          "2/4 C dritte"}));
    // The slow chain is stopped, nothing after it is started and what ended stays: the
    // first task and the second's solution.
    QCOMPARE(c.chain.calls().filter(QRegularExpression(QStringLiteral("^latex"))).size(), 4);
    QCOMPARE(c.pages(), (QStringList{"A_00001.css", "A_00001.html", "L_00001.css", "L_00001.html", "L_00002.css",
                                     "L_00002.html"}));
    // The progress window has to be closed on the canceled path too, not only after a full run.
    QCOMPARE(c.dialogs.openProgress, 0);
    // Three pages, no failure, one of four tasks done. A chain stopped by the user is not reported
    // as failed.
    QCOMPARE(c.dialogs.messages(), QStringList{c.written(3, 0, 1, 4, true)});
}

void TestEbook::emptyCollectionWritesNothing()
{
    // The wrappers and programs are present, so the lack of tasks is the only reason for the run
    // to end early, and it does so without a message.
    Collection c;
    QCOMPARE(c.make(), 0);
    QVERIFY(!QFileInfo::exists(c.fx.root() + QStringLiteral(".ebook")));
    QVERIFY(c.dialogs.shown.isEmpty());
}

void TestEbook::loadsTex4ht_data()
{
    // The column names and types have to match the QFETCH lines of the test, and the rows give
    // their values in this order.
    QTest::addColumn<QString>("wrapper");
    QTest::addColumn<bool>("loads");

    QTest::newRow("options") << "\\usepackage[xhtml,mathml,css]{tex4ht}" << true;
    QTest::newRow("among others") << "\\usepackage{amsmath, tex4ht}" << true;
    QTest::newRow("RequirePackage") << "\\RequirePackage [html] {tex4ht}" << true;
    QTest::newRow("input") << "\\input tex4ht.sty" << true;
    // An escaped percent sign is text and does not start a comment, so the command behind it still
    // counts.
    QTest::newRow("after an escaped percent") << "50\\% \\usepackage{tex4ht}" << true;
    QTest::newRow("commented out") << "% \\usepackage{tex4ht}" << false;
    QTest::newRow("in a comment behind") << "\\usepackage{graphicx} % tex4ht folgt" << false;
    // The name must match as a whole: a package that merely begins with "tex4ht" is a different
    // one.
    QTest::newRow("other package") << "\\usepackage{tex4htx}" << false;
    QTest::newRow("none") << "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}" << false;
}

void TestEbook::loadsTex4ht()
{
    QFETCH(QString, wrapper);
    QFETCH(bool, loads);
    QCOMPARE(EbookMaker::loadsTex4ht(wrapper), loads);
}

void TestEbook::wrappersWithoutTex4htAskedFirst()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    // Replaces the wrappers from the constructor. One mentions tex4ht only in a comment, the other
    // not at all, and the question has to name both.
    c.fx.file(QStringLiteral("UebAufgH.tex"), "\\documentclass{article}\r\n% \\usepackage{tex4ht}\r\n");
    c.fx.file(QStringLiteral("UebAufgLoesH.tex"), "\\documentclass{article}\r\n");
    c.chain.mark(QStringLiteral("plain"), QStringLiteral("_001"));
    const QString question = Texts::EbookWithoutTex4ht(
        {c.fx.root() + QStringLiteral("UebAufgH.tex"), c.fx.root() + QStringLiteral("UebAufgLoesH.tex")});
    // Named before anything runs; No is the default.
    QCOMPARE(c.make(), 0);
    QCOMPARE(c.dialogs.texts(FakeDialogs::Kind::Confirm), QStringList{question});
    QCOMPARE(c.dialogs.shown.first().buttons.first(), QStringLiteral("Nein"));
    QVERIFY(c.chain.calls().isEmpty());
    QVERIFY(!QFileInfo::exists(c.fx.root() + QStringLiteral(".ebook")));

    // Run anyway: the text tex4ht leaves is no page and is not put under a page's name.
    c.dialogs.shown.clear();
    // One scripted answer, yes, for the single question of the second run. The first run had none
    // and got the default.
    c.dialogs.confirmAnswers = {true};
    QCOMPARE(c.make(), 1);
    QVERIFY(c.pages().isEmpty());
    // Both pages share one row, and its reason names the problem's wrapper only, although the
    // solution page was no HTML either.
    QCOMPARE(c.dialogs.messages(),
             (QStringList{Texts::EbookPagesFailed({QStringLiteral("A/_001 (A_00001.html, L_00001.html): ")
                                                  + Texts::EbookPageNotHtml(QStringLiteral("UebAufgH.tex"))}),
                          c.written(0, 1, 1, 1)}));
}

void TestEbook::pagesWithoutContentReported()
{
    // The run is set up by hand instead of through make(), because the failure report and the
    // browser opener must be set on the maker before it runs.
    Collection c;
    // Labels in tree order.
    c.task(QStringLiteral("A/_001"), QStringLiteral("1 gut"));
    c.task(QStringLiteral("A/_002"), QStringLiteral("2 leere Seite"));
    c.task(QStringLiteral("A/_003"), QStringLiteral("3 leere Quelle"));
    c.task(QStringLiteral("A/_004"), QStringLiteral("4 eigener Befehl"));
    c.fx.file(QStringLiteral("A/_003/Aufgabe.tex"), "");
    // Three different faults: _002 writes a page without content, _003 writes no page at all, and
    // _004 writes its page but leaves an error in the log.
    c.chain.mark(QStringLiteral("empty"), QStringLiteral("_002"));
    c.chain.mark(QStringLiteral("silent"), QStringLiteral("_003"));
    c.chain.mark(QStringLiteral("log"), QStringLiteral("_003"), "(/r/UebAufgH.tex (./Aufgabe.tex) )\nNo pages of output.\n");
    // The parenthesis before ./Aufgabe.tex is still open when the error appears, which assigns the
    // error to that file and not to the wrapper. "l.3" supplies the line.
    c.chain.mark(QStringLiteral("log"), QStringLiteral("_004"), "(/r/UebAufgH.tex (./Aufgabe.tex\n"
                                                "! Undefined control sequence.\nl.3 Sei \\Rmn\n        {}\n) )\n");
    c.tree.setRootDir(c.fx.root());
    LoadCollection(c.tree);
    EbookMaker maker(c.values, c.dialogs);
    QList<ChainFailure> rows;
    int reportedTotal = 0;
    // Called from within run, so the captured locals have to outlive that call. A check that fails
    // in here leaves only the lambda; the test goes on but is still recorded as failed.
    maker.setFailureReport([&](const QList<ChainFailure> &failures, int total) {
        rows = failures;
        reportedTotal = total;
        // The report comes before the end message, after the progress window went.
        QVERIFY(c.dialogs.messages().isEmpty() && c.dialogs.texts(FakeDialogs::Kind::Choose).isEmpty());
        QCOMPARE(c.dialogs.openProgress, 0);
    });
    QStringList opened;
    // Collects the page instead of starting a browser.
    maker.setBrowserOpener([&opened](const QString &page) { opened << page; });
    // The answer is an index into the buttons compared further down: 0 is OK, 1 opens the browser.
    c.dialogs.chooseAnswers = {1};
    QCOMPARE(maker.run(c.tree.first()), 4);

    QCOMPARE(reportedTotal, 4);
    // The good task has no row, and the others come in tree order.
    QCOMPARE(rows.size(), 3);
    const QString root = c.fx.root();
    // An empty page stays under its number; the row says it shows nothing.
    QCOMPARE(rows.at(0).relPath, QStringLiteral("A/_002"));
    // The field called pdf carries the names of the HTML pages here.
    QCOMPARE(rows.at(0).pdf, QStringLiteral("A_00002.html, L_00002.html"));
    QCOMPARE(rows.at(0).error, Texts::EbookPageEmpty);
    QVERIFY(QFileInfo::exists(c.page("A_00002.html")));
    // An empty source is named, and "Zur Stelle" leads to its first line.
    QCOMPARE(rows.at(1).relPath, QStringLiteral("A/_003"));
    QCOMPARE(rows.at(1).pdf, QStringLiteral("A_00003.html, L_00003.html"));
    // The chain was silent as well, which alone would be reported as no page. The empty source
    // explains more and takes precedence.
    QCOMPARE(rows.at(1).error, Texts::SourceEmpty(QStringLiteral("Aufgabe.tex")));
    QCOMPARE(rows.at(1).taskSource(), root + QStringLiteral("A/_003/Aufgabe.tex"));
    QCOMPARE(rows.at(1).line, 1);
    // A LaTeX error with its line; the page made all the same is kept.
    QCOMPARE(rows.at(2).relPath, QStringLiteral("A/_004"));
    QCOMPARE(rows.at(2).file, QStringLiteral("Aufgabe.tex"));
    QCOMPARE(rows.at(2).line, 3);
    QVERIFY2(rows.at(2).error.contains(QStringLiteral("\\Rmn")), qPrintable(rows.at(2).error));
    QCOMPARE(rows.at(2).taskSource(), root + QStringLiteral("A/_004/Aufgabe.tex"));
    QVERIFY(QFileInfo::exists(c.page("A_00004.html")));

    // The end names the folder and opens the first page.
    QCOMPARE(c.dialogs.texts(FakeDialogs::Kind::Choose), QStringList{c.written(6, 3, 4, 4)});
    QCOMPARE(c.dialogs.shown.last().buttons, (QStringList{Texts::Ok, Texts::OpenInBrowser}));
    QCOMPARE(opened, QStringList{c.page("A_00001.html")});
    QVERIFY(c.dialogs.messages().isEmpty());
}

void TestEbook::samplePagesWithTexLive()
{
    for (const char *tool : {"latex", "tex4ht", "t4ht"}) {
        if (toolDir(tool).isEmpty())
            QSKIP("TeX Live with tex4ht missing");
    }
    QTemporaryDir tmp;
    // The run writes into the root, so it works on a copy. The space in the name puts the real
    // programs to the test with such a path.
    const QString root = tmp.path() + QStringLiteral("/Beispiel Sammlung/");
    QVERIFY(copyTree(QStringLiteral(ZETTORA_EXAMPLES), root));
    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    ProgramValues values;
    values.RootDir = root;
    values.MikTexDir = toolDir("latex");
    FakeDialogs dialogs;

    QList<const TreeNode *> tasks;
    // Finds the tasks independently of the maker, by their source file. The order of this walk is
    // the expected page order, since task i is compared with page i + 1 below.
    tree.forEach([&tasks](TreeNode *node) {
        if (node->label == QLatin1String("Aufgabe.tex"))
            tasks << node->parent();
    });
    // Guards the loops below, which would check nothing if the samples failed to load.
    QVERIFY(tasks.size() >= 10);

    EbookMaker maker(values, dialogs);
    QCOMPARE(maker.run(tree.first()), tasks.size());
    QCOMPARE(dialogs.messages(), QStringList{Texts::EbookWritten(root + QStringLiteral(".ebook"), int(2 * tasks.size()),
                                                                 0, int(tasks.size()), int(tasks.size()), false)});

    // Words of a source's text lines, outside formulas and commands.
    const auto words = [](const QString &file) {
        TextLines src;
        ReadTextLines(file, src);
        QStringList out;
        // A picture's name is not the page's text: the page names its copy.
        static const QRegularExpression formula(QStringLiteral(
            "\\$[^$]*\\$|\\\\(begin|end)\\{[^}]*\\}|\\\\includegraphics(\\[[^]]*\\])?\\{[^}]*\\}|\\\\[a-zA-Z]+"));
        // Long runs of plain ASCII letters are compared, so it does not matter how the page writes
        // an umlaut. Short words are left out because they could turn up in markup by chance.
        static const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{7,}\\b"));
        for (QString line : src.lines) {
            if (line.startsWith(u'%'))
                continue;
            // Command names go but their arguments stay: "\textbf{Rechteck}" leaves "{Rechteck}",
            // which is then expected on the page. Environment names are removed together with
            // \begin and \end.
            line.remove(formula);
            for (auto it = word.globalMatch(line); it.hasNext();)
                out << it.next().captured();
        }
        return out;
    };
    for (int i = 0; i < tasks.size(); ++i) {
        const QString number = EbookMaker::pageNumber(i + 1);
        const QString dir = IncludeBackslash(tasks.at(i)->path());
        for (const auto &[prefix, source] : {std::pair{QStringLiteral("A_"), QStringLiteral("Aufgabe.tex")},
                                             std::pair{QStringLiteral("L_"), QStringLiteral("Loesung.tex")}}) {
            const QString page = root + QStringLiteral(".ebook/") + prefix + number + QStringLiteral(".html");
            // Latin-1 maps every byte to a character, so decoding cannot fail, and the words
            // looked for are ASCII.
            const QString html = QString::fromLatin1(readAll(page));
            QVERIFY2(html.contains(QStringLiteral("<html")), qPrintable(page));
            QVERIFY(QFileInfo::exists(root + QStringLiteral(".ebook/") + prefix + number + QStringLiteral(".css")));
            const QStringList expected = words(dir + source);
            // Without this, a source that yields no words would pass with nothing compared.
            QVERIFY2(!expected.isEmpty(), qPrintable(dir + source));
            for (const QString &w : expected)
                QVERIFY2(html.contains(w), qPrintable(page + QStringLiteral(" lacks ") + w));
        }
    }
    QVERIFY(!QFileInfo::exists(root + QStringLiteral(".ebook/A_") + EbookMaker::pageNumber(tasks.size() + 1)
                               + QStringLiteral(".html")));
    // The area task's EPS drawing, which tex4ht names as a PNG, is drawn beside its page.
    const QStringList pictures = QDir(root + QStringLiteral(".ebook")).entryList({QStringLiteral("A_*-1.png")});
    QCOMPARE(pictures.size(), 1);
    QVERIFY(readAll(root + QStringLiteral(".ebook/") + pictures.first()).startsWith("\x89PNG"));
    // The part before the dash is the page's own name: "A_00004-1.png" would belong to
    // "A_00004.html".
    const QString page = root + QStringLiteral(".ebook/") + pictures.first().section(u'-', 0, 0) + QStringLiteral(".html");
    // The reference inside the page has to follow the picture's final name, otherwise the file
    // would exist but not be shown.
    QVERIFY(readAll(page).contains("src=\"" + pictures.first().toLatin1() + '"'));
}

void TestEbook::ownSourcesBeforeRootTemplates_data()
{
    QTest::addColumn<QByteArray>("input"); // how the wrappers name the task's source

    QTest::newRow("with extension") << QByteArray(".tex");
    // With no extension the wrapper says \input{Aufgabe}, and TeX adds ".tex" by itself while
    // searching.
    QTest::newRow("without extension") << QByteArray();
}

void TestEbook::ownSourcesBeforeRootTemplates()
{
    QFETCH(QByteArray, input);
    for (const char *tool : {"latex", "tex4ht", "t4ht"}) {
        if (toolDir(tool).isEmpty())
            QSKIP("TeX Live with tex4ht missing");
    }
    // UTF-8 sources without a byte-order mark, templates in the root beside the wrappers.
    Fixture fx;
    // The collection lies one level below the fixture's root, so the tree and the program values
    // both need this part appended.
    const QString rel = QStringLiteral("Sammlung/");
    const QByteArray start = "\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n"
                             "\\usepackage[xhtml,css]{tex4ht}\n\\begin{document}\n";
    fx.file(rel + QStringLiteral("UebAufgH.tex"), start + "\\input{Aufgabe" + input + "}\n\\end{document}\n");
    fx.file(rel + QStringLiteral("UebAufgLoesH.tex"), start + "\\input{Loesung" + input + "}\n\\end{document}\n");
    // Named exactly like the tasks' own sources and lying beside the wrappers. If TeX searched the
    // wrapper's directory first, every page would show this text.
    fx.file(rel + QStringLiteral("Aufgabe.tex"), "Vorlagentext für eine neue Aufgabe.\n");
    fx.file(rel + QStringLiteral("Loesung.tex"), "Vorlagentext für eine neue Lösung.\n");
    // The umlauts follow the text from a UTF-8 source through the real chain into the page.
    const QStringList animals{QStringLiteral("Eichhörnchen"), QStringLiteral("Siebenschläfer")};
    for (int i = 0; i < animals.size(); ++i) {
        const QString task = rel + QStringLiteral("Thema/_00") + QString::number(i + 1);
        fx.task(task, animals[i]);
        fx.file(task + QStringLiteral("/Aufgabe.tex"), ("Aufgabe vom " + animals[i] + ".\n").toUtf8());
        fx.file(task + QStringLiteral("/Loesung.tex"), ("Lösung vom " + animals[i] + ".\n").toUtf8());
    }
    CollectionTree tree;
    tree.setRootDir(fx.root() + rel);
    LoadCollection(tree);
    ProgramValues values;
    values.RootDir = fx.root() + rel;
    values.MikTexDir = toolDir("latex");
    FakeDialogs dialogs;

    QCOMPARE(EbookMaker(values, dialogs).run(tree.first()), 2);
    QCOMPARE(dialogs.messages(), QStringList{Texts::EbookWritten(values.RootDir + QStringLiteral(".ebook"), 4, 0, 2, 2, false)});
    for (int i = 0; i < animals.size(); ++i) {
        const QString number = EbookMaker::pageNumber(i + 1);
        for (const auto &[prefix, text] : {std::pair{"A_", QStringLiteral("Aufgabe vom ")},
                                           std::pair{"L_", QStringLiteral("Lösung vom ")}}) {
            const QString page = values.RootDir + QStringLiteral(".ebook/") + QLatin1String(prefix) + number
                + QStringLiteral(".html");
            // tex4ht writes Latin-1 unless told otherwise, and says so.
            const QByteArray bytes = readAll(page);
            // Decoding with the wrong character set would garble the umlauts and make the search
            // below fail although the page is right.
            const QString html = bytes.contains("charset=iso-8859-1") ? QString::fromLatin1(bytes)
                                                                       : QString::fromUtf8(bytes);
            // The animal's name ties the page to its task and the words before it tell problem
            // from solution; the next check rules out the template.
            QVERIFY2(html.contains(text + animals[i]), qPrintable(page + u'\n' + html));
            QVERIFY2(!html.contains(QStringLiteral("Vorlagentext")), qPrintable(page));
        }
    }
}

void TestEbook::wrongTexDirectory()
{
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Beispiel Sammlung/");
    QVERIFY(copyTree(QStringLiteral(ZETTORA_EXAMPLES), root));
    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    ProgramValues values;
    values.RootDir = root;
    // No TeX is needed here, since the run has to stop before it starts a program.
    values.MikTexDir = ToolNotFound;
    FakeDialogs dialogs;
    int tasks = 0;
    // Counted only to show further down that the result 0 is not due to a collection without
    // tasks.
    tree.forEach([&tasks](TreeNode *node) { tasks += node->label == QLatin1String("Aufgabe.tex") ? 1 : 0; });

    EbookMaker maker(values, dialogs);
    QCOMPARE(maker.run(tree.first()), 0);
    // Named at once, before any run: no message per task.
    QCOMPARE(dialogs.shown.size(), 1);
    // The one message lists all three programs, so the user learns of everything missing at once.
    QCOMPARE(dialogs.messages().first(),
             Texts::EbookPiecesMissing({ToolNotFound + QStringLiteral("latex"), ToolNotFound + QStringLiteral("tex4ht"),
                                        ToolNotFound + QStringLiteral("t4ht")}));
    QVERIFY(tasks > 0);
    QVERIFY(!QFileInfo::exists(root + QStringLiteral(".ebook")));
    QCOMPARE(dialogs.openProgress, 0);
}

void TestEbook::missingWrappersNamedBeforeAnyRun()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    // With both wrappers gone, the message has to name the two of them together, and the call log
    // has to stay empty.
    QVERIFY(QFile::remove(c.fx.root() + QStringLiteral("UebAufgH.tex")));
    QVERIFY(QFile::remove(c.fx.root() + QStringLiteral("UebAufgLoesH.tex")));
    QCOMPARE(c.make(), 0);
    QVERIFY(c.chain.calls().isEmpty());
    QCOMPARE(c.dialogs.messages(), QStringList{Texts::EbookPiecesMissing(
                                       {c.fx.root() + QStringLiteral("UebAufgH.tex"),
                                        c.fx.root() + QStringLiteral("UebAufgLoesH.tex")})});
}

void TestEbook::rootKeepsNoScratchFiles()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    // A page left in the root by an earlier version is nobody's page now.
    c.fx.file(QStringLiteral("UebAufgH.html"), "alt");
    // Temporary directories made during the run go into this empty one, so anything a chain leaves
    // behind can be seen.
    QTemporaryDir temp;
    const QByteArray oldTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toUtf8());
    const int made = c.make();
    // Restored before the first check: a failing QCOMPARE returns at once and would leave later
    // tests with a directory that no longer exists.
    qputenv("TMPDIR", oldTemp);
    QCOMPARE(made, 1);
    QCOMPARE(c.pages(), (QStringList{"A_00001.css", "A_00001.html", "L_00001.css", "L_00001.html"}));
    // The new page's content shows that the old UebAufgH.html in the root was not picked up as the
    // chain's result.
    QCOMPARE(readAll(c.page("A_00001.html")), html("UebAufgH " + c.fx.root() + "A/_001"));
    QStringList left = QDir(c.fx.root()).entryList(QDir::Files);
    left.sort();
    // The old page is neither used nor deleted, and no .dvi, .log or similar file from the chains
    // has joined it.
    QCOMPARE(left, (QStringList{"UebAufgH.html", "UebAufgH.tex", "UebAufgLoesH.tex"}));
    // Every chain's directory went with it.
    QCOMPARE(QDir(temp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// A core application without a window system is enough because the dialogs are fakes. The moc file
// is included below since the class with Q_OBJECT is defined in this source file.
QTEST_GUILESS_MAIN(TestEbook)
#include "tst_ebook.moc"
