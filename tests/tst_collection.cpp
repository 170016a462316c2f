/*
 * Checks how a task collection on disk becomes a tree of topics, tasks, links and sources, and how
 * that tree answers questions about order, paths, kinds and positions. Many tests write a small
 * directory tree through a Fixture, load it and compare the shape string from TreeShape or single
 * nodes. Two tests go wider: one loads collections with loops, foreign links, FIFOs and odd names
 * under a node limit, the other compares the loader node by node with a plain reference loader.
 * Others cover loading through a job that signals its end, giving up such a load, and cloning. The
 * tests share no fixture and no tree.
 */
#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "collection/labelcollator.h"
#include "collection/treeloader.h"
#include "collection/treeloadjob.h"
#include "util/stringutil.h"
#include "collectiongenerator.h"
#include "support/fixture.h"
#include "support/referenceloader.h"
#include "support/treetools.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks only at the direct children and returns the first exact match, so among equal labels the
// earlier sibling wins. The tree keeps ownership of the node; null means that no child has this
// label.
TreeNode *childLabelled(const TreeNode *parent, const QString &label)
{
    for (const auto &c : parent->children()) {
        if (c->label == label)
            return c.get();
    }
    return nullptr;
}

// The root must be set first: LoadCollection gets nothing but the tree and takes the directory
// from it. The report is dropped here, so tests that need skipped names or the canceled flag call
// LoadCollection themselves.
std::unique_ptr<CollectionTree> load(const Fixture &fx)
{
    auto tree = std::make_unique<CollectionTree>();
    tree->setRootDir(fx.root());
    LoadCollection(*tree);
    return tree;
}

} // namespace

// QTest runs the private slots in the order declared. A slot whose name ends in _data is no test
// of its own: it fills the table, and the matching test runs once per row. A failing QVERIFY or
// QCOMPARE returns only from the function it stands in, which matters wherever a check sits in a
// helper or a lambda.
class TestCollection : public QObject
{
    Q_OBJECT
private slots:
    void collation_data();
    void collation();
    void sortsEveryLevelByLabel();
    void kindsAndIcons();
    void sourcesOnlyBelowTopLevel();
    void hiddenAndUndescribedEntries();
    void taskFolderRuleMatchesTheLoader_data();
    void taskFolderRuleMatchesTheLoader();
    void emptyDescriptionUsesDirectoryName();
    void linkTask();
    void pathIndexPrefersTheTaskOverItsLinks_data();
    void pathIndexPrefersTheTaskOverItsLinks();
    void linkGuards_data();
    void linkGuards();
    void symlinkLoop();
    void hostileCollections_data();
    void hostileCollections();
    void sameTreeAsReference_data();
    void sameTreeAsReference();
    void loadJobHandsOverTheTree();
    void loadJobGivenUpSaysNothing();
    void nodePaths();
    void nodeKinds_data();
    void nodeKinds();
    void preorderWalk();
    void publishingWalkFromChildlessFirstNode();
    void emptyRoot();
    void cloneCopiesEverything();
};

void TestCollection::collation_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    // By character code the order would be reversed, as B is 66 and a is 97. Letters are compared
    // without regard to case first.
    QTest::newRow("case below letters") << "apfel" << "Birne";
    QTest::newRow("umlaut between") << "Tabellen" << "Übungen";
    // Ü has code 220 and V has 86, so sorting by code would put Übungen last. It has to sort among
    // the words with U.
    QTest::newRow("umlaut before V") << "Übungen" << "Vektoren";
    // This row and the next differ only in an accent or only in case. Such labels still must not
    // compare as equal: the difference decides once the letters are the same.
    QTest::newRow("accent after plain") << "Ubungen" << "Übungen";
    QTest::newRow("lower before upper") << "analysis" << "Analysis";
}

// Asking in both directions also catches a comparison that returns 0, or the same sign whichever
// way round the labels are given.
void TestCollection::collation()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    const LabelCollator c;
    QVERIFY2(c.compare(a, b) < 0, qPrintable(a + " < " + b));
    QVERIFY2(c.compare(b, a) > 0, qPrintable(b + " > " + a));
}

void TestCollection::sortsEveryLevelByLabel()
{
    Fixture fx;
    for (const char *t : {"Vektoren", "Übungen", "apfel", "Tabellen", "Birne"})
        fx.dir(QString::fromUtf8(t));
    // Tasks sort by their description, mixed with topics and sources.
    fx.task(QStringLiteral("Birne/_001"), QStringLiteral("Zylinder"));
    // By folder name _002 would follow _001. By description Ärger comes first, Zylinder last, and
    // the topic Mitte falls between the two tasks.
    fx.task(QStringLiteral("Birne/_002"), QStringLiteral("Ärger"));
    fx.dir(QStringLiteral("Birne/Mitte"));
    const auto tree = load(fx);
    // TreeShape writes a node as its label with a number in parentheses, then its children in
    // square brackets. In this shape topics have the number 1 and tasks 2.
    QCOMPARE(TreeShape(tree->topLevel()),
             QStringLiteral("apfel(1) Birne(1)[Ärger(2) Mitte(1) Zylinder(2)] Tabellen(1) "
                            "Übungen(1) Vektoren(1)"));
}

void TestCollection::kindsAndIcons()
{
    Fixture fx;
    fx.task(QStringLiteral("Analysis/_001"), QStringLiteral("Folgen"));
    fx.file(QStringLiteral("Analysis/_001/Aufgabe.tex"));
    fx.file(QStringLiteral("Analysis/_001/Loesung.tex"));
    fx.file(QStringLiteral("Analysis/_001/Anhang.tex"));
    fx.file(QStringLiteral("Analysis/_001/aufgabe2.tex"));
    // The ending is not what decides: alt.tex.bak is listed although .tex stands in the middle.
    // Case does matter, so notizen.TEX is left out, as is Aufgabe.pdf.
    fx.file(QStringLiteral("Analysis/_001/alt.tex.bak"));
    fx.file(QStringLiteral("Analysis/_001/notizen.TEX"));
    fx.file(QStringLiteral("Analysis/_001/Aufgabe.pdf"));
    fx.dir(QStringLiteral("Algebra"));
    const auto tree = load(fx);
    // Among the sources, Anhang.tex and Aufgabe.tex get 3 and the others 4, including aufgabe2.tex
    // with its small a. Sorting ignores that difference, so alt.tex.bak stands before Anhang.tex.
    QCOMPARE(TreeShape(tree->topLevel()),
             QStringLiteral("Algebra(1) Analysis(1)[Folgen(2)[alt.tex.bak(4) Anhang.tex(3) "
                            "Aufgabe.tex(3) aufgabe2.tex(4) Loesung.tex(4)]]"));
}

