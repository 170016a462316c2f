/*
 * Publishes small collections with WebNavMaker and checks what lands in the .web directory: the
 * navigation pages, the copied PDFs and the files beside them, together with the messages shown to
 * the user. A test typically fills a Collection with tasks and files, calls make() to load the
 * tree and run the maker, and then reads the result through web(), body() and the fake dialogs.
 * The files have to be there before make(), because the tree is loaded inside it. The helpers
 * topic(), task() and line() build the expected markup, so pages are compared line by line,
 * indentation included. One test also passes the finished pages to a Python script that checks the
 * links.
 */
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "publish/webnavmaker.h"
#include "util/textfile.h"
#include "util/texts.h"
#include "testtools.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Everything one test needs. The maker itself lives only inside make(), while the dialogs and the
// list of opened pages stay here, so a test can look at them after the run.
struct Collection {
    Fixture fx;
    CollectionTree tree;
    FakeDialogs dialogs;

    // A task with an Aufgabe.pdf and a Loesung.pdf that name it.
    void task(const QString &rel, const QString &label, bool withPdf = true)
    {
        fx.task(rel, label);
        if (withPdf) {
            // The content carries the task's path, so a copy in .web can be matched to the task it
            // came from. The solution gets different content and is there to show that it stays
            // out of .web.
            fx.file(rel + QStringLiteral("/Aufgabe.pdf"), "PDF " + rel.toUtf8());
            fx.file(rel + QStringLiteral("/Loesung.pdf"), "LOESUNG " + rel.toUtf8());
        }
    }

    // Returns what the maker's run returns. The default author is empty, which leaves the author
    // list out of the page header.
    bool make(const WebNavMaker::Author &author = {})
    {
        tree.setRootDir(fx.root());
        LoadCollection(tree);
        WebNavMaker maker(fx.root(), dialogs, author);
        // The opener only records the page, so no browser starts during a test.
        if (openInBrowser)
            maker.setBrowserOpener([this](const QString &page) { opened << page; });
        return maker.run(tree.first());
    }

    // The root already ends in a slash. With an empty rel the result is the .web directory with
    // its trailing slash, and its length can be cut off a full path to get a relative one.
    QString web(const QString &rel = QString()) const { return fx.root() + QStringLiteral(".web/") + rel; }

    // The message at the end of a run with neither download there.
    QString written() const
    {
        return Texts::WebWritten(fx.root() + QStringLiteral(".web"), WebNavMaker::PageName, WebNavMaker::IndexName,
                                 {Texts::WebArchiveMissing(QStringLiteral("Zettora.zip")),
                                  Texts::WebBookPdfMissing(QStringLiteral("aBook.pdf"),
                                                           fx.root() + QStringLiteral(".book/aBook.pdf"))});
    }

    // The page's lines after the header lines.
    QStringList body() const
    {
        TextLines page;
        // A page that can't be read yields one marker line, so a comparison fails visibly instead
        // of looking like an empty page.
        if (!ReadTextLines(web(QStringLiteral("zet-nav-de.html")), page))
            return {QStringLiteral("<unreadable>")};
        // The header is measured without an author. Use body() only after a make() without one,
        // since an author makes the header longer and header lines would then be left in the
        // result.
        return page.lines.mid(WebNavMaker::headerLines().size());
    }

    bool openInBrowser = false;
    QStringList opened;
};

