/*
 * Checks the worksheet, an ordered list of tasks from a collection, and the lists that record
 * which worksheets used a task. Apart from the table of folder names, the tests work on real files
 * below a Fixture and compare entries, texts or the exact bytes written. Much of the weight lies
 * on refusal: topics, missing tasks, duplicates, paths with ".." and symbolic links that lead out
 * must change nothing. Nodes are looked up by label, so the labels in Collection have to stay
 * distinct.
 */
#include "collection/collectiontree.h"
#include "collection/entryrules.h"
#include "collection/treeloader.h"
#include "fixture.h"
#include "publish/usagelist.h"
#include "publish/worksheet.h"
#include "publish/worksheetusage.h"
#include "testtools.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QtTest>

namespace {

QStringList relPaths(const Worksheet &sheet)
{
    QStringList list;
    for (const Worksheet::Entry &e : sheet.entries())
        list.append(e.relPath);
    return list;
}

TreeNode *findNode(const CollectionTree &tree, const QString &label)
{
    TreeNode *found = nullptr;
    // The callback can't end the walk, so the test on found keeps the first match and ignores
    // later ones. Without a match the result is nullptr.
    tree.forEach([&](TreeNode *n) {
        if (!found && n->label == label)
            found = n;
    });
    return found;
}

// Two topics, three tasks and a link to the first one.
struct Collection {
    Fixture fx;
    CollectionTree tree;

    Collection()
    {
        fx.task(QStringLiteral("Analysis/_001"), QStringLiteral("Kettenregel"));
        fx.task(QStringLiteral("Analysis/_002"), QStringLiteral("Fläche"));
        fx.task(QStringLiteral("Stochastik/_001"), QStringLiteral("Würfel"));
        fx.link(QStringLiteral("Stochastik/_002"), QStringLiteral("Verweis auf Kettenregel"),
                QStringLiteral("Analysis\\_001"));
        // The files have to be on disk and the root set before the load. A task added through fx
        // afterwards is not in the tree, though a call that takes root() can still find it.
        tree.setRootDir(fx.root());
        LoadCollection(tree);
    }
    QString root() const { return fx.root(); }
};

// Fixture roots end in a slash. It is cut off here so that the symbolic link's target names the
// directory itself.
QString ExcludeTrailing(const QString &dir)
{
    return dir.endsWith(u'/') ? dir.chopped(1) : dir;
}

} // namespace

class TestWorksheet : public QObject
{
    Q_OBJECT

private slots:
    void addsTasksOnceAndLinksAsTheirTarget();
    void refusesWhatIsNoTaskOfTheCollection_data();
    void refusesWhatIsNoTaskOfTheCollection();
    void reorders();
    void survivesSaveAndLoad();
    void loadDropsVanishedTasks();
    void safeFolderName_data();
    void safeFolderName();
    void usageListReadsBack();
    void usageNewestFirstAndVanishedSkipped();
    void usageOfLinkIsItsTargets();
    void nothingThroughALinkOutOfTheCollection();
};

void TestWorksheet::addsTasksOnceAndLinksAsTheirTarget()
{
    Collection c;
    Worksheet sheet;
    // Würfel goes in first although Analysis comes before Stochastik, so the expected list shows
    // that the order of adding is kept.
    QVERIFY(sheet.add(c.tree, findNode(c.tree, QStringLiteral("Würfel"))));
    QVERIFY(sheet.add(c.tree, findNode(c.tree, QStringLiteral("Verweis auf Kettenregel"))));
    // The link stood for the target: the target itself is there already.
    QVERIFY(!sheet.add(c.tree, findNode(c.tree, QStringLiteral("Kettenregel"))));
    QVERIFY(!sheet.add(c.tree, findNode(c.tree, QStringLiteral("Würfel"))));
    QVERIFY(sheet.add(c.root(), QStringLiteral("Analysis/_002")));
    QCOMPARE(relPaths(sheet), (QStringList{QStringLiteral("Stochastik/_001"), QStringLiteral("Analysis/_001"),
                                           QStringLiteral("Analysis/_002")}));
    // The label is the task's own description, also when it was reached by a link.
    QCOMPARE(sheet.entries()[1].label, QStringLiteral("Kettenregel"));
    QCOMPARE(sheet.entries()[2].label, QStringLiteral("Fläche"));
}