// The level decides here: a task directly in the root is shown without its Aufgabe.tex, and the
// file directly in the topic Thema is not shown either. One level further down, in Thema/Unter, a
// file of the same name appears.
void TestCollection::sourcesOnlyBelowTopLevel()
{
    Fixture fx;
    fx.task(QStringLiteral("_001"), QStringLiteral("Im Wurzelverzeichnis"));
    fx.file(QStringLiteral("_001/Aufgabe.tex"));
    fx.file(QStringLiteral("Thema/Aufgabe.tex"));
    fx.file(QStringLiteral("Thema/Unter/Aufgabe.tex"));
    fx.file(QStringLiteral("Aufgabe.tex"));
    const auto tree = load(fx);
    QCOMPARE(TreeShape(tree->topLevel()),
             QStringLiteral("Im Wurzelverzeichnis(2) Thema(1)[Unter(1)[Aufgabe.tex(3)]]"));
}

// An entry with a leading dot is left out with everything below it, so even the described task in
// T/.git does not show. A folder with a leading underscore but no description disappears too, and
// takes its subfolder Unterthema with it.
void TestCollection::hiddenAndUndescribedEntries()
{
    Fixture fx;
    fx.task(QStringLiteral("T/_001"), QStringLiteral("Echt"));
    fx.task(QStringLiteral("T/.git/_002"), QStringLiteral("Versteckt"));
    fx.dir(QStringLiteral(".book"));
    fx.dir(QStringLiteral("T/_x/Unterthema"));
    fx.file(QStringLiteral("T/_x/Aufgabe.tex"));
    fx.file(QStringLiteral("T/_001/.Aufgabe.tex"));
    const auto tree = load(fx);
    QCOMPARE(TreeShape(tree->topLevel()), QStringLiteral("T(1)[Echt(2)]"));
}

// A task needs two things: a folder name with a leading underscore and an existing description
// entry. The entry need not be a file, as a directory or a link to a file will do, but a dangling
// link counts as absent.
void TestCollection::taskFolderRuleMatchesTheLoader_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description"); // file, none, directory, link, dangling link
    QTest::addColumn<bool>("task");
    QTest::newRow("description file") << "_001" << "file" << true;
    QTest::newRow("no description") << "_002" << "none" << false;
    QTest::newRow("description is a directory") << "_003" << "directory" << true;
    QTest::newRow("description is a link to a file") << "_004" << "link" << true;
    QTest::newRow("description is a dangling link") << "_005" << "dangling link" << false;
    QTest::newRow("topic with a description") << "Thema" << "file" << false;
}

// Puts the same folder to IsTaskDir and to the loader and expects the same answer from both, so
// that a change to one rule without the other is noticed.
void TestCollection::taskFolderRuleMatchesTheLoader()
{
    QFETCH(QString, name);
    QFETCH(QString, description);
    QFETCH(bool, task);
    Fixture fx;
    const QString dir = fx.dir(QStringLiteral("T/") + name);
    const QString diz = dir + u'/' + Layout::DescriptionFile;
    if (description == QLatin1String("file"))
        fx.file(QStringLiteral("T/") + name + u'/' + Layout::DescriptionFile, "Beschreibung\n");
    else if (description == QLatin1String("directory"))
        QVERIFY(QDir().mkdir(diz));
    else if (description == QLatin1String("link"))
        QVERIFY(QFile::link(fx.file(QStringLiteral("T/Text.txt"), "Beschreibung\n"), diz));
    else if (description == QLatin1String("dangling link"))
        QVERIFY(QFile::link(fx.root() + QStringLiteral("fehlt"), diz));

    QCOMPARE(IsTaskDir(dir), task);
    QCOMPARE(IsTaskDir(dir + u'/'), task);
    bool loaded = false;
    const auto tree = load(fx);
    tree->forEach([&](TreeNode *node) {
        // NodePath ends in a delimiter and dir does not, so one is added for the comparison. The
        // kind must fit as well: the same folder loaded as a topic does not count. The walk visits
        // further nodes after a match, hence the or with the earlier result.
        loaded = loaded || (node->kind() == NodeKind::Task && NodePath(node) == dir + u'/');
    });
    QCOMPARE(loaded, task);
}

// Only the first line of a description counts. The file in _007 is empty, and in _008 the first
// line is blank while the second is not used instead, so both labels fall back to the folder name.
void TestCollection::emptyDescriptionUsesDirectoryName()
{
    Fixture fx;
    fx.file(QStringLiteral("T/_007/Aufgabe.diz"), "");
    fx.file(QStringLiteral("T/_008/Aufgabe.diz"), "\r\nzweite Zeile\r\n");
    const auto tree = load(fx);
    QCOMPARE(TreeShape(tree->topLevel()), QStringLiteral("T(1)[_007(2) _008(2)]"));
}

void TestCollection::pathIndexPrefersTheTaskOverItsLinks_data()
{
    QTest::addColumn<QString>("targetTopic");
    QTest::addColumn<QString>("linkTopic");
    // The walk meets the link first, or the task first: the task wins either way.
    QTest::newRow("link before its target") << "Zahlen" << "Analysis";
    // Analysis sorts before Zahlen, so exchanging the two topics exchanges the order in which the
    // walk meets the task and the link.
    QTest::newRow("link after its target") << "Analysis" << "Zahlen";
}