// The problems check_web_links.py finds in a page (its last line: the page's text).
QStringList linkProblems(const QString &page, const QStringList &extra = {})
{
    QProcess check;
    check.start(QStringLiteral("python3"), QStringList{QStringLiteral(ZETTORA_LINK_CHECK), page} + extra);
    // This is also false when python3 can't be started, so a failed start shows up as a problem
    // instead of as an empty, clean-looking list.
    if (!check.waitForFinished(60000))
        return {QStringLiteral("check did not run")};
    // Dropping empty parts keeps the final line break from adding an entry;
    // everyLinkLeadsToAFile() relies on exactly one line for a page without problems.
    return QString::fromUtf8(check.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

// The expected line for a topic. n is the topic's running number in page order, starting at 1, and
// ties the checkbox to its label. The <li> stays open because the topic's list follows inside it.
// The label goes in as given, so a caller passes it already escaped.
QString topic(int spaces, int n, const QString &label)
{
    const QString id = QStringLiteral("t") + QString::number(n);
    return QString(spaces, u' ') + QStringLiteral("<li><input name=\"tree\" id=\"") + id
        + QStringLiteral("\" type=\"checkbox\" /><label for=\"") + id
        + QStringLiteral("\" class=\"open\"><img src=\"tree-menu/trans.gif\" alt=\"\" /></label>"
                         "<a href=\"leer.html\" target=\"aframe\">")
        + label + QStringLiteral("</a>");
}

// The expected line for a task. Unlike a topic it closes its own <li>, so no separate closing line
// follows. Path and label must already be escaped here too.
QString task(int spaces, const QString &rel, const QString &label)
{
    return QString(spaces, u' ') + QStringLiteral("<li><a href=\"./") + rel
        + QStringLiteral("/Aufgabe.pdf\" target=\"aframe\"> ") + label + QStringLiteral("</a></li>");
}

QString line(int spaces, const char *text)
{
    return QString(spaces, u' ') + QLatin1String(text);
}

} // namespace

// Qt Test runs each private slot as a test of its own. No slot depends on another, since those
// that publish build their own Collection.
class TestWebNav : public QObject
{
    Q_OBJECT
private slots:
    void headerLines();
    void pageOfTheExampleTree();
    void closingFromDepthThreeToZero();
    void labelsAndPathsEscaped();
    void texTopicOpensNoList();
    void startNodeThatIsATask();
    void linkAndDirectoryInsideATask();
    void nothingFromOutsideTheCollection();
    void pageThatCannotBeWritten();
    void tasksWithoutPdfAreNamed();
    void emptyCollectionWritesNothing();

    // Qt Test finds this by its name, the test's name plus _data, and runs authorRow() once for
    // each row it adds.
    void authorRow_data();
    void authorRow();
    void everyLinkLeadsToAFile();
    void siteFilesStayAndTheBookPdfIsTaken();
    void besideFilesThroughALinkOutRefused();
};

void TestWebNav::headerLines()
{
    // The positions below hold only with an author. Without one the author list is gone and the
    // Download heading moves from index 5 to index 1.
    const QStringList header = WebNavMaker::headerLines({QStringLiteral("Dr. Ina Berg"), QStringLiteral("/~berg")});
    QCOMPARE(header.size(), 14);
    QCOMPARE(header.at(0), QStringLiteral("<div id=\"zet-left-column\">"));
    QCOMPARE(header.at(2), QStringLiteral("   <li><a href=\"/~berg\">Dr. Ina Berg</a></li>"));
    QCOMPARE(header.at(7),
             QStringLiteral("   <li><a href=\"Zettora.zip\">Sammlung mit Viewer als zip-Datei</a></li>"));
    QCOMPARE(header.at(8),
             QStringLiteral("   <li><a href=\"aBook.pdf\">Sammlung aller Aufgaben als PDF-Datei</a></li>"));
    QCOMPARE(header.at(11), QStringLiteral("<h1>Übungsaufgabensammlung</h1>"));
    QCOMPARE(header.at(13), QStringLiteral("<ul class=\"treeMenu\">"));
    for (int empty : {4, 10, 12})
        QVERIFY(header.at(empty).isEmpty());
}

void TestWebNav::pageOfTheExampleTree()
{
    // Pre-order: A (start), A1, B, B1, C, C1.
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("A1"));
    c.task(QStringLiteral("A/B/_001"), QStringLiteral("B1"));
    c.task(QStringLiteral("C/_001"), QStringLiteral("C1"));
    // A source file beside the PDF, to show through the file list below that it isn't published.
    c.fx.file(QStringLiteral("A/B/_001/Aufgabe.tex"), "x");
    QVERIFY(c.make());
    QCOMPARE(c.dialogs.messages(), QStringList{c.written()});

    // Indentation follows depth: A stands at 1, its task and B at 2, B1 at 3. Going from B1 back
    // to C leaves two topics, B and A, and each takes a </ul> and a </li>, which makes four
    // closing lines. After C1 only the </div> is expected.
    const QStringList expected{
        topic(1, 1, "A"),
        line(1, "<ul>"),
        task(2, "A/_001", "A1"),
        topic(2, 2, "B"),
        line(2, "<ul>"),
        task(3, "A/B/_001", "B1"),
        line(2, "</ul>"),
        line(2, "</li>"),
        line(1, "</ul>"),
        line(1, "</li>"),
        topic(1, 3, "C"),
        line(1, "<ul>"),
        task(2, "C/_001", "C1"),
        "</div>",
    };
    QCOMPARE(c.body(), expected);

    // Windows-1252, CR LF after every line, the last one too.
    const QByteArray raw = readAll(c.web(QStringLiteral("zet-nav-de.html")));
    // The byte DC is Ü in Windows-1252. The literal is split after it because the b that follows
    // is a hex digit and would otherwise be read as part of the escape.
    QVERIFY(raw.contains("<h1>\xDC" "bungsaufgabensammlung</h1>\r\n"));
    QVERIFY(raw.endsWith("</div>\r\n"));
    const int header = int(WebNavMaker::headerLines().size());
    // Both counts must give the same number: the first fixes the number of lines, the second shows
    // that no line feed stands without its carriage return.
    QCOMPARE(raw.count('\n'), header + expected.size());
    QCOMPARE(raw.count("\r\n"), header + expected.size());

    // Every link leads to its copy; no solution is published.
    for (const QString &rel : {QStringLiteral("A/_001"), QStringLiteral("A/B/_001"), QStringLiteral("C/_001")}) {
        QCOMPARE(readAll(c.web(rel + QStringLiteral("/Aufgabe.pdf"))), "PDF " + rel.toUtf8());
    }
    QDirIterator it(c.web(), QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next().mid(c.web().size());
    // The iterator promises no order. Sorting goes by character code, so A/B comes before A/_001,
    // because B is smaller than the underscore. The comparison is exact, so one extra file in
    // .web, such as a solution, fails the test.
    files.sort();
    QCOMPARE(files, (QStringList{"A/B/_001/Aufgabe.pdf", "A/_001/Aufgabe.pdf", "C/_001/Aufgabe.pdf", "index.html",
                                 "leer.html", "tree-menu/trans.gif", "zet-nav-de.html"}));
}

void TestWebNav::closingFromDepthThreeToZero()
{
    Collection c;
    // Makes three nested topics, A, B and C, numbered 1 to 3 on the page, so Z below must get
    // number 4.
    c.task(QStringLiteral("A/B/C/_001"), QStringLiteral("tief"));
    c.task(QStringLiteral("Z/_001"), QStringLiteral("flach"), false);
    QVERIFY(c.make());
    const QStringList body = c.body();
    const qsizetype deep = body.indexOf(task(4, "A/B/C/_001", "tief"));
    // indexOf() gives -1 for a missing line, and the slice below would then start at the top of
    // the page and fail with a confusing difference.
    QVERIFY(deep > 0);
    // Three levels close with two lines each, innermost first, and the next topic is the seventh
    // line.
    QCOMPARE(body.mid(deep + 1, 7),
             (QStringList{line(3, "</ul>"), line(3, "</li>"), line(2, "</ul>"), line(2, "</li>"),
                          line(1, "</ul>"), line(1, "</li>"), topic(1, 4, "Z")}));
    // A task without a PDF keeps its item; nothing is copied, and the teacher is told.
    QVERIFY(body.contains(task(2, "Z/_001", "flach")));
    QVERIFY(!QFileInfo::exists(c.web(QStringLiteral("Z/_001/Aufgabe.pdf"))));
    QVERIFY(QFileInfo(c.web(QStringLiteral("Z/_001"))).isDir());
    // The note about missing PDFs comes before the closing message, and the run still counts as a
    // success.
    QCOMPARE(c.dialogs.messages(), (QStringList{Texts::WebPdfsMissing(1, {QStringLiteral("Z/_001")}), c.written()}));
}

void TestWebNav::labelsAndPathsEscaped()
{
    Collection c;
    // The topic has no label of its own, so its directory name appears as the text. That puts the
    // ampersand into both a label and a path.
    c.task(QStringLiteral("Tom & Jerry/_001"), QStringLiteral("<b>x</b> & \"y\" > z"));
    QVERIFY(c.make());
    const QStringList body = c.body();
    QCOMPARE(body.at(0), topic(1, 1, "Tom &amp; Jerry"));
    QCOMPARE(body.at(2), task(2, "Tom &amp; Jerry/_001", "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot; &gt; z"));
    // Escaping belongs to the page only; on disk the directory keeps its plain name.
    QVERIFY(QFileInfo::exists(c.web(QStringLiteral("Tom & Jerry/_001/Aufgabe.pdf"))));
}

void TestWebNav::texTopicOpensNoList()
{
    Collection c;
    c.task(QStringLiteral("A/Alt.tex/_001"), QStringLiteral("unter tex"));
    c.task(QStringLiteral("A/Neu/_001"), QStringLiteral("unter Neu"));
    QVERIFY(c.make());
    const QStringList body = c.body();
    // Alt.tex gets neither a topic line nor a list, so its task stands at indentation 2, directly
    // in A's list. It uses up no number either: Neu is topic 2.
    QCOMPARE(body.mid(0, 6), (QStringList{topic(1, 1, "A"), line(1, "<ul>"), task(2, "A/Alt.tex/_001", "unter tex"),
                                          topic(2, 2, "Neu"), line(2, "<ul>"), task(3, "A/Neu/_001", "unter Neu")}));
    // The mirror keeps the real directories all the same.
    QVERIFY(QFileInfo::exists(c.web(QStringLiteral("A/Alt.tex/_001/Aufgabe.pdf"))));
}

void TestWebNav::startNodeThatIsATask()
{
    Collection c;
    c.task(QStringLiteral("_001"), QStringLiteral("Oben"));
    // This puts the directory Anhang inside the task _001. It gets no label, so the page shows its
    // directory name.
    c.task(QStringLiteral("_001/Anhang/_001"), QStringLiteral("Innen"));
    QVERIFY(c.make());
    const QStringList body = c.body();
    // The first node of the tree is written as a topic even when it is a task, with the task's
    // label as its text.
    QCOMPARE(body.at(0), topic(1, 1, "Oben"));
    // Its own PDF is not copied: the start node is written as a topic.
    QVERIFY(!QFileInfo::exists(c.web(QStringLiteral("_001/Aufgabe.pdf"))));
    QVERIFY(QFileInfo(c.web(QStringLiteral("_001"))).isDir());
    // A directory inside a task counts as a task.
    QVERIFY(body.contains(task(2, "_001/Anhang", "Anhang")));
}

void TestWebNav::linkAndDirectoryInsideATask()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("Original"));
    // The target is written with a backslash, yet the page must show the path with forward
    // slashes.
    c.fx.link(QStringLiteral("B/_001"), QStringLiteral("Verweis"), QStringLiteral("A\\_001"));
    c.fx.dir(QStringLiteral("A/_001/bilder"));
    QVERIFY(c.make());
    const QStringList body = c.body();
    QVERIFY(body.contains(task(2, "A/_001", "Original")));
    // The directory stands one step deeper than the task that holds it.
    QVERIFY(body.contains(task(3, "A/_001/bilder", "bilder")));
    // The link leads to the linked task's copy.
    QVERIFY(body.contains(task(2, "A/_001", "Verweis")));
    // The link points at the copy under A, so no directory is made for B/_001 in .web.
    QVERIFY(!QFileInfo::exists(c.web(QStringLiteral("B/_001"))));
    QVERIFY(!QFileInfo::exists(c.web(QStringLiteral("A/_001/bilder/Aufgabe.pdf"))));
}