void TestWorksheet::refusesWhatIsNoTaskOfTheCollection_data()
{
    QTest::addColumn<QString>("relPath");
    QTest::newRow("topic") << QStringLiteral("Analysis");
    QTest::newRow("missing task") << QStringLiteral("Analysis/_009");
    // The last part is "_001", like a real task's folder, here and in the next two rows. The
    // refusal must come from the path and not from the name.
    QTest::newRow("climbs out") << QStringLiteral("../_001");
    // "Analysis/.." cancels out and leaves "../x/_001", one step above the root. Looking only at
    // the start of the path would miss it.
    QTest::newRow("climbs out inside") << QStringLiteral("Analysis/../../x/_001");
    QTest::newRow("absolute") << QStringLiteral("/etc/_001");
    QTest::newRow("empty") << QString();
    QTest::newRow("symlink out") << QStringLiteral("Analysis/_out");
}

void TestWorksheet::refusesWhatIsNoTaskOfTheCollection()
{
    QFETCH(QString, relPath);
    Collection c;
    // A task directory that is a symlink to a task outside the collection.
    Fixture outside;
    // A complete task stands at the link's target. What is wrong with "Analysis/_out" is only that
    // it lies outside.
    outside.task(QStringLiteral("_001"), QStringLiteral("fremd"));
    QVERIFY(QFile::link(outside.root() + QStringLiteral("_001"), c.root() + QStringLiteral("Analysis/_out")));
    Worksheet sheet;
    QVERIFY(!sheet.add(c.root(), relPath));
    QVERIFY(sheet.isEmpty());
    QVERIFY(!sheet.add(c.tree, findNode(c.tree, QStringLiteral("Analysis"))));
}

void TestWorksheet::reorders()
{
    Collection c;
    Worksheet sheet;
    for (const char *rel : {"Analysis/_001", "Analysis/_002", "Stochastik/_001"})
        QVERIFY(sheet.add(c.root(), QString::fromLatin1(rel)));
    // The first entry can't go up and the last can't go down. Both calls answer false, and the
    // order below shows that they moved nothing.
    QVERIFY(!sheet.moveUp(0));
    QVERIFY(!sheet.moveDown(2));
    // From _001, _002, Stochastik this gives _002, _001, Stochastik. The next call lifts index 2
    // over index 1, which gives _002, Stochastik, _001.
    QVERIFY(sheet.moveDown(0));
    QVERIFY(sheet.moveUp(2));
    QCOMPARE(relPaths(sheet), (QStringList{QStringLiteral("Analysis/_002"), QStringLiteral("Stochastik/_001"),
                                           QStringLiteral("Analysis/_001")}));
    // Index 3 is one past the last of three entries.
    QVERIFY(!sheet.remove(3));
    QVERIFY(sheet.remove(1));
    QCOMPARE(relPaths(sheet), (QStringList{QStringLiteral("Analysis/_002"), QStringLiteral("Analysis/_001")}));
    sheet.clear();
    QVERIFY(sheet.isEmpty());
}

void TestWorksheet::survivesSaveAndLoad()
{
    Collection c;
    Worksheet sheet;
    // The title is the first line of the file and each further line is a path. The line break must
    // become a blank, or "zweite Zeile" would be read as a task.
    sheet.title = QStringLiteral("Übungsblatt 3\nzweite Zeile");
    QVERIFY(sheet.add(c.root(), QStringLiteral("Stochastik/_001")));
    QVERIFY(sheet.add(c.root(), QStringLiteral("Analysis/_002")));
    QString error;
    QVERIFY2(sheet.save(c.root(), &error), qPrintable(error));
    // UTF-8 with its mark, paths in the links' form, every line ended by CR LF.
    QCOMPARE(readAll(c.root() + QStringLiteral(".blatt/Arbeitsblatt.txt")),
             QByteArray("\xEF\xBB\xBF\xC3\x9C" "bungsblatt 3 zweite Zeile\r\nStochastik\\_001\r\nAnalysis\\_002\r\n"));

    Worksheet again;
    QVERIFY(again.load(c.root()));
    QCOMPARE(again.title, QStringLiteral("Übungsblatt 3 zweite Zeile"));
    QCOMPARE(relPaths(again), relPaths(sheet));
    // The file holds paths and no labels, so load() has to take this text from the task itself.
    QCOMPARE(again.entries()[1].label, QStringLiteral("Fläche"));

    // No file yet: an empty worksheet and no error.
    Collection fresh;
    Worksheet none;
    QVERIFY(none.load(fresh.root()));
    QVERIFY(none.isEmpty());
}

