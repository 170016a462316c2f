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
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Collection {
    Fixture fx;
    CollectionTree tree;
    FakeDialogs dialogs;

    // A task with an Aufgabe.pdf and a Loesung.pdf that name it.
    void task(const QString &rel, const QString &label, bool withPdf = true)
    {
        fx.task(rel, label);
        if (withPdf) {
            fx.file(rel + QStringLiteral("/Aufgabe.pdf"), "PDF " + rel.toUtf8());
            fx.file(rel + QStringLiteral("/Loesung.pdf"), "LOESUNG " + rel.toUtf8());
        }
    }

    bool make()
    {
        tree.setRootDir(fx.root());
        LoadCollection(tree);
        return MakeWebNav(fx.root(), tree.first(), dialogs);
    }

    QString web(const QString &rel = QString()) const { return fx.root() + QStringLiteral(".web/") + rel; }

    // The page's lines after the fourteen header lines.
    QStringList body() const
    {
        TextLines page;
        if (!readTextLines(web(QStringLiteral("zet-nav-de.html")), page))
            return {QStringLiteral("<unreadable>")};
        return page.lines.mid(14);
    }
};

QString topic(int spaces, int n, const QString &label)
{
    const QString id = QStringLiteral("t") + QString::number(n);
    return QString(spaces, u' ') + QStringLiteral("<li><input name=\"tree\" id=\"") + id
        + QStringLiteral("\" type=\"checkbox\" /><label for=\"") + id
        + QStringLiteral("\" class=\"open\"><img src=\"tree-menu/trans.gif\" alt=\"\" /></label>"
                         "<a href=\"leer.html\" target=\"aframe\">")
        + label + QStringLiteral("</a>");
}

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
};

void TestWebNav::headerLines()
{
    const QStringList header = WebNavMaker::headerLines();
    QCOMPARE(header.size(), 14);
    QCOMPARE(header.at(0), QStringLiteral("<div id=\"zet-left-column\">"));
    QCOMPARE(header.at(2), QStringLiteral("   <li><a href=\"/~mervold\">Dr. Tovin Mervold</a></li>"));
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
    c.fx.file(QStringLiteral("A/B/_001/Aufgabe.tex"), "x");
    QVERIFY(c.make());
    QVERIFY(c.dialogs.shown.isEmpty());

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
    QVERIFY(raw.contains("<h1>\xDC" "bungsaufgabensammlung</h1>\r\n"));
    QVERIFY(raw.endsWith("</div>\r\n"));
    QCOMPARE(raw.count('\n'), 14 + expected.size());
    QCOMPARE(raw.count("\r\n"), 14 + expected.size());

    // Every link leads to its copy; no solution is published.
    for (const QString &rel : {QStringLiteral("A/_001"), QStringLiteral("A/B/_001"), QStringLiteral("C/_001")}) {
        QCOMPARE(readAll(c.web(rel + QStringLiteral("/Aufgabe.pdf"))), "PDF " + rel.toUtf8());
    }
    QDirIterator it(c.web(), QDir::Files, QDirIterator::Subdirectories);
    QStringList files;
    while (it.hasNext())
        files << it.next().mid(c.web().size());
    files.sort();
    QCOMPARE(files, (QStringList{"A/B/_001/Aufgabe.pdf", "A/_001/Aufgabe.pdf", "C/_001/Aufgabe.pdf",
                                 "zet-nav-de.html"}));
}

void TestWebNav::closingFromDepthThreeToZero()
{
    Collection c;
    c.task(QStringLiteral("A/B/C/_001"), QStringLiteral("tief"));
    c.task(QStringLiteral("Z/_001"), QStringLiteral("flach"), false);
    QVERIFY(c.make());
    const QStringList body = c.body();
    const qsizetype deep = body.indexOf(task(4, "A/B/C/_001", "tief"));
    QVERIFY(deep > 0);
    QCOMPARE(body.mid(deep + 1, 7),
             (QStringList{line(3, "</ul>"), line(3, "</li>"), line(2, "</ul>"), line(2, "</li>"),
                          line(1, "</ul>"), line(1, "</li>"), topic(1, 4, "Z")}));
    // A task without a PDF keeps its item; nothing is copied, and the teacher is told.
    QVERIFY(body.contains(task(2, "Z/_001", "flach")));
    QVERIFY(!QFileInfo::exists(c.web(QStringLiteral("Z/_001/Aufgabe.pdf"))));
    QVERIFY(QFileInfo(c.web(QStringLiteral("Z/_001"))).isDir());
    QCOMPARE(c.dialogs.messages(), QStringList{Texts::WebPdfsMissing(1, {QStringLiteral("Z/_001")})});
}