void TestWebNav::nothingFromOutsideTheCollection()
{
    QTemporaryDir outside;
    QVERIFY(outside.isValid());
    QFile secret(outside.path() + QStringLiteral("/privat.pdf"));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("PRIVAT");
    // Closing writes the content out, which the copy further down needs.
    secret.close();
    Collection c;
    // Made without PDFs so that the name Aufgabe.pdf is still free for the link; QFile::link()
    // doesn't replace an existing file.
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), false);
    QVERIFY(QFile::link(secret.fileName(), c.fx.root() + QStringLiteral("A/_001/Aufgabe.pdf")));
    // A topic directory that is a link to a place outside the collection.
    QVERIFY(QDir().mkpath(outside.path() + QStringLiteral("/fremd/_001")));
    QFile diz(outside.path() + QStringLiteral("/fremd/_001/Aufgabe.diz"));
    QVERIFY(diz.open(QIODevice::WriteOnly));
    // A label that occurs nowhere inside the collection, so finding it on the page would show that
    // the linked topic had been read.
    diz.write("Fremd\r\n");
    diz.close();
    // A real file this time, so that here the topic directory is the only link leading out.
    QVERIFY(QFile::copy(secret.fileName(), outside.path() + QStringLiteral("/fremd/_001/Aufgabe.pdf")));
    QVERIFY(QFile::link(outside.path() + QStringLiteral("/fremd"), c.fx.root() + QStringLiteral("B")));
    QVERIFY(c.make());
    // The loader shows such a topic empty: nothing of it reaches the page.
    QVERIFY(!c.body().join(u'\n').contains(QStringLiteral("Fremd")));
    QVERIFY(!QFileInfo::exists(c.web(QStringLiteral("A/_001/Aufgabe.pdf"))));
    QVERIFY(!QFileInfo::exists(c.web(QStringLiteral("B/_001/Aufgabe.pdf"))));
}