void TestCollection::pathIndexPrefersTheTaskOverItsLinks()
{
    QFETCH(QString, targetTopic);
    QFETCH(QString, linkTopic);
    Fixture fx;
    fx.task(targetTopic + QStringLiteral("/_001"), QStringLiteral("Ziel"));
    fx.file(targetTopic + QStringLiteral("/_001/Aufgabe.tex"));
    // The target is written relative to the collection root with backslashes between the parts.
    // The loader turns it into a path with slashes below the root.
    fx.link(linkTopic + QStringLiteral("/_001"), QStringLiteral("Verweis"), targetTopic + QStringLiteral("\\_001"));
    const auto tree = load(fx);
    TreeNode *task = childLabelled(tree->nodeShowing(fx.root() + targetTopic), QStringLiteral("Ziel"));
    TreeNode *link = childLabelled(tree->nodeShowing(fx.root() + linkTopic), QStringLiteral("Verweis"));
    QVERIFY(task && link && tree->isLink(link));
    const QString dir = fx.root() + targetTopic + QStringLiteral("/_001");
    const QString source = dir + QStringLiteral("/Aufgabe.tex");

    // With or without the trailing delimiter; a source only where it is one.
    QCOMPARE(tree->taskAt(dir), task);
    QCOMPARE(tree->taskAt(dir + u'/'), task);
    QCOMPARE(tree->nodeShowing(dir), task);
    // The link has a child with this very path too, so the check also says which of the two source
    // nodes is found: the one below the real task.
    QCOMPARE(tree->sourceAt(source), task->firstChild());
    QCOMPARE(tree->sourceAt(dir), nullptr);
    QCOMPARE(tree->taskAt(source), nullptr);
    QCOMPARE(tree->nodeShowing(fx.root() + QStringLiteral("fehlt")), nullptr);

    // The index follows a new path of the topic above the task; the link still names
    // the old directory (the editor rewrites it) and alone shows it now.
    TreeNode *topic = task->parent();
    // The new path has to reach the index entries of everything below the topic, so task and
    // source are found under Neu/_001 at once. The test renames nothing on disk; only the tree
    // changes.
    tree->setPath(topic, fx.root() + QStringLiteral("Neu"));
    QCOMPARE(tree->taskAt(fx.root() + QStringLiteral("Neu/_001")), task);
    QCOMPARE(tree->sourceAt(fx.root() + QStringLiteral("Neu/_001/Aufgabe.tex")), task->firstChild());
    // The task no longer answers for the old directory, so the link, which stood behind it until
    // now, becomes the result. The same goes for its source.
    QCOMPARE(tree->taskAt(dir), link);
    QCOMPARE(tree->sourceAt(source), link->firstChild());

    // And a removal.
    tree->remove(link->parent());
    QCOMPARE(tree->taskAt(dir), nullptr);
    QCOMPARE(tree->taskAt(fx.root() + QStringLiteral("Neu/_001")), task);
}

// A link task keeps the label from its own description but takes over the path of its target and
// lists the sources found there.
void TestCollection::linkTask()
{
    Fixture fx;
    fx.task(QStringLiteral("Analysis/Folgen/_001"), QStringLiteral("Grenzwerte"));
    fx.file(QStringLiteral("Analysis/Folgen/_001/Aufgabe.tex"));
    fx.link(QStringLiteral("Wiederholung/_001"), QStringLiteral("Verweis"),
            QStringLiteral("Analysis\\Folgen\\_001"));
    // A link to a link shows the second link's own directory: not followed further.
    fx.link(QStringLiteral("Wiederholung/_002"), QStringLiteral("Kette"),
            QStringLiteral("Wiederholung\\_001"));
    fx.link(QStringLiteral("Wiederholung/_003"), QStringLiteral("Fehlt"),
            QStringLiteral("Analysis\\_999"));
    fx.file(QStringLiteral("Wiederholung/_004/Aufgabe.diz"), "Leer\r\n");
    // An empty Aufgabe.dir names no target, so the node keeps the path of its own folder.
    fx.file(QStringLiteral("Wiederholung/_004/Aufgabe.dir"), "");
    const auto tree = load(fx);
    // Of the two topics Wiederholung sorts last, so it is at the back of the top level.
    const TreeNode *rep = tree->topLevel().back().get();
    QCOMPARE(rep->label, QStringLiteral("Wiederholung"));
    const TreeNode *link = childLabelled(rep, QStringLiteral("Verweis"));
    QVERIFY(link);
    QCOMPARE(link->path(), fx.root() + QStringLiteral("Analysis/Folgen/_001"));
    QCOMPARE(link->kind(), NodeKind::LinkTask);
    QVERIFY(IsTaskNode(link));
    QCOMPARE(link->children().size(), size_t(1));
    QCOMPARE(link->firstChild()->path(), fx.root() + QStringLiteral("Analysis/Folgen/_001/Aufgabe.tex"));

    // The chain takes on the path of the first link's folder and looks for sources there. That
    // folder holds only the two files that make it a link, since Aufgabe.tex lies in the real
    // target, so nothing is listed.
    const TreeNode *chain = childLabelled(rep, QStringLiteral("Kette"));
    QCOMPARE(chain->path(), fx.root() + QStringLiteral("Wiederholung/_001"));
    QVERIFY(!chain->hasChildren());

    // A missing target does not drop the node: it stays with the path it names and has no
    // children.
    const TreeNode *missing = childLabelled(rep, QStringLiteral("Fehlt"));
    QCOMPARE(missing->path(), fx.root() + QStringLiteral("Analysis/_999"));
    QVERIFY(!missing->hasChildren());

    const TreeNode *empty = childLabelled(rep, QStringLiteral("Leer"));
    QCOMPARE(empty->path(), fx.root() + QStringLiteral("Wiederholung/_004"));
}

// Followed as written, each line would reach the task in aussen. The second one goes from coll
// into T, back to coll and only then out of it, so looking at the start of the line would not be
// enough to refuse it.
void TestCollection::linkGuards_data()
{
    QTest::addColumn<QString>("line");
    QTest::newRow("parent of root") << QStringLiteral("..\\aussen\\_001");
    QTest::newRow("dotdot inside then out") << QStringLiteral("T\\..\\..\\aussen\\_001");
    QTest::newRow("absolute") << QStringLiteral("\\tmp\\aussen\\_001");
}

void TestCollection::linkGuards()
{
    QFETCH(QString, line);
    Fixture outer;
    outer.task(QStringLiteral("aussen/_001"), QStringLiteral("Draussen"));
    outer.file(QStringLiteral("aussen/_001/Aufgabe.tex"), "geheim");
    // The collection is the subfolder coll, which makes aussen its neighbour: outside the root,
    // yet existing, with a source that would appear as a child if the link were followed. The load
    // helper does not fit here, because it takes the fixture's own directory as the root.
    QDir().mkpath(outer.root() + QStringLiteral("coll"));

    auto tree = std::make_unique<CollectionTree>();
    const QString root = outer.root() + QStringLiteral("coll/");
    QString rewritten = line;
    // Only the absolute row contains this placeholder, and the other lines pass unchanged. The
    // real path of aussen is known only at run time, so it is put in here, with backslashes like
    // any link line.
    rewritten.replace(QStringLiteral("\\tmp\\aussen"), QDir::toNativeSeparators(outer.root() + "aussen").replace(u'/', u'\\'));
    QDir().mkpath(root + QStringLiteral("T/_001"));
    QFile diz(root + QStringLiteral("T/_001/Aufgabe.diz"));
    QVERIFY(diz.open(QIODevice::WriteOnly));
    diz.write("Verweis nach draussen\r\n");
    // Closing writes out the buffered text. If the file were still open, the loader could find it
    // empty and use the folder name as the label.
    diz.close();
    QFile dir(root + QStringLiteral("T/_001/Aufgabe.dir"));
    QVERIFY(dir.open(QIODevice::WriteOnly));
    dir.write(rewritten.toUtf8() + "\r\n");
    dir.close();

    tree->setRootDir(root);
    LoadCollection(*tree);
    const TreeNode *link = tree->first()->firstChild();
    QCOMPARE(link->label, QStringLiteral("Verweis nach draussen"));
    // The refused link stays in the tree under its own label. What it must not have is a child or
    // a path from the target.
    QVERIFY(!link->hasChildren());
    QVERIFY2(!link->path().contains(QStringLiteral("aussen")), qPrintable(link->path()));
}

