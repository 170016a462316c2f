// The inside-the-collection rule at its edges, on the words and on the disk.
#include "collection/insideroot.h"
#include "collection/loadrules.h"
#include "fixture.h"

#include <QFile>
#include <QTest>

#include <string>

// Lets a RootPlace travel through the test tables as a QVariant, which addColumn and QFETCH rely
// on.
Q_DECLARE_METATYPE(RootPlace)

class TestInsideRoot : public QObject
{
    Q_OBJECT

private slots:
    void resolvedPaths_data();
    void resolvedPaths();
    void undecodableNamesStayApart();
    void partBelow_data();
    void partBelow();
    void onDisk_data();
    void onDisk();
    void linkLines_data();
    void linkLines();

private:
    // Shared by the rows of onDisk: onDisk_data runs once, before the first row, and fills the
    // directory that every row then looks into.
    Fixture m_fixture;
};

void TestInsideRoot::resolvedPaths_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("root");
    QTest::addColumn<RootPlace>("place");
    QTest::newRow("root itself") << "/a/b" << "/a/b" << RootPlace::Root;
    QTest::newRow("below") << "/a/b/c" << "/a/b" << RootPlace::Below;
    QTest::newRow("deep below") << "/a/b/c/d/e" << "/a/b" << RootPlace::Below;
    // A plain prefix test would accept this one: "/a/bc" begins with "/a/b", but the next
    // character is "c" and not a separator.
    QTest::newRow("sibling beginning with the root's name") << "/a/bc" << "/a/b" << RootPlace::Outside;
    QTest::newRow("sibling's child") << "/a/bc/d" << "/a/b" << RootPlace::Outside;
    QTest::newRow("parent") << "/a" << "/a/b" << RootPlace::Outside;
    QTest::newRow("trailing separator on the root") << "/a/b/c" << "/a/b/" << RootPlace::Below;
    QTest::newRow("root with trailing separator itself") << "/a/b" << "/a/b/" << RootPlace::Root;
    QTest::newRow("path with trailing separator") << "/a/b/" << "/a/b" << RootPlace::Root;
    QTest::newRow("root of /: any path") << "/etc/passwd" << "/" << RootPlace::Below;
    QTest::newRow("root of /: itself") << "/" << "/" << RootPlace::Root;
    // A root made of separators alone counts as "/", so "/x" lies below it.
    QTest::newRow("root of //") << "/x" << "//" << RootPlace::Below;
    QTest::newRow("empty path") << "" << "/a" << RootPlace::Outside;
    QTest::newRow("empty root (vanished)") << "/a" << "" << RootPlace::Outside;
    QTest::newRow("drive root") << "C:/x" << "C:/" << RootPlace::Below;
    QTest::newRow("case counts") << "/A/b/c" << "/a/b" << RootPlace::Outside;
}

void TestInsideRoot::resolvedPaths()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(RootPlace, place);
    // Each row goes through the QString rule, its yes-or-no form and the byte rule. Inside means
    // Root or Below, so the root counts as inside itself.
    QCOMPARE(PlaceOfCanonicalPath(path, root), place);
    QCOMPARE(IsInsideCanonicalRoot(path, root), place != RootPlace::Outside);
    // The same rule on the system's bytes.
    const QByteArray p = path.toUtf8();
    const QByteArray r = root.toUtf8();
    QCOMPARE(PlaceOfResolvedPath(std::string_view(p.constData(), size_t(p.size())),
                                 std::string_view(r.constData(), size_t(r.size())), '/'),
             place);
}

void TestInsideRoot::undecodableNamesStayApart()
{
    // Both names decode to the same replacement character; as bytes they differ.
    const std::string root = "/c/\xfe";
    QCOMPARE(PlaceOfResolvedPath(std::string_view("/c/\xff/x"), std::string_view(root), '/'), RootPlace::Outside);
    QCOMPARE(PlaceOfResolvedPath(std::string_view("/c/\xfe/x"), std::string_view(root), '/'), RootPlace::Below);
}