void TestWebNav::tasksWithoutPdfAreNamed()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("mit"));
    c.task(QStringLiteral("A/_002"), QStringLiteral("ohne"), false);
    c.fx.dir(QStringLiteral("A/_001/bilder"));
    // The numbers are padded to three digits, from B/_001 to B/_022. With A/_002 that makes 23
    // tasks without a PDF.
    for (int i = 1; i <= 22; ++i)
        c.task(QStringLiteral("B/_%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("ohne %1").arg(i, 3, 10, QLatin1Char('0')), false);
    QVERIFY(c.make());
    QVERIFY(c.body().contains(task(2, "A/_002", "ohne")));
    // One message for the missing PDFs and one for the finished page.
    QCOMPARE(c.dialogs.messages().size(), 2);
    // The expected list is in page order, topic A before topic B.
    QStringList missing{QStringLiteral("A/_002")};
    for (int i = 1; i <= 22; ++i)
        missing << QStringLiteral("B/_%1").arg(i, 3, 10, QLatin1Char('0'));
    // A directory inside a task is no task of its own: it needs no PDF.
    QCOMPARE(c.dialogs.messages().first(), Texts::WebPdfsMissing(23, missing));
    // 23 tasks with 3 left over means that 20 are named. The literal wording is checked as well,
    // because the comparison above takes its expected text from Texts itself.
    QVERIFY(c.dialogs.messages().first().contains(QStringLiteral("… und 3 weitere")));
    QVERIFY(c.dialogs.messages().first().contains(Texts::BuildStalePdfs));
}

void TestWebNav::pageThatCannotBeWritten()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    // A plain file with the directory's name keeps .web from being created, so writing the page
    // has to fail.
    c.fx.file(QStringLiteral(".web"), "kein Verzeichnis");
    QVERIFY(!c.make());
    QCOMPARE(c.dialogs.messages().size(), 1);
    // Only the start is compared; the reason after the line break is left open.
    QVERIFY(c.dialogs.messages().first().startsWith(
        QStringLiteral("Die Datei ") + c.web(QStringLiteral("zet-nav-de.html"))
        + QStringLiteral(" kann nicht geschrieben werden:\r\n")));
}