void TestCollection::symlinkLoop()
{
    Fixture fx;
    fx.task(QStringLiteral("A/_001"), QStringLiteral("Eins"));
    fx.file(QStringLiteral("A/_001/Aufgabe.tex"));
    // The symlink points to the topic it lies in. Followed without a check, it would open
    // A/Schleife, then A/Schleife/Schleife, and so on.
    QVERIFY(QFile::link(fx.root() + QStringLiteral("A"), fx.root() + QStringLiteral("A/Schleife")));
    // A link task pointing at its own ancestor.
    fx.link(QStringLiteral("A/_002"), QStringLiteral("Zurueck"), QStringLiteral("A"));
    const auto tree = load(fx);
    // Bounded: the loop is entered once at most, never again on the same branch.
    QVERIFY(tree->count() < 20);
    const TreeNode *a = tree->first();
    QVERIFY(childLabelled(a, QStringLiteral("Eins")));
    const TreeNode *back = childLabelled(a, QStringLiteral("Zurueck"));
    QVERIFY(back);
    // The target A contains this very link, so listing A below it would bring in Zurueck again.
    // The link therefore has to stay without children.
    QVERIFY(!back->hasChildren());
}

namespace {

// Builds one hostile collection per row below fx; outside is a small tree beside the root.
void buildHostile(const QString &kind, const Fixture &fx, const QString &outside)
{
    const QString r = fx.root();
    // A failing check leaves only this lambda, and the build goes on with the next entry. The
    // caller finds out through currentTestFailed.
    auto symlink = [](const QString &target, const QString &at) {
        QVERIFY2(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0,
                 qPrintable(at));
    };
    if (kind == QLatin1String("dir symlink out of root")) {
        fx.task(QStringLiteral("T/_001"), QStringLiteral("Drinnen"));
        symlink(outside, r + QStringLiteral("T/privat"));
        // The target is a complete task folder with a description, but it lies outside. Unlike
        // privat, which remains as an empty topic, T/_002 must not appear at all.
        symlink(outside + QStringLiteral("/_777"), r + QStringLiteral("T/_002"));
    } else if (kind == QLatin1String("dir symlink to /")) {
        fx.task(QStringLiteral("T/_001"), QStringLiteral("Drinnen"));
        symlink(QStringLiteral("/"), r + QStringLiteral("T/alles"));
        symlink(QStringLiteral("/"), r + QStringLiteral("alles"));
    } else if (kind == QLatin1String("file symlinks out of root")) {
        fx.dir(QStringLiteral("T/_001"));
        symlink(outside + QStringLiteral("/geheim.txt"), r + QStringLiteral("T/_001/Aufgabe.diz"));
        // Geheim.tex must not be listed, as its target is outside. The folder is still a task,
        // because a description entry exists even though its text is not used.
        symlink(outside + QStringLiteral("/geheim.txt"), r + QStringLiteral("T/_001/Geheim.tex"));
        fx.task(QStringLiteral("T/_002"), QStringLiteral("Zwei"));
        symlink(outside + QStringLiteral("/ziel.txt"), r + QStringLiteral("T/_002/Aufgabe.dir"));
        // A symlink inside the root is fine.
        fx.file(QStringLiteral("T/_003/Aufgabe.tex"), "x");
        fx.file(QStringLiteral("T/label.txt"), "Drei\r\n");
        symlink(r + QStringLiteral("T/label.txt"), r + QStringLiteral("T/_003/Aufgabe.diz"));
    } else if (kind == QLatin1String("link tasks fan out")) {
        // Every level links twice to the next: each level would double the tree.
        for (int i = 0; i < 18; ++i) {
            // L00 links twice to L01, and so on up to L18. With every link followed, L00 alone
            // would have 2 to the power of 18, or 262144, ways down to the last task, although the
            // disk holds just 19 topics, 36 links and one task.
            for (const char *t : {"_001", "_002"})
                fx.link(QStringLiteral("L%1/%2").arg(i, 2, 10, QLatin1Char('0')).arg(QLatin1String(t)),
                        QStringLiteral("Weiter"), QStringLiteral("L%1").arg(i + 1, 2, 10, QLatin1Char('0')));
        }
        fx.task(QStringLiteral("L18/_001"), QStringLiteral("Ende"));
    } else if (kind == QLatin1String("symlinks fan out")) {
        for (int i = 0; i < 18; ++i) {
            const QString dir = fx.dir(QStringLiteral("D%1").arg(i, 2, 10, QLatin1Char('0')));
            // The directory next is made one round later, or by the task after the loop in the
            // case of D18. A symlink may be created before its target exists, so this order works.
            const QString next = r + QStringLiteral("D%1").arg(i + 1, 2, 10, QLatin1Char('0'));
            symlink(next, dir + QStringLiteral("/a"));
            symlink(next, dir + QStringLiteral("/b"));
        }
        fx.task(QStringLiteral("D18/_001"), QStringLiteral("Ende"));
    } else if (kind == QLatin1String("chain of 15000 link tasks")) {
        // The last link, in K14999, points to K15000, which is not created, so the chain ends at a
        // missing target.
        for (int i = 0; i < 15000; ++i)
            fx.link(QStringLiteral("K%1/_001").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("Glied"),
                    QStringLiteral("K%1").arg(i + 1, 5, 10, QLatin1Char('0')));
    } else if (kind == QLatin1String("FIFOs and devices")) {
        fx.dir(QStringLiteral("T/_001"));
        // Opening a FIFO for reading blocks until something opens it for writing, and nothing here
        // does. A loader that opens it without looking at the file type first would stall the test
        // instead of failing a check.
        QCOMPARE(::mkfifo(QFile::encodeName(r + QStringLiteral("T/_001/Aufgabe.diz")).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(r + QStringLiteral("T/_001/Aufgabe.tex")).constData(), 0600), 0);
        // Reading /dev/zero never comes to an end. As it is not a regular file, it must not be
        // listed as a source, and the same goes for the FIFO named Aufgabe.tex.
        symlink(QStringLiteral("/dev/zero"), r + QStringLiteral("T/_001/Loesung.tex"));
        fx.task(QStringLiteral("T/_002"), QStringLiteral("Zwei"));
        // A FIFO in place of Aufgabe.dir does not make the task a link: Zwei still lists
        // Loesung.tex from its own folder.
        QCOMPARE(::mkfifo(QFile::encodeName(r + QStringLiteral("T/_002/Aufgabe.dir")).constData(), 0600), 0);
        fx.file(QStringLiteral("T/_002/Loesung.tex"), "x");
    } else if (kind == QLatin1String("names not UTF-8")) {
        fx.task(QStringLiteral("T/_001"), QStringLiteral("Gut"));
        // The literal is split because b is a hex digit and would otherwise become part of the
        // escape. The byte 0xdc followed by b is not valid UTF-8, so the name is passed to the
        // system call as bytes and not by way of a QString.
        QCOMPARE(::mkdir(QFile::encodeName(r).append("\xdc" "bungen").constData(), 0700), 0);
        QCOMPARE(::mkdir(QFile::encodeName(r).append("\xdc" "bungen/Unter").constData(), 0700), 0);
        const QByteArray bad = QFile::encodeName(r + QStringLiteral("T/_001/")) + "\xe4nderung.tex";
        const int fd = ::open(bad.constData(), O_CREAT | O_WRONLY, 0600);
        QVERIFY(fd >= 0);
        ::close(fd);
        // A readable file beside the unreadable name must still be listed: one bad entry does not
        // cost the rest of the folder.
        fx.file(QStringLiteral("T/_001/Loesung.tex"), "x");
    } else if (kind == QLatin1String("odd but valid names")) {
        fx.task(QStringLiteral("T \"quer\"/_001"), QStringLiteral("Zeile"));
        fx.file(QStringLiteral("T \"quer\"/_001/A\nB.tex"), "x");
        fx.file(QStringLiteral("T \"quer\"/_001/$(rm).tex"), "x");
        // U+FEFF at the start is part of the name, not a byte-order mark.
        fx.file(QStringLiteral("T \"quer\"/_001/\uFEFFAnhang.tex"), "x");
    } else {
        // A row whose tag has no branch above fails here, where it would otherwise test an empty
        // collection.
        QFAIL(qPrintable(kind));
    }
}

} // namespace