void TestWebNav::labelsAndPathsEscaped()
{
    Collection c;
    c.task(QStringLiteral("Tom & Jerry/_001"), QStringLiteral("<b>x</b> & \"y\" > z"));
    QVERIFY(c.make());
    const QStringList body = c.body();
    QCOMPARE(body.at(0), topic(1, 1, "Tom &amp; Jerry"));
    QCOMPARE(body.at(2), task(2, "Tom &amp; Jerry/_001", "&lt;b&gt;x&lt;/b&gt; &amp; &quot;y&quot; &gt; z"));
    QVERIFY(QFileInfo::exists(c.web(QStringLiteral("Tom & Jerry/_001/Aufgabe.pdf"))));
}

void TestWebNav::texTopicOpensNoList()
{
    Collection c;
    c.task(QStringLiteral("A/Alt.tex/_001"), QStringLiteral("unter tex"));
    c.task(QStringLiteral("A/Neu/_001"), QStringLiteral("unter Neu"));
    QVERIFY(c.make());
    const QStringList body = c.body();
    QCOMPARE(body.mid(0, 6), (QStringList{topic(1, 1, "A"), line(1, "<ul>"), task(2, "A/Alt.tex/_001", "unter tex"),
                                          topic(2, 2, "Neu"), line(2, "<ul>"), task(3, "A/Neu/_001", "unter Neu")}));
    // The mirror keeps the real directories all the same.
    QVERIFY(QFileInfo::exists(c.web(QStringLiteral("A/Alt.tex/_001/Aufgabe.pdf"))));
}

void TestWebNav::startNodeThatIsATask()
{
    Collection c;
    c.task(QStringLiteral("_001"), QStringLiteral("Oben"));
    c.task(QStringLiteral("_001/Anhang/_001"), QStringLiteral("Innen"));
    QVERIFY(c.make());
    const QStringList body = c.body();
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
    c.fx.link(QStringLiteral("B/_001"), QStringLiteral("Verweis"), QStringLiteral("A\\_001"));
    c.fx.dir(QStringLiteral("A/_001/bilder"));
    QVERIFY(c.make());
    const QStringList body = c.body();
    QVERIFY(body.contains(task(2, "A/_001", "Original")));
    QVERIFY(body.contains(task(3, "A/_001/bilder", "bilder")));
    // The link leads to the linked task's copy.
    QVERIFY(body.contains(task(2, "A/_001", "Verweis")));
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
    secret.close();
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"), false);
    QVERIFY(QFile::link(secret.fileName(), c.fx.root() + QStringLiteral("A/_001/Aufgabe.pdf")));
    // A topic directory that is a link to a place outside the collection.
    QVERIFY(QDir().mkpath(outside.path() + QStringLiteral("/fremd/_001")));
    QFile diz(outside.path() + QStringLiteral("/fremd/_001/Aufgabe.diz"));
    QVERIFY(diz.open(QIODevice::WriteOnly));
    diz.write("Fremd\r\n");
    diz.close();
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
    for (int i = 1; i <= 22; ++i)
        c.task(QStringLiteral("B/_%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("ohne %1").arg(i, 3, 10, QLatin1Char('0')), false);
    QVERIFY(c.make());
    QVERIFY(c.body().contains(task(2, "A/_002", "ohne")));
    QCOMPARE(c.dialogs.messages().size(), 1);
    QStringList missing{QStringLiteral("A/_002")};
    for (int i = 1; i <= 22; ++i)
        missing << QStringLiteral("B/_%1").arg(i, 3, 10, QLatin1Char('0'));
    // A directory inside a task is no task of its own: it needs no PDF.
    QCOMPARE(c.dialogs.messages().first(), Texts::WebPdfsMissing(23, missing));
    QVERIFY(c.dialogs.messages().first().contains(QStringLiteral("… und 3 weitere")));
    QVERIFY(c.dialogs.messages().first().contains(Texts::BuildStalePdfs));
}

void TestWebNav::pageThatCannotBeWritten()
{
    Collection c;
    c.task(QStringLiteral("A/_001"), QStringLiteral("1"));
    c.fx.file(QStringLiteral(".web"), "kein Verzeichnis");
    QVERIFY(!c.make());
    QCOMPARE(c.dialogs.messages().size(), 1);
    QVERIFY(c.dialogs.messages().first().startsWith(
        QStringLiteral("Die Datei ") + c.web(QStringLiteral("zet-nav-de.html"))
        + QStringLiteral(" kann nicht geschrieben werden:\r\n")));
}

void TestWebNav::emptyCollectionWritesNothing()
{
    Collection c;
    QVERIFY(!c.make());
    QVERIFY(!QFileInfo::exists(c.web()));
    QVERIFY(c.dialogs.shown.isEmpty());
}

QTEST_GUILESS_MAIN(TestWebNav)
#include "tst_webnav.moc"