void TestWebNav::emptyCollectionWritesNothing()
{
    Collection c;
    // With no task there is nothing to publish: the run reports failure, shows no dialog and
    // doesn't create .web.
    QVERIFY(!c.make());
    QVERIFY(!QFileInfo::exists(c.web()));
    QVERIFY(c.dialogs.shown.isEmpty());
}

void TestWebNav::authorRow_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("row"); // empty: no author list at all

    QTest::newRow("none") << QString() << QString() << QString();
    QTest::newRow("name and home") << "Ina Berg" << "https://schule.example/~berg"
                                   << "<a href=\"https://schule.example/~berg\">Ina Berg</a>";
    QTest::newRow("name only") << "Ina Berg" << QString() << "Ina Berg";
    // Without a name the address serves as its own link text.
    QTest::newRow("home only") << QString() << "/~berg" << "<a href=\"/~berg\">/~berg</a>";
    // An address with this scheme is dropped and the name stays as plain text, while https
    // addresses and paths such as /~berg become links.
    QTest::newRow("script is no link") << "Ina Berg" << "javascript:alert(1)" << "Ina Berg";
    // Quotes in the address must become &quot;, or they would end the href attribute early. The ö
    // stays as it is, since Windows-1252 has it.
    QTest::newRow("markup and quotes") << "Berg & <b>Söhne</b>" << "/a?b=\"c\"&d"
                                       << "<a href=\"/a?b=&quot;c&quot;&amp;d\">Berg &amp; &lt;b&gt;Söhne&lt;/b&gt;</a>";
    // Windows-1252 has no Ω, so it is written as a numeric reference, 937 being its code in
    // decimal. It does have the euro sign, which stays.
    QTest::newRow("beyond 1252") << "Ω Berg €" << QString() << "&#937; Berg €";
}