void TestCollection::hostileCollections_data()
{
    QTest::addColumn<QString>("expected"); // shape; empty: not compared
    // Upper limit for the node count, checked in every row. Rows without a shape rely on it to
    // show that links were not expanded again and again.
    QTest::addColumn<int>("maxNodes");
    // Compared in every row, so an empty list means that no name may be reported. Names are
    // relative to the root, with undecodable bytes written as hex escapes.
    QTest::addColumn<QStringList>("skipped");
    // Out of the root: the topic is shown, nothing below it is listed.
    QTest::newRow("dir symlink out of root") << "T(1)[Drinnen(2) privat(1)]" << 3 << QStringList();
    QTest::newRow("dir symlink to /") << "alles(1) T(1)[alles(1) Drinnen(2)]" << 4 << QStringList();
    // The description out of the root is not read: the directory name stands in.
    QTest::newRow("file symlinks out of root")
        << "T(1)[_001(2) Drei(2)[Aufgabe.tex(3)] Zwei(2)]" << 5 << QStringList();
    QTest::newRow("link tasks fan out") << QString() << 200 << QStringList();
    QTest::newRow("symlinks fan out") << QString() << 200 << QStringList();
    // 15000 topics and 15000 links make 30000 nodes. The limit of 45000 leaves room for one more
    // node per link, but not for the rest of the chain below each of them.
    QTest::newRow("chain of 15000 link tasks") << QString() << 3 * 15000 << QStringList();
    QTest::newRow("FIFOs and devices") << "T(1)[_001(2) Zwei(2)[Loesung.tex(4)]]" << 4 << QStringList();
    // The list is given in sorted order, where T comes before the backslash. Only the unreadable
    // folder itself is named, not the folder Unter inside it.
    QTest::newRow("names not UTF-8") << "T(1)[Gut(2)[Loesung.tex(4)]]" << 3
                                     << QStringList{"T/_001/\\xe4nderung.tex", "\\xdcbungen"};
    // The leading U+FEFF counts as the first character of the name, so this source gets 4 where a
    // plain Anhang.tex gets 3.
    QTest::newRow("odd but valid names")
        << "T \"quer\"(1)[Zeile(2)[$(rm).tex(4) A\nB.tex(3) \uFEFFAnhang.tex(4)]]" << 5 << QStringList();
}

void TestCollection::hostileCollections()
{
    QFETCH(QString, expected);
    QFETCH(int, maxNodes);
    QFETCH(QStringList, skipped);

    QTemporaryDir outsideDir;
    const QString outside = outsideDir.path() + QStringLiteral("/aussen");
    QDir().mkpath(outside + QStringLiteral("/_777"));
    // Each of these files holds the same word, so a description read from outside the root would
    // be recognised in a label by the check at the end.
    for (const char *f : {"geheim.txt", "_777/Aufgabe.diz", "_777/Aufgabe.tex"}) {
        QFile file(outside + u'/' + QLatin1String(f));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("GEHEIM\n");
    }
    QFile target(outside + QStringLiteral("/ziel.txt"));
    QVERIFY(target.open(QIODevice::WriteOnly));
    // This file holds a link line. One row uses it through a symlink as the Aufgabe.dir of T/_002,
    // and the expected shape there has Zwei with nothing below it.
    target.write("..\\T\\_003\r\n");
    target.close();

    Fixture fx;
    // The tag of the row selects the branch in buildHostile, so the two strings have to match
    // exactly. A renamed row needs the same change there.
    buildHostile(QString::fromLatin1(QTest::currentDataTag()), fx, outside);
    // A failed check in buildHostile returns only from that function. Without this test the load
    // would run on a half-built collection.
    if (QTest::currentTestFailed())
        return;

    CollectionTree tree;
    tree.setRootDir(fx.root());
    const LoadReport report = LoadCollection(tree);
    if (!expected.isEmpty())
        QCOMPARE(TreeShape(tree.topLevel()), expected);
    QVERIFY2(tree.count() <= maxNodes, qPrintable(QString::number(tree.count())));
    // Sorted so that the result does not depend on the order in which the loader came across the
    // names.
    QStringList got = report.skippedNames;
    got.sort();
    // This comes before the names are compared, because a failing QCOMPARE returns at once and
    // would skip the removal. The inner folder goes first, since rmdir takes only an empty
    // directory.
    if (!skipped.isEmpty()) {
        // QTemporaryDir cannot remove names it cannot decode.
        const QByteArray r = QFile::encodeName(fx.root());
        ::unlink((QFile::encodeName(fx.root() + QStringLiteral("T/_001/")) + "\xe4nderung.tex").constData());
        ::rmdir((r + "\xdc" "bungen/Unter").constData());
        ::rmdir((r + "\xdc" "bungen").constData());
    }
    QCOMPARE(got, skipped);
    // The temporary directory may itself be reached through a symlink, so the root is resolved in
    // the same way as the node paths it is compared with.
    const QString canonicalRoot = QFileInfo(fx.root()).canonicalFilePath();
    tree.forEach([&](TreeNode *n) {
        // This is the path as the tree spells it, with symlinks unresolved, so it has to start
        // with the root even for a node that leads elsewhere. A failure leaves the lambda for this
        // node only, and the walk goes on.
        QVERIFY2(n->path().startsWith(fx.root()), qPrintable(n->path()));
        QVERIFY2(!n->label.contains(QStringLiteral("GEHEIM")), qPrintable(n->path()));
        // Whatever leads out of the root has nothing below it.
        const QString canonical = QFileInfo(n->path()).canonicalFilePath();
        // The canonical path is empty when nothing exists there, as with a link to a missing
        // folder, and such nodes are passed over. A node that resolves to a place outside may only
        // be a topic without children.
        if (!canonical.isEmpty() && !canonical.startsWith(canonicalRoot))
            QVERIFY2(!n->hasChildren() && n->kind() == NodeKind::Topic, qPrintable(n->path()));
    });
}