void TestInsideRoot::partBelow_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("dir");
    QTest::addColumn<QString>("separator");
    QTest::addColumn<QString>("below"); // "-": outside
    // Empty means the directory itself and "-" means outside; the test tells them apart by an
    // empty against a null string.
    QTest::newRow("itself") << "/a/b" << "/a/b" << "/" << "";
    QTest::newRow("below") << "/a/b/_001/x" << "/a/b" << "/" << "/_001/x";
    QTest::newRow("sibling beginning with the name") << "/a/bc" << "/a/b" << "/" << "-";
    QTest::newRow("trailing separator on dir") << "/a/b/c" << "/a/b/" << "/" << "/c";
    // The part keeps its leading separator. With "/" as the directory that makes it the whole
    // path, "/etc/x", just as "/a/b/" with its trailing separator still gives "/c".
    QTest::newRow("below /") << "/etc/x" << "/" << "/" << "/etc/x";
    QTest::newRow("relative, Windows separator") << "Analysis\\_001" << "Analysis" << "\\" << "\\_001";
    QTest::newRow("empty path") << "" << "/a" << "/" << "-";
}

void TestInsideRoot::partBelow()
{
    QFETCH(QString, path);
    QFETCH(QString, dir);
    QFETCH(QString, separator);
    QFETCH(QString, below);
    const QString part = PartBelow(path, dir, separator.at(0));
    if (below == u"-") {
        // Equality alone would not do here, since QString treats null and empty as equal. isNull
        // is what separates "outside" from "the directory itself".
        QVERIFY(part.isNull());
    } else {
        QVERIFY(!part.isNull());
        QCOMPARE(part, below);
    }
}

void TestInsideRoot::onDisk_data()
{
    QTest::addColumn<QString>("path");   // below the fixture, "" for the fixture itself
    QTest::addColumn<QString>("root");   // below the fixture; "/" for the file system's root
    QTest::addColumn<RootPlace>("place");

    const Fixture &f = m_fixture;
    f.task(QStringLiteral("coll/A/_001"), QStringLiteral("Eins"));
    f.file(QStringLiteral("coll/datei.tex"), "x");
    f.task(QStringLiteral("coll2/_001"), QStringLiteral("Nachbar"));
    f.file(QStringLiteral("draussen/geheim.txt"), "geheim");
    // QFile::link takes the target first and the new link's name second, so this makes coll/hinein
    // point to coll/A. The links after it lead out of the collection, to the neighbour, to nothing
    // and back to the collection.
    QFile::link(f.root() + QStringLiteral("coll/A"), f.root() + QStringLiteral("coll/hinein"));
    QFile::link(f.root() + QStringLiteral("draussen"), f.root() + QStringLiteral("coll/hinaus"));
    QFile::link(f.root() + QStringLiteral("draussen/geheim.txt"), f.root() + QStringLiteral("coll/geheim.txt"));
    QFile::link(f.root() + QStringLiteral("coll2"), f.root() + QStringLiteral("coll/nachbar"));
    QFile::link(f.root() + QStringLiteral("nirgends"), f.root() + QStringLiteral("coll/ins-leere"));
    // This link points to the directory that holds it, so the path can be lengthened without end.
    // Resolved, it is the root itself, as the row "link to the root" expects.
    QFile::link(f.root() + QStringLiteral("coll"), f.root() + QStringLiteral("coll/selbst"));
    QFile::link(f.root() + QStringLiteral("coll"), f.root() + QStringLiteral("sammlung"));

    QTest::newRow("root itself") << "coll" << "coll/" << RootPlace::Root;
    QTest::newRow("root without delimiter") << "coll/" << "coll" << RootPlace::Root;
    QTest::newRow("task") << "coll/A/_001" << "coll/" << RootPlace::Below;
    QTest::newRow("file") << "coll/datei.tex" << "coll/" << RootPlace::Below;
    QTest::newRow("sibling beginning with the root's name") << "coll2/_001" << "coll/" << RootPlace::Outside;
    QTest::newRow("link in") << "coll/hinein/_001" << "coll/" << RootPlace::Below;
    QTest::newRow("link out") << "coll/hinaus" << "coll/" << RootPlace::Outside;
    QTest::newRow("through a link out") << "coll/hinaus/geheim.txt" << "coll/" << RootPlace::Outside;
    QTest::newRow("file link out") << "coll/geheim.txt" << "coll/" << RootPlace::Outside;
    QTest::newRow("link to the sibling") << "coll/nachbar/_001" << "coll/" << RootPlace::Outside;
    QTest::newRow("link to the root") << "coll/selbst" << "coll/" << RootPlace::Root;
    // The name lies in the collection, but its target does not exist and the path cannot be
    // resolved. What cannot be resolved counts as outside, and so do the vanished path and the
    // vanished root below.
    QTest::newRow("link leading nowhere") << "coll/ins-leere" << "coll/" << RootPlace::Outside;
    QTest::newRow("root reached through a link") << "coll/A/_001" << "sammlung/" << RootPlace::Below;
    QTest::newRow(".. back in") << "coll/A/../datei.tex" << "coll/" << RootPlace::Below;
    QTest::newRow(".. to the root") << "coll/A/.." << "coll/" << RootPlace::Root;
    // From coll/A the two steps up leave the collection and reach its parent, so the text begins
    // with "coll/" and the place is still outside.
    QTest::newRow(".. out") << "coll/A/../../draussen/geheim.txt" << "coll/" << RootPlace::Outside;
    QTest::newRow("vanished path") << "coll/weg" << "coll/" << RootPlace::Outside;
    QTest::newRow("vanished root") << "coll/A" << "weg/" << RootPlace::Outside;
    QTest::newRow("root of /") << "coll/A/_001" << "/" << RootPlace::Below;
    // The link leads out of the collection, but with "/" as the root its target is below all the
    // same. Whether a link is accepted depends on the root asked about.
    QTest::newRow("root of /, link out of the collection") << "coll/hinaus" << "/" << RootPlace::Below;
}