void TestWebNav::authorRow()
{
    QFETCH(QString, name);
    QFETCH(QString, home);
    QFETCH(QString, row);
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    QVERIFY(c.make({name, home}));
    TextLines page;
    // Reads the page directly and not through body(), which would cut off the header lines under
    // test.
    QVERIFY(ReadTextLines(c.web(QStringLiteral("zet-nav-de.html")), page));
    // No stranger is ever named; without an author the page starts with the downloads.
    QVERIFY(!page.lines.join(u'\n').contains(QStringLiteral("mervold"), Qt::CaseInsensitive));
    if (row.isEmpty()) {
        QCOMPARE(page.lines.mid(0, 2), (QStringList{"<div id=\"zet-left-column\">", "<h1>Download</h1>"}));
        return;
    }
    // The author list takes four lines, the blank one included, between the opening div and the
    // Download heading.
    QCOMPARE(page.lines.mid(0, 5), (QStringList{"<div id=\"zet-left-column\">", "<ul class=\"column-nav-institut\">",
                                                "   <li>" + row + "</li>", "</ul>", QString()}));
    QCOMPARE(page.lines.at(5), QStringLiteral("<h1>Download</h1>"));
}

void TestWebNav::everyLinkLeadsToAFile()
{
    // A machine without Python skips this test instead of failing it.
    if (QStandardPaths::findExecutable(QStringLiteral("python3")).isEmpty())
        QSKIP("python3 missing");
    // Topic names as real collections have them; UTF-8 labels, one beyond Windows-1252.
    Collection c;
    c.openInBrowser = true;
    // Several of these characters have a meaning in a link: # starts a fragment and % an escape,
    // so an unescaped path would miss its file.
    const QStringList topics{QStringLiteral("0_MathBasics"), QStringLiteral("50 % Rabatt"),
                             QStringLiteral("Tom & Jerry"), QStringLiteral("C# und C++"), QStringLiteral("Größen")};
    for (const QString &t : topics) {
        // The label is left empty because the next statement writes Aufgabe.diz itself, as UTF-8
        // and with a bare line feed.
        c.task(t + QStringLiteral("/_001"), QString());
        c.fx.file(t + QStringLiteral("/_001/Aufgabe.diz"),
                  (QStringLiteral("Übung zu ") + t + QStringLiteral(" mit Ω ≤ 1\n")).toUtf8());
        c.task(t + QStringLiteral("/Unter_thema/_001"), QStringLiteral("Tiefer in ") + t);
    }
    // Answers the closing dialog with the button at index 1, which is the one that opens the
    // browser.
    c.dialogs.chooseAnswers = {1};
    QVERIFY(c.make({QStringLiteral("Ina Berg"), QStringLiteral("https://schule.example/~berg")}));
    // The end names the folder and the downloads still missing, and opens the page.
    QCOMPARE(c.dialogs.texts(FakeDialogs::Kind::Choose), QStringList{c.written()});
    QCOMPARE(c.dialogs.shown.last().buttons, (QStringList{Texts::Ok, Texts::OpenInBrowser}));
    QCOMPARE(c.opened, QStringList{c.web(QStringLiteral("index.html"))});

    // Each --allow excuses one file that may be missing. Without them the checker reports the
    // download, as the last check of this test shows.
    const QStringList downloads{QStringLiteral("--allow"), QStringLiteral("Zettora.zip"), QStringLiteral("--allow"),
                                QStringLiteral("aBook.pdf")};
    // The whole page declares UTF-8; the fragment is read as the site's Windows-1252.
    for (const auto &[page, extra] : {std::pair{c.web(QStringLiteral("index.html")), downloads},
                                      std::pair{c.web(QStringLiteral("zet-nav-de.html")),
                                                QStringList{QStringLiteral("cp1252")} + downloads}}) {
        const QStringList out = linkProblems(page, extra);
        // A page without problems gives just the TEXT line. On failure the whole output is
        // printed, so the broken links can be read in the test log.
        QVERIFY2(out.size() == 1 && out.last().startsWith(QStringLiteral("TEXT ")), qPrintable(out.join(u'\n')));
        const QString text = out.last();
        QVERIFY2(text.contains(QStringLiteral("Übungsaufgabensammlung")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Ina Berg")));
        for (const QString &t : topics) {
            // Ω and ≤ aren't in Windows-1252, so in the fragment they can only arrive as character
            // references; the checker's text must show the same characters for both pages.
            QVERIFY2(text.contains(QStringLiteral("Übung zu ") + t + QStringLiteral(" mit Ω ≤ 1")), qPrintable(t));
            QVERIFY(text.contains(QStringLiteral("Tiefer in ") + t));
        }
    }
    QVERIFY(readAll(c.web(QStringLiteral("tree-menu/trans.gif"))).startsWith("GIF89a"));
    // Without the downloads in place the whole page names them.
    QVERIFY(linkProblems(c.web(QStringLiteral("index.html"))).contains(QStringLiteral("missing: Zettora.zip")));
}

void TestWebNav::siteFilesStayAndTheBookPdfIsTaken()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    // Files already in .web belong to the site: the run fills in what is missing and must leave
    // these contents as they are.
    c.fx.file(QStringLiteral(".web/leer.html"), "eigene Seite");
    c.fx.file(QStringLiteral(".web/tree-menu/trans.gif"), "eigenes Bild");
    c.fx.file(QStringLiteral(".web/Zettora.zip"), "zip");
    // The book's PDF lies outside .web and has to be copied there during the run.
    c.fx.file(QStringLiteral(".book/aBook.pdf"), "Buch");
    QVERIFY(c.make());
    QCOMPARE(readAll(c.web(QStringLiteral("leer.html"))), QByteArray("eigene Seite"));
    QCOMPARE(readAll(c.web(QStringLiteral("tree-menu/trans.gif"))), QByteArray("eigenes Bild"));
    QCOMPARE(readAll(c.web(QStringLiteral("aBook.pdf"))), QByteArray("Buch"));
    // Nothing is missing now.
    QCOMPARE(c.dialogs.messages(),
             QStringList{Texts::WebWritten(c.fx.root() + QStringLiteral(".web"), WebNavMaker::PageName,
                                           WebNavMaker::IndexName, {})});
}

void TestWebNav::besideFilesThroughALinkOutRefused()
{
    QTemporaryDir outside;
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    // The directory must exist before the link can be placed in it.
    c.fx.dir(QStringLiteral(".web"));
    // With tree-menu leading out, writing trans.gif would put a file outside the collection. The
    // run must stop instead.
    QVERIFY(QFile::link(outside.path(), c.web(QStringLiteral("tree-menu"))));
    QVERIFY(!c.make());
    QCOMPARE(c.dialogs.messages().size(), 1);
    // The message names the path as it looks inside .web, not the place the link leads to.
    QVERIFY(c.dialogs.messages().first().contains(c.web(QStringLiteral("tree-menu/trans.gif"))));
    QVERIFY(QDir(outside.path()).isEmpty());
    // A refused run leaves no navigation page behind.
    QVERIFY(!QFileInfo::exists(c.web(QStringLiteral("zet-nav-de.html"))));
}

// Runs with a QCoreApplication and no windows, so the tests need no display; the dialogs are
// fakes. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_GUILESS_MAIN(TestWebNav)
#include "tst_webnav.moc"