void TestCollection::sameTreeAsReference_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("sample collection") << "sample";
    QTest::newRow("links, loops and odd entries") << "odd";
    QTest::newRow("generated, 2000 tasks") << "generated";
}

// The fast loader against the plain one, node by node in pre-order.
void TestCollection::sameTreeAsReference()
{
    QFETCH(QString, kind);
    Fixture fx;
    Fixture outside;
    QString root = fx.root();
    if (kind == QLatin1String("sample")) {
        // ZETTORA_EXAMPLES has to be a macro that expands to a string literal, as it is joined
        // with the slash at compile time. The root ends in a slash here as in the other two cases.
        root = QStringLiteral(ZETTORA_EXAMPLES "/");
    } else if (kind == QLatin1String("generated")) {
        QString error;
        QVERIFY2(GenerateCollection(fx.root() + QStringLiteral("g"), 2000, &error), qPrintable(error));
        root = fx.root() + QStringLiteral("g/");
    } else {
        const QString r = fx.root();
        fx.task(QStringLiteral("A/_001"), QStringLiteral("Eins"));
        fx.file(QStringLiteral("A/_001/Aufgabe.tex"));
        fx.file(QStringLiteral("A/_001/Loesung.tex"));
        fx.task(QStringLiteral("A/_002"), QStringLiteral("Eins")); // equal labels keep their order
        fx.file(QStringLiteral("A/_002/Anhang.tex"));
        fx.dir(QStringLiteral("A/Unter/Tiefer/_x")); // "_" without description
        fx.file(QStringLiteral("A/Unter/Tiefer/notiz.tex"));
        fx.task(QStringLiteral("A/Unter/_001"), QStringLiteral("Unten"));
        fx.file(QStringLiteral("A/Unter/_001/Unterordner/Bild.tex"));
        // Symlink loops: to the own topic and to the root.
        QVERIFY(QFile::link(r + QStringLiteral("A"), r + QStringLiteral("A/Schleife")));
        // This loop runs through the root, so following it freely would show the whole collection
        // again below Wurzel.
        QVERIFY(QFile::link(r, r + QStringLiteral("A/Unter/Wurzel")));
        // A symlinked topic, a symlinked task, a broken symlink, a link out of the root.
        QVERIFY(QFile::link(r + QStringLiteral("A/Unter"), r + QStringLiteral("B")));
        // A/_003 and A/_001 are the same folder on disk, so both loaders have to agree on how a
        // task reached by two paths is shown.
        QVERIFY(QFile::link(r + QStringLiteral("A/_001"), r + QStringLiteral("A/_003")));
        QVERIFY(QFile::link(r + QStringLiteral("gibtsnicht"), r + QStringLiteral("A/_001/Kaputt.tex")));
        QVERIFY(QFile::link(r + QStringLiteral("gibtsnicht"), r + QStringLiteral("A/Kaputt")));
        outside.task(QStringLiteral("_001"), QStringLiteral("Fremd"));
        QVERIFY(QFile::link(outside.root(), r + QStringLiteral("A/Fremd")));
        fx.link(QStringLiteral("L/_001"), QStringLiteral("Verweis"), QStringLiteral("A\\_001"));
        fx.link(QStringLiteral("L/_002"), QStringLiteral("Auf Thema"), QStringLiteral("A"));
        fx.link(QStringLiteral("L/_003"), QStringLiteral("Fehlt"), QStringLiteral("A\\_999"));
        fx.link(QStringLiteral("L/_004"), QStringLiteral("Hinaus"), QStringLiteral("..\\..\\etc"));
        fx.link(QStringLiteral("L/_005"), QStringLiteral("Zurueck"), QStringLiteral("L"));
        fx.link(QStringLiteral("L/_006"), QStringLiteral("Kette"), QStringLiteral("L\\_001"));
        fx.link(QStringLiteral("L/_007"), QStringLiteral("Mit Trenner"), QStringLiteral("A\\_001\\"));
        // Dot entries and entries that are not regular files.
        fx.task(QStringLiteral(".git/_001"), QStringLiteral("Versteckt"));
        fx.file(QStringLiteral("A/_001/.Aufgabe.tex.swp"));
        QCOMPARE(::mkfifo(QFile::encodeName(r + QStringLiteral("A/_001/Rohr.tex")).constData(), 0600), 0);
        QCOMPARE(::mkfifo(QFile::encodeName(r + QStringLiteral("A/_002/Aufgabe.dir")).constData(), 0600), 0);
        fx.dir(QStringLiteral("A/_004"));
        QCOMPARE(::mkfifo(QFile::encodeName(r + QStringLiteral("A/_004/Aufgabe.diz")).constData(), 0600), 0);
        fx.file(QStringLiteral("A/_004/Loesung.tex"));
    }

    CollectionTree fast;
    fast.setRootDir(root);
    const LoadReport fastReport = LoadCollection(fast);
    CollectionTree plain;
    plain.setRootDir(root);
    const LoadReport plainReport = LoadCollectionReference(plain);

    // Two empty trees would match as well, so this makes sure that there is something to compare.
    QVERIFY(fast.count() > 5);
    // Needed before the walk, which stops as soon as either tree ends and would not notice extra
    // nodes at the end of the other.
    QCOMPARE(fast.count(), plain.count());
    for (TreeNode *a = fast.first(), *b = plain.first(); a && b; a = a->next(), b = b->next()) {
        const QString where = b->path();
        QCOMPARE(a->label, b->label);
        QCOMPARE(a->path(), b->path());
        QVERIFY2(a->kind() == b->kind(), qPrintable(where));
        // Pre-order alone does not fix the shape, as a following node could be a child or a
        // sibling. Level and number of children settle that.
        QVERIFY2(a->level() == b->level(), qPrintable(where));
        QVERIFY2(a->children().size() == b->children().size(), qPrintable(where));
    }
    // Compared without sorting, so both loaders must also report the names in the same order.
    QCOMPARE(fastReport.skippedNames, plainReport.skippedNames);
}