void TestWorksheet::loadDropsVanishedTasks()
{
    Collection c;
    // "Test" is the title. Of the lines after it, _077 doesn't exist, "..\..\_001" leads out, the
    // second _002 is a duplicate and one line is empty. Two tasks remain, in the file's order.
    c.fx.file(QStringLiteral(".blatt/Arbeitsblatt.txt"),
              "Test\r\nAnalysis\\_002\r\nAnalysis\\_077\r\n..\\..\\_001\r\nAnalysis\\_002\r\n\r\nStochastik\\_001\r\n");
    Worksheet sheet;
    QVERIFY(sheet.load(c.root()));
    QCOMPARE(relPaths(sheet), (QStringList{QStringLiteral("Analysis/_002"), QStringLiteral("Stochastik/_001")}));

    // Something that is not a file of ours is refused, not read.
    Collection fifo;
    // A directory under the file's name: the path exists but can't be read as a worksheet.
    QDir().mkpath(fifo.root() + QStringLiteral(".blatt/Arbeitsblatt.txt"));
    QVERIFY(!sheet.load(fifo.root()));
    // The sheet still held two tasks from the first load. A refused load empties it and doesn't
    // leave the old entries behind.
    QVERIFY(sheet.isEmpty());
}

void TestWorksheet::safeFolderName_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("folder");
    QTest::newRow("plain") << QStringLiteral("Übungsblatt 3") << QStringLiteral("Übungsblatt 3");
    // One underscore for each forbidden character, with runs kept: the quote, "?", "*" and "\" at
    // the end give four.
    QTest::newRow("forbidden") << QStringLiteral("Test: 10a/10b <Teil 1|2> \"neu\"?*\\")
                               << QStringLiteral("Test_ 10a_10b _Teil 1_2_ _neu____");
    QTest::newRow("line break") << QStringLiteral("Blatt\r\n2\t") << QStringLiteral("Blatt__2_");
    // Nothing is left once the dots are gone, so the default name steps in, as it does for the
    // empty title.
    QTest::newRow("dots") << QStringLiteral("..") << QStringLiteral("Arbeitsblatt");
    QTest::newRow("hidden") << QStringLiteral(".blatt") << QStringLiteral("blatt");
    QTest::newRow("trailing") << QStringLiteral("Blatt 1. ") << QStringLiteral("Blatt 1");
    QTest::newRow("empty") << QString() << QStringLiteral("Arbeitsblatt");
    QTest::newRow("device") << QStringLiteral("con") << QStringLiteral("_con");
    QTest::newRow("device ext") << QStringLiteral("LPT1.txt") << QStringLiteral("_LPT1.txt");
    QTest::newRow("long") << QString(200, u'x') << QString(80, u'x');
    QTest::newRow("device, small letters") << QStringLiteral("prn") << QStringLiteral("_prn");
    QTest::newRow("device, numbered 0") << QStringLiteral("com0") << QStringLiteral("_com0");
    // Blanks and dots go first, which leaves "nul", and only then comes the check for device
    // names. The other way round, the device name would get through.
    QTest::newRow("device after trimming") << QStringLiteral(" nul. ") << QStringLiteral("_nul");
    QTest::newRow("leading blank") << QStringLiteral(" A") << QStringLiteral("A");
    QTest::newRow("blank after a leading dot") << QStringLiteral(". A") << QStringLiteral("A");
    QTest::newRow("not a device") << QStringLiteral("CONSOLE") << QStringLiteral("CONSOLE");
    // 0xDC00 is the second half of a surrogate pair. Without its first half it is no character and
    // is replaced.
    QTest::newRow("lone surrogate") << QString(QChar(0xdc00)) + QStringLiteral("x") << QStringLiteral("_x");
    // Cut at 80 units inside a surrogate pair: the half goes.
    QTest::newRow("long, pair at the cut") << QString(79, u'x') + QString::fromUcs4(U"\U0001D53B")
                                           << QString(79, u'x');
    // The title has 81 units. Cutting at 80 leaves a blank at the end, and it has to go as well,
    // so the end is trimmed after the cut too.
    QTest::newRow("long, blank at the cut") << QString(79, u'x') + QStringLiteral(" y") << QString(79, u'x');
}