void TestInsideRoot::onDisk()
{
    QFETCH(QString, path);
    QFETCH(QString, root);
    QFETCH(RootPlace, place);
    // "/" stands for the real file system root and is used as it is; other roots are taken below
    // the fixture's directory.
    const QString rootDir = root == QStringLiteral("/") ? root : m_fixture.root() + root;
    QCOMPARE(PlaceInRoot(m_fixture.root() + path, rootDir), place);
    QCOMPARE(IsInsideRoot(m_fixture.root() + path, rootDir), place != RootPlace::Outside);
    // The stricter question: for the root itself IsInsideRoot says yes and IsBelowRoot says no.
    QCOMPARE(IsBelowRoot(m_fixture.root() + path, rootDir), place == RootPlace::Below);
}

void TestInsideRoot::linkLines_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("target"); // empty: refused
    QTest::newRow("task") << "/s/coll/" << "A\\_001" << "/s/coll/A/_001";
    // The backslashes become slashes but the ".." stays in the result. It is accepted because the
    // path, followed step by step, goes into A and back and does not climb above the root.
    QTest::newRow(".. back in") << "/s/coll/" << "A\\..\\B\\_002" << "/s/coll/A/../B/_002";
    QTest::newRow(".. out") << "/s/coll/" << "..\\draussen" << "";
    QTest::newRow(".. to the sibling") << "/s/coll/" << "..\\coll2\\_001" << "";
    QTest::newRow("absolute") << "/s/coll/" << "\\etc" << "";
    // The root already ends in a separator, so the result is "/A/_001" with a single slash at the
    // start.
    QTest::newRow("root of /") << "/" << "A\\_001" << "/A/_001";
}

void TestInsideRoot::linkLines()
{
    QFETCH(QString, root);
    QFETCH(QString, line);
    QFETCH(QString, target);
    // A refusal may come back null or empty, as this comparison does not tell the two apart. The
    // roots in the table are not created by the test, so the rule works on the text.
    QCOMPARE(LinkTargetInRoot(root, line), target);
}

// Paths and files need no window system, so this test can run without a display.
QTEST_GUILESS_MAIN(TestInsideRoot)
#include "tst_insideroot.moc"