void TestCollection::loadJobHandsOverTheTree()
{
    Fixture fx;
    fx.task(QStringLiteral("A/_001"), QStringLiteral("Eins"));
    fx.file(QStringLiteral("A/_001/Aufgabe.tex"));
    // The undecodable folder gives the job something to report, so the test can see that the
    // report arrives along with the tree.
    QCOMPARE(::mkdir(QFile::encodeName(fx.root()).append("\xdc" "bungen").constData(), 0700), 0);
    TreeLoadJob job(fx.root());
    // Connected before start, so that the signal cannot come before the spy is listening.
    QSignalSpy finished(&job, &TreeLoadJob::finished);
    job.start();
    // Runs the event loop until the signal arrives, and gives up after five seconds by default.
    QVERIFY(finished.wait());
    ::rmdir(QFile::encodeName(fx.root()).append("\xdc" "bungen").constData());
    // The caller owns the tree from here on. The report stays with the job and must still be
    // readable after the tree has been taken.
    const std::unique_ptr<CollectionTree> tree = job.takeTree();
    QCOMPARE(tree->rootDir(), fx.root());
    QCOMPARE(TreeShape(tree->topLevel()), QStringLiteral("A(1)[Eins(2)[Aufgabe.tex(3)]]"));
    QCOMPARE(job.report().skippedNames, QStringList{QStringLiteral("\\xdcbungen")});
    QCOMPARE(finished.count(), 1);
}

void TestCollection::loadJobGivenUpSaysNothing()
{
    Fixture fx;
    QString error;
    QVERIFY2(GenerateCollection(fx.root() + QStringLiteral("g"), 500, &error), qPrintable(error));
    auto job = std::make_unique<TreeLoadJob>(fx.root() + QStringLiteral("g/"));
    QSignalSpy finished(job.get(), &TreeLoadJob::finished);
    job->start();
    job.reset(); // gives up and waits for the worker
    // Lets events still queued for this thread run before the count, so that a late signal would
    // be seen.
    QCoreApplication::processEvents();
    QCOMPARE(finished.count(), 0);

    // A load given up while walking says so and leaves the tree unsorted and partial.
    std::atomic<bool> cancel{true};
    CollectionTree tree;
    tree.setRootDir(fx.root() + QStringLiteral("g/"));
    QVERIFY(LoadCollection(tree, &cancel).canceled);
}

void TestCollection::nodePaths()
{
    Fixture fx;
    fx.task(QStringLiteral("Analysis/_001"), QStringLiteral("Folgen"));
    fx.file(QStringLiteral("Analysis/_001/Aufgabe.tex"));
    fx.link(QStringLiteral("Analysis/_002"), QStringLiteral("Link"), QStringLiteral("Analysis\\_001"));
    const auto tree = load(fx);
    const TreeNode *topic = tree->first();
    const TreeNode *task = childLabelled(topic, QStringLiteral("Folgen"));
    const TreeNode *source = task->firstChild();
    // NodePath adds the trailing delimiter for folders, and NodeRelPath keeps it while leaving out
    // the root.
    QCOMPARE(NodePath(task), fx.root() + QStringLiteral("Analysis/_001/"));
    QCOMPARE(NodeRelPath(*tree, task), QStringLiteral("Analysis/_001/"));
    QCOMPARE(NodeRelPath(*tree, topic), QStringLiteral("Analysis/"));
    // A null node gives an empty string. QString treats null and empty as equal, so the check does
    // not tell the two apart.
    QCOMPARE(NodePath(nullptr), QString());
    QCOMPARE(NodeRelPath(*tree, nullptr), QString());
    QVERIFY(IsTaskNode(task));
    QVERIFY(IsTaskNode(childLabelled(topic, QStringLiteral("Link"))));
    QVERIFY(!IsTaskNode(topic));
    QVERIFY(!IsTaskNode(source));
    QVERIFY(!IsTaskNode(nullptr));
}

void TestCollection::nodeKinds_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("path");      // below the root
    // Left empty, it means that the node must not have a child of that name.
    QTest::addColumn<QString>("childPath"); // of its child "Aufgabe.tex", if any
    const int topic = int(NodeKind::Topic), task = int(NodeKind::Task);
    const int link = int(NodeKind::LinkTask), source = int(NodeKind::Source);
    QTest::newRow("topic") << "Analysis" << topic << "Analysis" << "";
    QTest::newRow("topic named like a source") << "Kapitel.tex" << topic << "Kapitel.tex" << "";
    QTest::newRow("task") << "Folgen" << task << "Analysis/_001" << "Analysis/_001/Aufgabe.tex";
    QTest::newRow("task described like a source") << "Aufgabe.tex umschreiben" << task << "Analysis/_002" << "";
    QTest::newRow("source named like a task") << "_x.tex" << source << "Analysis/_001/_x.tex" << "";
    QTest::newRow("top-level task") << "Oben" << task << "_001" << ""; // no sources up there
    QTest::newRow("link: the target's path") << "Verweis" << link << "Analysis/_001"
                                             << "Analysis/_001/Aufgabe.tex";
    // The delimiter from the link line stays in the node's path. The child's path must still have
    // a single one between folder and file name.
    QTest::newRow("link with a trailing delimiter") << "Mit Trenner" << link << "Analysis/_001/"
                                                    << "Analysis/_001/Aufgabe.tex";
    // The kind follows the target: a link to a folder that is no task loads as a topic with that
    // folder's path, and IsTaskNode says no.
    QTest::newRow("link to a topic") << "Auf Thema" << topic << "Analysis" << "";
    QTest::newRow("link to nothing") << "Fehlt" << link << "Analysis/_999" << "";
    // Unlike a missing target inside the root, a refused one does not show in the path. The node
    // remains a link task and keeps its own folder L/_004.
    QTest::newRow("link out of the root") << "Hinaus" << link << "L/_004" << "";
}