void TestWorksheet::safeFolderName()
{
    QFETCH(QString, title);
    QFETCH(QString, folder);
    QCOMPARE(Worksheet::SafeFolderName(title), folder);
    // The folder passes the rule that topic names pass.
    QVERIFY(IsPortableName(folder));
}

void TestWorksheet::usageListReadsBack()
{
    Fixture fx;
    UsageList list;
    list.made = QDateTime(QDate(2026, 12, 15), QTime(8, 30));
    list.title = QStringLiteral("Übungsblatt 3");
    list.relPaths = {QStringLiteral("Analysis/_001"), QStringLiteral("Lineare Algebra/_003")};
    const QString path = fx.root() + QStringLiteral("Aufgaben.lst");
    QVERIFY(list.write(path));
    // The literals are split because a hex escape takes in as many hex digits as follow: in
    // "\x9Cbungsblatt" it would swallow the b.
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF" "2026-12-15T08:30:00\r\n\xC3\x9C" "bungsblatt 3\r\n"
                                       "Analysis\\_001\r\nLineare Algebra\\_003\r\n"));
    UsageList back;
    QVERIFY(back.read(path));
    QCOMPARE(back.made, list.made);
    QCOMPARE(back.title, list.title);
    QCOMPARE(back.relPaths, list.relPaths);

    // Finer than a second, as other programs write it: read as the whole second.
    fx.file(QStringLiteral("fein.lst"), "2026-12-15T08:30:00.600\r\nT\r\n");
    QVERIFY(back.read(fx.root() + QStringLiteral("fein.lst")));
    QCOMPARE(back.made, list.made);
    // A fraction of a minute: 0.01 minutes are 0.6 seconds, which again comes down to 08:30:00.
    fx.file(QStringLiteral("minuten.lst"), "2026-12-15T08:30.01\r\nT\r\n");
    QVERIFY(back.read(fx.root() + QStringLiteral("minuten.lst")));
    QCOMPARE(back.made, list.made);

    fx.file(QStringLiteral("bad.lst"), "kein Datum\r\nTitel\r\n");
    // The first line must be a date, or the whole list is refused. A missing file, in the next
    // check, gives the same answer.
    QVERIFY(!back.read(fx.root() + QStringLiteral("bad.lst")));
    QVERIFY(!back.read(fx.root() + QStringLiteral("fehlt.lst")));
}

void TestWorksheet::usageNewestFirstAndVanishedSkipped()
{
    Collection c;
    const auto writeList = [&](const QString &folder, const QString &title, QDateTime made,
                               QStringList paths) {
        UsageList list{made, title, paths};
        QDir().mkpath(c.root() + QStringLiteral(".blatt/") + folder);
        QVERIFY(list.write(c.root() + QStringLiteral(".blatt/") + folder + QStringLiteral("/Aufgaben.lst")));
    };
    // The lists are written in the order December 1, December 15 and March of the year before. The
    // newest-first order below must come from the dates and not from the order of writing.
    writeList(QStringLiteral("Blatt 2"), QStringLiteral("Übungsblatt 2"), QDateTime(QDate(2026, 12, 1), QTime(9, 0)),
              {QStringLiteral("Analysis/_002"), QStringLiteral("Analysis/_005")});
    writeList(QStringLiteral("Blatt 3"), QStringLiteral("Übungsblatt 3"), QDateTime(QDate(2026, 12, 15), QTime(9, 0)),
              {QStringLiteral("Analysis/_002"), QStringLiteral("Stochastik/_001")});
    writeList(QStringLiteral("Alt"), QStringLiteral("Test"), QDateTime(QDate(2025, 3, 2), QTime(9, 0)),
              {QStringLiteral("Analysis/_002")});
    // The length is given because the data contains a zero byte. One unreadable list must not keep
    // load() from the others.
    c.fx.file(QStringLiteral(".blatt/Kaputt/Aufgaben.lst"), QByteArray("\xff\xfe\x00", 3));

    WorksheetUsage usage;
    usage.load(c.root());
    QCOMPARE(usage.text(QStringLiteral("Analysis/_002")),
             QStringLiteral("Verwendet in: Übungsblatt 3 (15.12.2026), Übungsblatt 2 (01.12.2026), Test (02.03.2025)"));
    QCOMPARE(usage.text(QStringLiteral("Stochastik/_001")), QStringLiteral("Verwendet in: Übungsblatt 3 (15.12.2026)"));
    // A task that vanished since leaves no trace and no error.
    QVERIFY(usage.uses(QStringLiteral("Analysis/_005")).isEmpty());
    // This task exists but stands in no list, and that gives an empty text without the "Verwendet
    // in" in front.
    QVERIFY(usage.text(QStringLiteral("Analysis/_001")).isEmpty());

    // Without any worksheet directory there is simply nothing.
    Collection fresh;
    // The same object is loaded again on purpose: the first collection's uses must be gone
    // afterwards.
    usage.load(fresh.root());
    QVERIFY(usage.text(QStringLiteral("Analysis/_002")).isEmpty());
}