// Each node knows what it is from the load on; paths built from the parent's read as
// the loader found them.
void TestCollection::nodeKinds()
{
    QFETCH(QString, label);
    QFETCH(int, kind);
    QFETCH(QString, path);
    QFETCH(QString, childPath);
    Fixture fx;
    fx.task(QStringLiteral("Analysis/_001"), QStringLiteral("Folgen"));
    fx.file(QStringLiteral("Analysis/_001/Aufgabe.tex"));
    fx.file(QStringLiteral("Analysis/_001/_x.tex"));
    fx.task(QStringLiteral("Analysis/_002"), QStringLiteral("Aufgabe.tex umschreiben"));
    fx.dir(QStringLiteral("Kapitel.tex"));
    fx.task(QStringLiteral("_001"), QStringLiteral("Oben"));
    fx.file(QStringLiteral("_001/Aufgabe.tex"));
    fx.link(QStringLiteral("L/_001"), QStringLiteral("Verweis"), QStringLiteral("Analysis\\_001"));
    fx.link(QStringLiteral("L/_002"), QStringLiteral("Mit Trenner"), QStringLiteral("Analysis\\_001\\"));
    fx.link(QStringLiteral("L/_003"), QStringLiteral("Auf Thema"), QStringLiteral("Analysis"));
    fx.link(QStringLiteral("L/_005"), QStringLiteral("Fehlt"), QStringLiteral("Analysis\\_999"));
    fx.link(QStringLiteral("L/_004"), QStringLiteral("Hinaus"), QStringLiteral("..\\aussen"));
    const auto tree = load(fx);
    const TreeNode *node = nullptr;
    // Takes the first match in pre-order. The label _x.tex occurs three times, below Folgen and
    // below the two links to it, but Analysis sorts before L, so the real source is met first.
    for (TreeNode *n = tree->first(); n && !node; n = n->next()) {
        if (n->label == label)
            node = n;
    }
    QVERIFY(node);
    QCOMPARE(int(node->kind()), kind);
    QCOMPARE(IsTaskNode(node), kind == int(NodeKind::Task) || kind == int(NodeKind::LinkTask));
    QCOMPARE(node->path(), fx.root() + path);
    QCOMPARE(NodePath(node), IncludeBackslash(fx.root() + path));
    const TreeNode *child = childLabelled(node, QStringLiteral("Aufgabe.tex"));
    // Covers both cases at once: a child that should not be there gives a path against an empty
    // string, and a missing one the reverse.
    QCOMPARE(child ? child->path() : QString(), childPath.isEmpty() ? QString() : fx.root() + childPath);
}

void TestCollection::preorderWalk()
{
    Fixture fx;
    fx.task(QStringLiteral("A/_001"), QStringLiteral("a1"));
    fx.file(QStringLiteral("A/_001/Aufgabe.tex"));
    fx.task(QStringLiteral("A/_002"), QStringLiteral("a2"));
    fx.task(QStringLiteral("B/C/_001"), QStringLiteral("c1"));
    fx.dir(QStringLiteral("D"));
    const auto tree = load(fx);
    QStringList walk;
    for (TreeNode *n = tree->first(); n; n = n->next())
        walk << n->label + u'/' + QString::number(n->level());
    // The number after the slash is the level, counted from 0 for the top. After Aufgabe.tex at
    // level 2 the walk climbs back to a2 at level 1, and from c1 it climbs two levels to D.
    QCOMPARE(walk, QStringList({"A/0", "a1/1", "Aufgabe.tex/2", "a2/1", "B/0", "C/1", "c1/2", "D/0"}));
    for (int i = 0; i < walk.size(); ++i) {
        // nodeAt and absoluteIndex have to be the inverse of each other, counting in the order of
        // the walk.
        TreeNode *n = tree->nodeAt(i);
        QVERIFY(n);
        QCOMPARE(tree->absoluteIndex(n), i);
    }
    // The eight nodes have the indexes 0 to 7, so 8 and -1 are the nearest values outside and must
    // both give null.
    QCOMPARE(tree->nodeAt(walk.size()), nullptr);
    QCOMPARE(tree->nodeAt(-1), nullptr);
}

void TestCollection::publishingWalkFromChildlessFirstNode()
{
    Fixture fx;
    fx.dir(QStringLiteral("A"));
    fx.task(QStringLiteral("B/_001"), QStringLiteral("b1"));
    const auto tree = load(fx);
    // The publishing walk starts at the first node's first child: nothing here.
    QCOMPARE(tree->first()->firstChild(), nullptr);
}

void TestCollection::emptyRoot()
{
    Fixture fx;
    const auto tree = load(fx);
    QVERIFY(tree->isEmpty());
    QCOMPARE(tree->first(), nullptr);

    // A root that does not exist gives the same result as an empty one: a tree without nodes.
    CollectionTree missing;
    missing.setRootDir(fx.root() + QStringLiteral("gibtsnicht/"));
    LoadCollection(missing);
    QVERIFY(missing.isEmpty());
}

void TestCollection::cloneCopiesEverything()
{
    Fixture fx;
    fx.task(QStringLiteral("A/_001"), QStringLiteral("a1"));
    fx.file(QStringLiteral("A/_001/Loesung.tex"));
    fx.dir(QStringLiteral("B"));
    const auto tree = load(fx);
    const auto copy = tree->clone();
    QCOMPARE(TreeShape(copy->topLevel()), TreeShape(tree->topLevel()));
    QCOMPARE(copy->rootDir(), tree->rootDir());
    QCOMPARE(copy->count(), tree->count());
    // The shape shows labels and structure but no paths, so path and kind are compared for each
    // pair of nodes. The counts were found equal before, so the walk leaves none out.
    for (TreeNode *a = copy->first(), *b = tree->first(); a && b; a = a->next(), b = b->next()) {
        QCOMPARE(a->path(), b->path());
        QCOMPARE(a->kind(), b->kind());
    }
}

// Creates a QCoreApplication without any GUI, which the job tests need for their event loop. The
// moc output is included below because the class with Q_OBJECT is defined in a source file and not
// in a header.
QTEST_GUILESS_MAIN(TestCollection)
#include "tst_collection.moc"