void TestWorksheet::usageOfLinkIsItsTargets()
{
    Collection c;
    QDir().mkpath(c.root() + QStringLiteral(".blatt/B"));
    UsageList list{QDateTime(QDate(2026, 12, 15), QTime(9, 0)), QStringLiteral("B"), {QStringLiteral("Analysis/_001")}};
    QVERIFY(list.write(c.root() + QStringLiteral(".blatt/B/Aufgaben.lst")));
    WorksheetUsage usage;
    usage.load(c.root());
    const QString expected = QStringLiteral("Verwendet in: B (15.12.2026)");
    QCOMPARE(usage.text(c.tree, findNode(c.tree, QStringLiteral("Kettenregel"))), expected);
    // The list names only Analysis/_001. The link has its own folder, Stochastik/_002, so its node
    // must be traced to the target before the lookup.
    QCOMPARE(usage.text(c.tree, findNode(c.tree, QStringLiteral("Verweis auf Kettenregel"))), expected);
    QVERIFY(usage.text(c.tree, findNode(c.tree, QStringLiteral("Analysis"))).isEmpty());
}

void TestWorksheet::nothingThroughALinkOutOfTheCollection()
{
    Collection c;
    Fixture outside;
    QDir().mkpath(outside.root() + QStringLiteral("B"));
    UsageList list{QDateTime(QDate(2026, 12, 15), QTime(9, 0)), QStringLiteral("fremd"), {QStringLiteral("Analysis/_001")}};
    // This list and the worksheet below are well formed and name a task the collection really has.
    // Only the way through the link can be the reason why nothing is read.
    QVERIFY(list.write(outside.root() + QStringLiteral("B/Aufgaben.lst")));
    outside.file(QStringLiteral("Arbeitsblatt.txt"), "fremd\r\nAnalysis\\_001\r\n");
    // The collection's ".blatt" is a link to a directory elsewhere.
    QVERIFY(QFile::link(ExcludeTrailing(outside.root()), c.root() + QStringLiteral(".blatt")));

    WorksheetUsage usage;
    usage.load(c.root());
    QVERIFY(usage.text(QStringLiteral("Analysis/_001")).isEmpty());
    Worksheet sheet;
    QVERIFY(!sheet.load(c.root()));
    QVERIFY(sheet.isEmpty());
    // Adding works as usual because the task lies inside the collection. It is the save that has
    // to fail, and the sheet needs an entry for that to matter.
    QVERIFY(sheet.add(c.root(), QStringLiteral("Analysis/_002")));
    QString error;
    QVERIFY(!sheet.save(c.root(), &error));
    QCOMPARE(error, Texts::LeadsOutOfCollection);
    // The path that a save through the link would have written to. Its bytes must be unchanged, so
    // the refusal has to come before the file is opened for writing.
    QCOMPARE(readAll(outside.root() + QStringLiteral("Arbeitsblatt.txt")), QByteArray("fremd\r\nAnalysis\\_001\r\n"));
}

// Nothing here needs a window, so the tests run with a plain QCoreApplication and without a
// display.
QTEST_GUILESS_MAIN(TestWorksheet)
#include "tst_worksheet.moc"
