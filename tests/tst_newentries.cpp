/*
 * Exercises how topics, tasks and links are added to a collection, and how the link chooser's tree
 * copy maps back to the main tree. A test typically fills a directory, loads it into a
 * CollectionTree and picks a node by its path. It then runs an EntryCreator call and checks the
 * result from several sides: the returned Outcome, the tree, the bytes on disk and the dialogs
 * recorded. Tests share no collection, so they can run in any order. Nodes belong to their tree
 * and die with a reload, so files are put on disk first, then loaded, and only then are nodes
 * looked up.
 */
#include "collection/collectiontree.h"
#include "collection/entrycreator.h"
#include "collection/entryrules.h"
#include "collection/linktargetcopy.h"
#include "collection/treeloader.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "support/treetools.h"
#include "util/texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <sys/stat.h>

using Kind = FakeDialogs::Kind;

namespace {

// A file that cannot be opened yields a marker instead of empty bytes, so a failed comparison
// tells a missing file from an empty one. Two missing files compare equal, so a test that compares
// two reads needs a listing as well.
QByteArray readBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry below a directory, relative to it, sorted: what is on disk.
QStringList listing(const QString &dir)
{
    QStringList out;
    // Hidden and System matter for the "nothing was created" checks: without them a dot file, a
    // FIFO or a dangling symlink would go unnoticed. Symlinked directories are listed but not
    // entered, because FollowSymlinks is not set.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(QDir(dir).relativeFilePath(it.next()));
    // The iterator promises no order, so expected lists are written in plain character order, for
    // example Aufgabe.dir before Aufgabe.diz.
    out.sort();
    return out;
}

// A link node carries its target's path, so two nodes can match; the first one in forEach order
// wins. The link's own folder is no node's path: looking up Analysis/_004 gives null. Tests that
// need the link itself search by label.
TreeNode *nodeWithPath(const CollectionTree &tree, const QString &path)
{
    TreeNode *found = nullptr;
    tree.forEach([&](TreeNode *n) {
        if (!found && n->path() == path)
            found = n;
    });
    return found;
}

// A small collection with the root's four templates:
//   Analysis/Folgen/_001 "Folgen"   Aufgabe.tex, Loesung.tex
//   Analysis/_001        "Reihen"
//   Analysis/_003        "Grenzwerte"
//   Analysis/_004        link "Verweis" to Analysis/Folgen/_001
//   Algebra/             empty topic
struct Collection {
    // Declared first so that it outlives the tree: members are destroyed in reverse order.
    Fixture fx;
    FakeDialogs dialogs;
    CollectionTree tree;
    // Ends in a slash, so a relative path is simply appended to it.
    QString root;
    // Loading comes last because the tree knows just what is on disk at that moment. A test that
    // adds files later must load again if it needs nodes for them, and any node pointer it already
    // holds is then dead.
    Collection()
    {
        root = fx.root();
        fx.file(QStringLiteral("Aufgabe.tex"), "\\item Aufgabe\r\n");
        fx.file(QStringLiteral("Aufgabe.pdf"), "%PDF-1.4 A\n");
        // \xf6 is ö in Windows-1252 and not valid UTF-8 here, so a template copy that went through
        // a text conversion would change the bytes and be noticed.
        fx.file(QStringLiteral("Loesung.tex"), "\\item L\xf6sung\r\n");
        fx.file(QStringLiteral("Loesung.pdf"), "%PDF-1.4 L\n");
        fx.task(QStringLiteral("Analysis/Folgen/_001"), QStringLiteral("Folgen"));
        fx.file(QStringLiteral("Analysis/Folgen/_001/Aufgabe.tex"), "F\r\n");
        fx.file(QStringLiteral("Analysis/Folgen/_001/Loesung.tex"), "L\r\n");
        fx.task(QStringLiteral("Analysis/_001"), QStringLiteral("Reihen"));
        fx.task(QStringLiteral("Analysis/_003"), QStringLiteral("Grenzwerte"));
        // The target is given with backslashes and relative to the root, the same form that
        // linkFileBytes expects in a newly written Aufgabe.dir.
        fx.link(QStringLiteral("Analysis/_004"), QStringLiteral("Verweis"),
                QStringLiteral("Analysis\\Folgen\\_001"));
        fx.dir(QStringLiteral("Algebra"));
        tree.setRootDir(root);
        LoadCollection(tree);
    }
    // An empty path stands for "nothing selected" and gives null. An unknown path gives null too,
    // so tests check the node where a typing error could pass for an empty selection. The pointer
    // holds until the next LoadCollection on this tree.
    TreeNode *node(const QString &rel) const
    {
        return rel.isEmpty() ? nullptr : nodeWithPath(tree, root + rel);
    }
};

} // namespace

// Qt Test calls the private slots itself. A slot with a partner ending in _data runs once per row
// of that table, and its QFETCH names and types must match the columns there.
class TestNewEntries : public QObject
{
    Q_OBJECT
private slots:
    // Rules
    void taskDirName_data();
    void taskDirName();
    void nextTaskDir_data();
    void nextTaskDir();
    void entryNames_data();
    void entryNames();
    void descriptionLine();

    // Topics
    void topics_data();
    void topics();
    void invalidNameCreatesNothingAnywhere_data();
    void invalidNameCreatesNothingAnywhere();
    void nothingOutsideTheRoot();

    // Tasks
    void newTask();
    void taskLabelIsOneStoredLine();
    void taskTakesFirstGap();
    void templatesSkippedWhenMissingOrNotPlainFiles();
    void taskDirectoryCannotBeMade();
    void tasksAndLinksBesideASelectedTask_data();
    void tasksAndLinksBesideASelectedTask();

    // Links
    void linkFileBytes();
    void linkWithEmptyTextTakesTargetLabel();
    void linkToLinkRefersToFinalTarget();
    void linkLineOutsideCodePageStaysExact();
    void noTaskChosen_data();
    void noTaskChosen();
    void failedWriteReportsReason();

    // The link chooser's copy
    void copyOpensTopicsAndClosesTasks();
    void copyResolvesToMainTreeNode();
    void copyOutOfDateAfterMainTreeChanges();
    void renewedCopyKeepsUserState();
};

// Three digits are a minimum width, not a limit: 1 is padded to _001, while 1000 keeps its four
// digits.
void TestNewEntries::taskDirName_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("name");
    QTest::newRow("1") << 1 << "_001";
    QTest::newRow("42") << 42 << "_042";
    QTest::newRow("999") << 999 << "_999";
    QTest::newRow("1000") << 1000 << "_1000";
}

void TestNewEntries::taskDirName()
{
    QFETCH(int, n);
    QFETCH(QString, name);
    QCOMPARE(TaskDirName(n), name);
}

// The expected result is the lowest free number counted from 1, not the highest one plus one: with
// _001 and _003 present it is _002.
void TestNewEntries::nextTaskDir_data()
{
    QTest::addColumn<QStringList>("dirs");
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("next");
    QTest::newRow("empty") << QStringList() << QStringList() << "_001";
    QTest::newRow("first gap") << QStringList{"_001", "_003"} << QStringList() << "_002";
    QTest::newRow("gap at the front") << QStringList{"_002", "_003"} << QStringList() << "_001";
    // Occupies each of the numbers 1 to 999, so the search has to go on to a name with four
    // digits.
    QStringList full;
    for (int n = 1; n <= 999; ++n)
        full.append(TaskDirName(n));
    QTest::newRow("after _999") << full << QStringList() << "_1000";
    // Only directories count as taken. The name is then handed out although a file blocks it, and
    // the failure shows when the directory is made; taskDirectoryCannotBeMade covers that.
    QTest::newRow("a file does not take the name") << QStringList() << QStringList{"_001"} << "_001";
    // The whole name has to match: _01 and _1 also read as number 1, yet they do not occupy _001.
    QTest::newRow("other names do not count")
        << QStringList{"_01", "_1", "001", "_001x"} << QStringList() << "_001";
}

void TestNewEntries::nextTaskDir()
{
    QFETCH(QStringList, dirs);
    QFETCH(QStringList, files);
    QFETCH(QString, next);
    Fixture fx;
    for (const QString &d : dirs)
        fx.dir(QStringLiteral("T/") + d);
    for (const QString &f : files)
        fx.file(QStringLiteral("T/") + f, "x");
    // Asking for T again makes sure it exists in the row without any entries. The path comes back
    // without a slash, while NextTaskDir takes one that ends in a slash and returns the full path
    // of the new directory.
    const QString dir = fx.dir(QStringLiteral("T")) + u'/';
    QCOMPARE(NextTaskDir(dir), dir + next);
}

// The rows come in pairs around each limit where possible, so that a rule that becomes too strict
// fails as surely as one that becomes too loose. A name has to satisfy Linux and Windows rules at
// once, whatever system the test runs on.
void TestNewEntries::entryNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("valid");
    QTest::newRow("plain") << "Grenzwerte" << true;
    QTest::newRow("blanks and umlauts") << "Lineare Gleichungssysteme über ℝ" << true;
    // The length limit counts UTF-8 bytes, not characters. 255 times x is just allowed; 128 times
    // ä is 256 bytes and refused, although it is the shorter string.
    QTest::newRow("255 bytes") << QString(255, u'x') << true;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("dot") << "." << false;
    QTest::newRow("dot dot") << ".." << false;
    QTest::newRow("slash") << "a/b" << false;
    QTest::newRow("climbing") << "../../etc" << false;
    QTest::newRow("backslash") << "a\\b" << false;
    // Built from pieces because a plain C string would end at the NUL, and the row would then test
    // the valid name "a".
    QTest::newRow("NUL") << QString(QStringLiteral("a") + QChar(0) + QStringLiteral("b")) << false;
    QTest::newRow("line break") << "a\nb" << false;
    QTest::newRow("256 bytes") << QString(256, u'x') << false;
    QTest::newRow("128 umlauts are 256 bytes") << QString(128, u'ä') << false;
    QTest::newRow("hidden") << ".versteckt" << false;
    // A leading underscore alone is enough for refusal; no digits need to follow. This keeps topic
    // names apart from task directories such as _001.
    QTest::newRow("task-like") << "_alt" << false;
    // Collections travel to Windows PCs: what Windows cannot hold is refused everywhere.
    QTest::newRow("single blank") << " " << false;
    QTest::newRow("trailing blank") << "A " << false;
    QTest::newRow("leading blank") << " A" << false;
    QTest::newRow("leading no-break space") << "\u00a0A" << false;
    // Windows drops dots and blanks at the end of a name, so such a directory would come out under
    // another name there. Inside a name they do no harm, as the next row shows.
    QTest::newRow("trailing dot") << "Kapitel 1." << false;
    QTest::newRow("inner dots and blanks") << "Kap. 1 . 2" << true;
    // Device names are compared without regard to case, and the part before the first dot decides.
    // So Con.tar.gz is refused, and LPT9 .tex too because the blank before the dot does not count,
    // while Teil.CON is allowed.
    QTest::newRow("device") << "CON" << false;
    QTest::newRow("device, small letters") << "prn" << false;
    QTest::newRow("device, mixed") << "Aux" << false;
    QTest::newRow("device NUL") << "nul" << false;
    QTest::newRow("numbered device") << "COM1" << false;
    QTest::newRow("numbered device 0") << "lpt0" << false;
    // Windows takes the superscript digits ¹, ² and ³ as device numbers too, so checking for 0 to
    // 9 alone would let this name through.
    QTest::newRow("numbered device, superscript") << "COM\u00b9" << false;
    QTest::newRow("device with extension") << "nul.txt" << false;
    QTest::newRow("device with two extensions") << "Con.tar.gz" << false;
    QTest::newRow("device, blank before the extension") << "LPT9 .tex" << false;
    QTest::newRow("console device") << "CONOUT$" << false;
    QTest::newRow("not a device: longer") << "CONSOLE" << true;
    // A numbered device has exactly one digit, so COM10 is an ordinary name.
    QTest::newRow("not a device: COM10") << "COM10" << true;
    QTest::newRow("not a device: COM without number") << "COM" << true;
    QTest::newRow("not a device: inside") << "Mein CON" << true;
    QTest::newRow("not a device: after a dot") << "Teil.CON" << true;
    QTest::newRow("colon") << "Teil 1: Grundlagen" << false;
    QTest::newRow("less than") << "x<y" << false;
    QTest::newRow("greater than") << "x>y" << false;
    QTest::newRow("quote") << "\"Zitat\"" << false;
    QTest::newRow("bar") << "a|b" << false;
    QTest::newRow("question mark") << "Warum?" << false;
    QTest::newRow("star") << "Stern*" << false;
    QTest::newRow("tab") << "a\tb" << false;
    // The literal is split because b is a hex digit: written in one piece, \x7fb would be read as
    // a single escape.
    QTest::newRow("delete") << "a\x7f" "b" << false;
    // Half a surrogate pair has no UTF-8 form and so cannot be written faithfully as a file name.
    // The complete pair in the next row is one character and allowed.
    QTest::newRow("lone surrogate") << QString(QChar(0xd800)) + QStringLiteral("x") << false;
    QTest::newRow("surrogate pair") << QString::fromUcs4(U"Menge \U0001D53B") << true;
    // 255 UTF-16 units, but 510 bytes in UTF-8: a check of QString::size() would wrongly accept
    // it.
    QTest::newRow("255 units, more bytes") << QString(255, u'\u00e4') << false;
}

void TestNewEntries::entryNames()
{
    QFETCH(QString, name);
    QFETCH(bool, valid);
    QCOMPARE(IsValidEntryName(name), valid);
}

// CR LF counts as one break and gives one blank, not two. Blanks at the ends are kept. StoredLine
// shows what survives Windows-1252: ö, ß and € do, while π has no place there and becomes a
// question mark.
void TestNewEntries::descriptionLine()
{
    QCOMPARE(DescriptionLine(QStringLiteral("a\r\nb\nc\rd")), QStringLiteral("a b c d"));
    QCOMPARE(DescriptionLine(QStringLiteral("  Grenzwerte  ")), QStringLiteral("  Grenzwerte  "));
    QCOMPARE(StoredLine(QStringLiteral("Größe 5 € π")), QStringLiteral("Größe 5 € ?"));
}

// A row gives the call, the selection and the typed name, then where the topic should appear. An
// empty "created" means the call must be refused, and "parent" is then not looked at.
void TestNewEntries::topics_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("selected"); // relative path, empty: none
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("created");  // relative path, empty: nothing
    QTest::addColumn<QString>("parent");   // of the new node, relative; empty: top level

    // Held as int because a row value must have exactly the type its column was declared with.
    const int beside = EntryCreator::TopicBeside;
    const int inside = EntryCreator::TopicInside;
    QTest::newRow("beside a sub-topic") << beside << "Analysis/Folgen" << "Reihen"
                                        << "Analysis/Reihen" << "Analysis";
    QTest::newRow("beside a top-level topic: in the root")
        << beside << "Analysis" << "Geometrie" << "Geometrie" << "";
    QTest::newRow("beside, nothing selected: in the root")
        << beside << "" << "Geometrie" << "Geometrie" << "";
    QTest::newRow("inside") << inside << "Analysis" << "Integrale" << "Analysis/Integrale"
                            << "Analysis";
    QTest::newRow("inside, nothing selected: in the root")
        << inside << "" << "Geometrie" << "Geometrie" << "";
    // A task holds no topics: with a task selected both go beside it.
    QTest::newRow("beside a task: in its topic") << beside << "Analysis/_001" << "Geometrie"
                                                 << "Analysis/Geometrie" << "Analysis";
    QTest::newRow("inside a task: beside it") << inside << "Analysis/_001" << "Geometrie"
                                              << "Analysis/Geometrie" << "Analysis";
    QTest::newRow("beside, exists") << beside << "Analysis/Folgen" << "Folgen" << "" << "";
    QTest::newRow("inside, exists") << inside << "Analysis" << "Folgen" << "" << "";
    // The name is taken by a plain file that topics() puts there, so a check against existing
    // topics alone would miss it.
    QTest::newRow("inside, a file of that name") << inside << "Algebra" << "notiz" << "" << "";
}

void TestNewEntries::topics()
{
    QFETCH(int, kind);
    QFETCH(QString, selected);
    QFETCH(QString, text);
    QFETCH(QString, created);
    QFETCH(QString, parent);

    Collection c;
    // Written after the collection was loaded, so the tree does not know this file and the refusal
    // has to come from the disk. It must also precede the listing below, or the comparison after a
    // failure would report it as new.
    c.fx.file(QStringLiteral("Algebra/notiz"), "x");
    const int before = c.tree.count();
    const QStringList diskBefore = listing(c.root);
    TreeNode *sel = c.node(selected);
    // Without this a mistyped path in a row would give null and quietly test the "nothing
    // selected" case.
    QCOMPARE(sel == nullptr, selected.isEmpty());

    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out = kind == EntryCreator::TopicBeside
        ? creator.topicBeside(sel, text)
        : creator.topicInside(sel, text);

    QVERIFY(out.sort); // also after a failure
    // Asking to open the created node is for tasks and links; a new topic is empty.
    QVERIFY(!out.openCreated);
    if (created.isEmpty()) {
        QCOMPARE(c.dialogs.texts(Kind::Warning), QStringList{Texts::CannotCreateTopic(text)});
        QCOMPARE(out.created, nullptr);
        QVERIFY(!out.openSelected);
        QCOMPARE(c.tree.count(), before);
        QCOMPARE(listing(c.root), diskBefore);
        return;
    }
    QVERIFY(c.dialogs.shown.isEmpty());
    QVERIFY(QFileInfo(c.root + created).isDir());
    QVERIFY(out.created);
    QCOMPARE(out.created->label, text);
    QCOMPARE(out.created->path(), c.root + created);
    QCOMPARE(out.created->kind(), NodeKind::Topic);
    // An empty parent gives null from node(), which is also what parent() returns for a top-level
    // node, so one comparison serves both cases.
    QCOMPARE(out.created->parent(), c.node(parent));
    // The selected node needs opening only if the new topic went into it. With a task selected,
    // topicInside places the topic beside the task, so there is nothing to open.
    QCOMPARE(out.openSelected, kind == EntryCreator::TopicInside && sel && !IsTaskNode(sel));
    QCOMPARE(c.tree.count(), before + 1);
}

// Several rows would leave traces in different places if used as paths: "../Ausbruch" above the
// root, "/tmp/Ausbruch" at an absolute place. The checks of the test look in each of these.
void TestNewEntries::invalidNameCreatesNothingAnywhere_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("climbing out") << "../Ausbruch";
    QTest::newRow("absolute") << "/tmp/Ausbruch";
    QTest::newRow("dot dot") << "..";
    QTest::newRow("dot") << ".";
    QTest::newRow("NUL") << QString(QStringLiteral("Aus") + QChar(0) + QStringLiteral("bruch"));
    QTest::newRow("too long") << QString(300, u'a');
    QTest::newRow("device") << "CON";
    QTest::newRow("device, small letters") << "prn";
    QTest::newRow("numbered device") << "COM1";
    QTest::newRow("trailing blank") << "A ";
    QTest::newRow("leading blank") << " A";
    QTest::newRow("colon") << "Teil 1: Grundlagen";
}

void TestNewEntries::invalidNameCreatesNothingAnywhere()
{
    QFETCH(QString, text);
    Collection c;
    // An empty directory becomes the working directory, so that a name wrongly resolved against it
    // would show up as an entry there.
    Fixture cwd;
    const QString oldCwd = QDir::currentPath();
    QDir::setCurrent(cwd.root());
    const QStringList diskBefore = listing(c.root);
    const QString above = QFileInfo(c.fx.root() + QStringLiteral("..")).canonicalFilePath() + u'/';
    const int before = c.tree.count();

    EntryCreator creator(c.tree, c.dialogs);
    // Three selections with two calls each make the six warnings expected below; the empty string
    // selects nothing.
    for (const QString &sel : {QStringLiteral("Analysis/Folgen"), QStringLiteral("Analysis"), QString()}) {
        creator.topicBeside(c.node(sel), text);
        creator.topicInside(c.node(sel), text);
    }
    // Restored before the first check: a failing QCOMPARE leaves the function at once, and the
    // tests after it would run with this test's directory as their working directory.
    QDir::setCurrent(oldCwd);

    QCOMPARE(c.dialogs.texts(Kind::Warning),
             QStringList(6, Texts::CannotCreateTopic(text)));
    QCOMPARE(c.tree.count(), before);
    // Neither the collection, nor the directory above it, nor the working directory changed.
    QCOMPARE(listing(c.root), diskBefore);
    QVERIFY(!QFileInfo::exists(above + QStringLiteral("Ausbruch")));
    QCOMPARE(listing(cwd.root()), QStringList());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/Ausbruch")));
}

void TestNewEntries::nothingOutsideTheRoot()
{
    // A topic that is a symlink to a place outside the collection: nothing is made there.
    Collection c;
    Fixture outside;
    QVERIFY(QFile::link(outside.root(), c.root + QStringLiteral("Fremd")));
    // The symlink becomes a node only by loading again. The next check makes sure it did, so that
    // the refusals below are not just the result of a null selection, which would mean the root.
    LoadCollection(c.tree);
    TreeNode *foreign = c.node(QStringLiteral("Fremd"));
    QVERIFY(foreign);

    EntryCreator creator(c.tree, c.dialogs);
    QCOMPARE(creator.topicInside(foreign, QStringLiteral("Neu")).created, nullptr);
    QCOMPARE(creator.task(foreign, QStringLiteral("Neu")).created, nullptr);
    // The order follows the calls, and the texts differ: a refused topic is reported by its name,
    // a refused task by the general directory message.
    QCOMPARE(c.dialogs.texts(Kind::Warning),
             (QStringList{Texts::CannotCreateTopic(QStringLiteral("Neu")), Texts::CannotCreateEntryDirectory}));
    QCOMPARE(listing(outside.root()), QStringList());
}

void TestNewEntries::newTask()
{
    Collection c;
    TreeNode *algebra = c.node(QStringLiteral("Algebra"));
    EntryCreator creator(c.tree, c.dialogs);
    // Each of these characters exists in Windows-1252, so the label must come back unchanged.
    // taskLabelIsOneStoredLine covers text that does not fit.
    const EntryCreator::Outcome out = creator.task(algebra, QStringLiteral("Größe 5 € ½"));

    QVERIFY(c.dialogs.shown.isEmpty());
    const QString dir = c.root + QStringLiteral("Algebra/_001");
    QVERIFY(out.created);
    QVERIFY(out.sort);
    QVERIFY(out.openCreated);
    QVERIFY(!out.openSelected);
    QCOMPARE(out.created->label, QStringLiteral("Größe 5 € ½"));
    QCOMPARE(out.created->path(), dir);
    QCOMPARE(out.created->kind(), NodeKind::Task);
    QCOMPARE(out.created->parent(), algebra);
    QVERIFY(IsTaskNode(out.created));

    // Windows-1252, CR LF, no byte-order mark.
    QCOMPARE(readBytes(dir + QStringLiteral("/Aufgabe.diz")), QByteArray("Gr\xf6\xdf" "e 5 \x80 \xbd\r\n"));
    for (const char *name : {"Aufgabe.tex", "Aufgabe.pdf", "Loesung.tex", "Loesung.pdf"})
        QCOMPARE(readBytes(dir + u'/' + QLatin1String(name)), readBytes(c.root + QLatin1String(name)));
    // Proves that the four copies exist, which the comparison of bytes alone does not, and that
    // nothing else was put into the folder.
    QCOMPARE(listing(dir), (QStringList{"Aufgabe.diz", "Aufgabe.pdf", "Aufgabe.tex", "Loesung.pdf",
                                        "Loesung.tex"}));

    // The shape reads label(kind)[children]: 2 is a task, 3 and 4 are its two sources. The PDF
    // files are copied too but get no nodes.
    QCOMPARE(TreeShape(algebra->children()),
             QStringLiteral("Größe 5 € ½(2)[Aufgabe.tex(3) Loesung.tex(4)]"));
    QCOMPARE(out.created->children()[0]->path(), dir + QStringLiteral("/Aufgabe.tex"));
    QCOMPARE(out.created->children()[1]->path(), dir + QStringLiteral("/Loesung.tex"));

    // What the loader makes of it is what was added.
    CollectionTree reloaded;
    reloaded.setRootDir(c.root);
    LoadCollection(reloaded);
    // A plus sign in a shape marks an open node. It is display state that a fresh load lacks, so
    // it is removed before comparing.
    QCOMPARE(TreeShape(reloaded.first()->children()), TreeShape(algebra->children()).remove(u'+'));
}

// The label must be what the file holds, not what was typed; otherwise the entry would change its
// name at the next load. Here CR LF becomes one blank and π a question mark, in the file and in
// the node alike.
void TestNewEntries::taskLabelIsOneStoredLine()
{
    Collection c;
    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out =
        creator.task(c.node(QStringLiteral("Algebra")), QStringLiteral("Kreis π\r\nzweite Zeile"));
    QVERIFY(out.created);
    QCOMPARE(readBytes(c.root + QStringLiteral("Algebra/_001/Aufgabe.diz")),
             QByteArray("Kreis ? zweite Zeile\r\n"));
    QCOMPARE(out.created->label, QStringLiteral("Kreis ? zweite Zeile"));
}

void TestNewEntries::taskTakesFirstGap()
{
    Collection c;
    EntryCreator creator(c.tree, c.dialogs);
    // Analysis holds _001, _003 and _004; the task's name is never the typed text.
    const EntryCreator::Outcome out = creator.task(c.node(QStringLiteral("Analysis")),
                                                   QStringLiteral("_009"));
    // "_009" would be refused as a topic name, but for a task the text goes only into the
    // description, so it is allowed and has no influence on the folder.
    QVERIFY(out.created);
    QCOMPARE(out.created->path(), c.root + QStringLiteral("Analysis/_002"));
    QCOMPARE(out.created->label, QStringLiteral("_009"));
    QVERIFY(!QFileInfo::exists(c.root + QStringLiteral("Analysis/_009")));

    // Nothing selected: the collection root.
    const EntryCreator::Outcome top = creator.task(nullptr, QStringLiteral("Oben"));
    QVERIFY(top.created);
    // Numbering is separate for each directory: the root holds no task folder yet, so it starts at
    // _001 whatever Analysis contains.
    QCOMPARE(top.created->path(), c.root + QStringLiteral("_001"));
    QCOMPARE(top.created->parent(), nullptr);
}

void TestNewEntries::templatesSkippedWhenMissingOrNotPlainFiles()
{
    Collection c;
    Fixture outside;
    // Of the four templates one is now missing, one becomes a FIFO and one a symlink; Aufgabe.tex
    // alone stays a plain file and is the one that must be copied.
    QFile::remove(c.root + QStringLiteral("Aufgabe.pdf"));
    // A FIFO would block a plain copy for ever; a symlink would read outside the root.
    QFile::remove(c.root + QStringLiteral("Loesung.pdf"));
    // mkfifo returns 0 on success and fails if the name exists, hence the removal before it.
    // encodeName turns the path into the bytes the system call needs.
    QCOMPARE(mkfifo(QFile::encodeName(c.root + QStringLiteral("Loesung.pdf")).constData(), 0600), 0);
    QFile::remove(c.root + QStringLiteral("Loesung.tex"));
    QVERIFY(QFile::link(outside.file(QStringLiteral("geheim"), "geheim"),
                        c.root + QStringLiteral("Loesung.tex")));

    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out = creator.task(c.node(QStringLiteral("Algebra")), QStringLiteral("T"));
    // A template that cannot be used is skipped silently and does not stop the task from being
    // created.
    QVERIFY(c.dialogs.shown.isEmpty());
    QVERIFY(out.created);
    // Aufgabe.diz is there because it is written from the label, not copied from a template.
    QCOMPARE(listing(c.root + QStringLiteral("Algebra/_001")),
             (QStringList{"Aufgabe.diz", "Aufgabe.tex"}));
    // The two source nodes are there all the same.
    QCOMPARE(out.created->children().size(), size_t(2));
}

void TestNewEntries::taskDirectoryCannotBeMade()
{
    // A file called _001 leaves _001 as the next name, and the directory cannot be made.
    Collection c;
    c.fx.file(QStringLiteral("Algebra/_001"), "kein Verzeichnis");
    const int before = c.tree.count();
    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out = creator.task(c.node(QStringLiteral("Algebra")), QStringLiteral("T"));
    QCOMPARE(c.dialogs.texts(Kind::Warning), QStringList{Texts::CannotCreateEntryDirectory});
    QCOMPARE(out.created, nullptr);
    // The request to sort stands even though nothing was made, as for a refused topic. The case
    // without a chosen link target is different, see noTaskChosen.
    QVERIFY(out.sort);
    QCOMPARE(c.tree.count(), before);
    QCOMPARE(readBytes(c.root + QStringLiteral("Algebra/_001")), QByteArray("kein Verzeichnis"));
}

// In Analysis the folders _001, _003 and the link's _004 are taken, so a task and a link both get
// _002. The last row relies on the top-level task that the test adds itself.
void TestNewEntries::tasksAndLinksBesideASelectedTask_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("created"); // the new folder, relative
    QTest::newRow("task beside a task") << int(EntryCreator::Task) << "Analysis/_001" << "Analysis/_002";
    QTest::newRow("link beside a task") << int(EntryCreator::Link) << "Analysis/_003" << "Analysis/_002";
    QTest::newRow("task beside a top-level task") << int(EntryCreator::Task) << "_001" << "_002";
}

void TestNewEntries::tasksAndLinksBesideASelectedTask()
{
    QFETCH(int, kind);
    QFETCH(QString, selected);
    QFETCH(QString, created);
    Collection c;
    // Added for each row, though only the last one selects it. The new load must come before the
    // lookups, as it replaces the nodes.
    c.fx.task(QStringLiteral("_001"), QStringLiteral("Oben"));
    LoadCollection(c.tree);
    TreeNode *sel = c.node(selected);
    QVERIFY(sel && IsTaskNode(sel));
    // Null for the top-level task, and the new entry must then be top-level as well.
    TreeNode *topic = sel->parent();
    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out = kind == EntryCreator::Task
        ? creator.task(sel, QStringLiteral("Neu"))
        : creator.link(sel, QStringLiteral("Neu"), c.node(QStringLiteral("Analysis/Folgen/_001")));
    QVERIFY(c.dialogs.shown.isEmpty());
    QVERIFY(out.created);
    QCOMPARE(out.created->parent(), topic);
    // OwnDir instead of path(): for a link, path() is the target's directory and would not show
    // where the link itself was put.
    QCOMPARE(OwnDir(c.tree, out.created), c.root + created);
    QCOMPARE(readBytes(c.root + created + QStringLiteral("/Aufgabe.diz")), QByteArray("Neu\r\n"));
    // Nothing was put into the selected task's folder.
    QCOMPARE(QDir(OwnDir(c.tree, sel)).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList());
}

void TestNewEntries::linkFileBytes()
{
    Collection c;
    TreeNode *target = c.node(QStringLiteral("Analysis/Folgen/_001"));
    TreeNode *algebra = c.node(QStringLiteral("Algebra"));
    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out = creator.link(algebra, QStringLiteral("Folgen wiederholt"), target);

    QVERIFY(c.dialogs.shown.isEmpty());
    const QString dir = c.root + QStringLiteral("Algebra/_001");
    QCOMPARE(readBytes(dir + QStringLiteral("/Aufgabe.diz")), QByteArray("Folgen wiederholt\r\n"));
    // Windows form: backslashes, none at either end.
    QCOMPARE(readBytes(dir + QStringLiteral("/Aufgabe.dir")), QByteArray("Analysis\\Folgen\\_001\r\n"));
    // Two files and no templates: a link has no sources of its own and shows those of its target.
    QCOMPARE(listing(dir), (QStringList{"Aufgabe.dir", "Aufgabe.diz"}));

    QVERIFY(out.created);
    QVERIFY(out.sort);
    QVERIFY(out.openCreated);
    // The node borrows the target's path, and its children below do the same, so opening a source
    // through the link reaches the target's file. The link's own folder is available through
    // linkDirName and OwnDir.
    QCOMPARE(out.created->path(), target->path());
    QCOMPARE(out.created->label, QStringLiteral("Folgen wiederholt"));
    QCOMPARE(out.created->kind(), NodeKind::LinkTask);
    QVERIFY(c.tree.isLink(out.created));
    QCOMPARE(out.created->parent(), algebra);
    // A link at once, by its own folder: undo, rename and delete act there, not on the target.
    QCOMPARE(c.tree.linkDirName(out.created), QStringLiteral("_001"));
    QCOMPARE(OwnDir(c.tree, out.created), dir);
    QCOMPARE(TreeShape(out.created->children()), QStringLiteral("Aufgabe.tex(3) Loesung.tex(4)"));
    QCOMPARE(out.created->children()[0]->path(), target->path() + QStringLiteral("/Aufgabe.tex"));
    QCOMPARE(out.created->children()[1]->path(), target->path() + QStringLiteral("/Loesung.tex"));

    // The loader reads it back as the same link.
    CollectionTree reloaded;
    reloaded.setRootDir(c.root);
    LoadCollection(reloaded);
    // Algebra sorts before Analysis and is therefore the first node; the new link is its only
    // child.
    const TreeNode *back = reloaded.first()->firstChild();
    QCOMPARE(back->label, QStringLiteral("Folgen wiederholt"));
    QCOMPARE(back->path(), target->path());
    QCOMPARE(reloaded.linkDirName(back), c.tree.linkDirName(out.created));
}

void TestNewEntries::linkWithEmptyTextTakesTargetLabel()
{
    Collection c;
    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out = creator.link(c.node(QStringLiteral("Algebra")), QString(),
                                                   c.node(QStringLiteral("Analysis/_003")));
    QVERIFY(out.created);
    QCOMPARE(out.created->label, QStringLiteral("Grenzwerte"));
    // The borrowed label is also written to the file, so the link keeps it by itself from then on.
    QCOMPARE(readBytes(c.root + QStringLiteral("Algebra/_001/Aufgabe.diz")), QByteArray("Grenzwerte\r\n"));
    QCOMPARE(readBytes(c.root + QStringLiteral("Algebra/_001/Aufgabe.dir")), QByteArray("Analysis\\_003\r\n"));
}

void TestNewEntries::linkToLinkRefersToFinalTarget()
{
    Collection c;
    TreeNode *link = nullptr; // the node of Analysis/_004, whose path is its target's
    // Searched by label, because a lookup by path could return the target instead of the link.
    c.tree.forEach([&](TreeNode *n) {
        if (n->label == QLatin1String("Verweis"))
            link = n;
    });
    QVERIFY(link);
    QCOMPARE(link->path(), c.root + QStringLiteral("Analysis/Folgen/_001"));

    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out = creator.link(c.node(QStringLiteral("Algebra")), QString(), link);
    QVERIFY(out.created);
    // The label comes from the link that was chosen, "Verweis", not from the final task "Folgen".
    // Only the path and the stored line go through to the final target, so no chain of links
    // arises.
    QCOMPARE(out.created->label, QStringLiteral("Verweis"));
    QCOMPARE(out.created->path(), c.root + QStringLiteral("Analysis/Folgen/_001"));
    QCOMPARE(readBytes(c.root + QStringLiteral("Algebra/_001/Aufgabe.dir")),
             QByteArray("Analysis\\Folgen\\_001\r\n"));
}

void TestNewEntries::linkLineOutsideCodePageStaysExact()
{
    // Windows-1252 has no π: the line goes out as UTF-8 with its mark, so the link
    // still finds its target; an umlaut stays in 1252.
    Collection c;
    c.fx.task(QStringLiteral("Kreis π/Übungen/_001"), QStringLiteral("Umfang"));
    LoadCollection(c.tree);
    EntryCreator creator(c.tree, c.dialogs);
    TreeNode *target = c.node(QStringLiteral("Kreis π/Übungen/_001"));
    QVERIFY(creator.link(c.node(QStringLiteral("Algebra")), QString(), target).created);
    QCOMPARE(readBytes(c.root + QStringLiteral("Algebra/_001/Aufgabe.dir")),
             QByteArray("\xef\xbb\xbf") + QStringLiteral("Kreis π\\Übungen\\_001\r\n").toUtf8());
    // The second link goes into _002, as _001 is now taken. It shows that the encoding is decided
    // for each line and not kept from the previous link.
    QVERIFY(creator.link(c.node(QStringLiteral("Algebra")), QString(),
                         c.node(QStringLiteral("Analysis/Folgen/_001"))).created);
    QCOMPARE(readBytes(c.root + QStringLiteral("Algebra/_002/Aufgabe.dir")),
             QByteArray("Analysis\\Folgen\\_001\r\n"));

    CollectionTree reloaded;
    reloaded.setRootDir(c.root);
    LoadCollection(reloaded);
    const TreeNode *algebra = nodeWithPath(reloaded, c.root + QStringLiteral("Algebra"));
    QCOMPARE(algebra->children().size(), size_t(2));
    // Sorting is by label, not by folder: Folgen from _002 comes before Umfang from _001.
    QCOMPARE(algebra->children()[0]->label, QStringLiteral("Folgen"));
    QCOMPARE(algebra->children()[1]->label, QStringLiteral("Umfang"));
    QCOMPARE(algebra->children()[1]->path(), target->path());
}

// A null target, a topic and a source file must be treated alike: a link can refer only to a task.
void TestNewEntries::noTaskChosen_data()
{
    QTest::addColumn<QString>("target"); // relative path; empty: chooser closed
    QTest::newRow("chooser closed") << "";
    QTest::newRow("a topic") << "Analysis";
    QTest::newRow("a source") << "Analysis/Folgen/_001/Aufgabe.tex";
}

void TestNewEntries::noTaskChosen()
{
    QFETCH(QString, target);
    Collection c;
    const QStringList diskBefore = listing(c.root);
    const int before = c.tree.count();
    EntryCreator creator(c.tree, c.dialogs);
    const EntryCreator::Outcome out =
        creator.link(c.node(QStringLiteral("Algebra")), QStringLiteral("x"), c.node(target));
    QCOMPARE(c.dialogs.messages(), QStringList{Texts::NoTaskChosen});
    QCOMPARE(out.created, nullptr);
    // The call stops before any change and asks for no sorting, unlike a creation that was tried
    // and failed.
    QVERIFY(!out.sort);
    QCOMPARE(c.tree.count(), before);
    QCOMPARE(listing(c.root), diskBefore);
}

void TestNewEntries::failedWriteReportsReason()
{
    Fixture fx;
    QString error;
    // The directory "fehlt" is never made, so opening the file has to fail. WriteOneLineFile must
    // not create the directory on its own and must fill in the reason.
    const QString path = fx.root() + QStringLiteral("fehlt/Aufgabe.diz");
    QVERIFY(!WriteOneLineFile(path, QStringLiteral("x"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(!QFileInfo::exists(path));
    QCOMPARE(Texts::CannotWriteFile(path, error),
             QStringLiteral("Die Datei ") + path + QStringLiteral(" kann nicht geschrieben werden:\r\n") + error);
}

void TestNewEntries::copyOpensTopicsAndClosesTasks()
{
    Collection c;
    // Gives the task a topic as a child, so that the copy also has a topic lying below a closed
    // task.
    c.fx.dir(QStringLiteral("Analysis/_003/Bilder")); // a topic inside a task
    LoadCollection(c.tree);
    LinkTargetCopy copy(c.tree);
    // In the shape compared next, a plus sign marks an open node. Algebra is a topic but has no
    // children and so shows none.
    QVERIFY(copy.isCurrent());
    // Sorted by label; topics open, tasks (link tasks too) closed with all below.
    QCOMPARE(TreeShape(copy.tree().topLevel(), copy.firstOpen()),
             QStringLiteral("Algebra(1) Analysis(1)+[Folgen(1)+[Folgen(2)[Aufgabe.tex(3) Loesung.tex(4)]] "
                            "Grenzwerte(2)[Bilder(1)] Reihen(2) "
                            "Verweis(2)[Aufgabe.tex(3) Loesung.tex(4)]]"));
    // A link stays a link in the copy: it shows as one.
    const TreeNode *link = nullptr;
    copy.tree().forEach([&](TreeNode *n) {
        if (n->label == QLatin1String("Verweis"))
            link = n;
    });
    QVERIFY(link && copy.tree().isLink(link));
}

void TestNewEntries::copyResolvesToMainTreeNode()
{
    Collection c;
    LinkTargetCopy copy(c.tree);
    // The copy has nodes of its own, so each is matched with the main tree by position; equal
    // labels and paths confirm that the position led to the right entry.
    for (TreeNode *n = copy.tree().first(); n; n = n->next()) {
        TreeNode *main = copy.resolve(n);
        QVERIFY(main);
        QCOMPARE(main->label, n->label);
        QCOMPARE(main->path(), n->path());
        QCOMPARE(c.tree.absoluteIndex(main), copy.tree().absoluteIndex(n));
    }
    // Null is what the chooser passes on when nothing is selected; it must give null, not the
    // first node.
    QCOMPARE(copy.resolve(nullptr), nullptr);
    QCOMPARE(copy.resolve(c.tree.first()), nullptr); // not a node of the copy
}

void TestNewEntries::copyOutOfDateAfterMainTreeChanges()
{
    Collection c;
    LinkTargetCopy copy(c.tree);
    TreeNode *chosen = nodeWithPath(copy.tree(), c.root + QStringLiteral("Analysis/_003"));
    QVERIFY(chosen);

    // A new entry sorts in before it: its position now names another node.
    EntryCreator creator(c.tree, c.dialogs);
    // "Ableitungen" sorts to the front of Analysis and moves Grenzwerte one position on. Resolving
    // by the old position would return the wrong task, so an outdated copy must return null.
    creator.task(c.node(QStringLiteral("Analysis")), QStringLiteral("Ableitungen"));
    c.tree.sortAll();
    QVERIFY(!copy.isCurrent());
    QCOMPARE(copy.resolve(chosen), nullptr);

    // A reload frees every node of the main tree.
    copy.take();
    // Taking again makes the copy current, which is needed here to show that the reload on its own
    // makes it outdated.
    QVERIFY(copy.isCurrent());
    LoadCollection(c.tree);
    QVERIFY(!copy.isCurrent());
    copy.take();
    // The earlier pointer belongs to the previous copy, so the node is looked up again after
    // take().
    chosen = nodeWithPath(copy.tree(), c.root + QStringLiteral("Analysis/_003"));
    QCOMPARE(copy.resolve(chosen), c.node(QStringLiteral("Analysis/_003")));
}

void TestNewEntries::renewedCopyKeepsUserState()
{
    Collection c;
    LinkTargetCopy copy(c.tree);
    // Both nodes come from the copy, not from the main tree: the open set and the selection refer
    // to what the chooser shows.
    TreeNode *analysis = nodeWithPath(copy.tree(), c.root + QStringLiteral("Analysis"));
    TreeNode *task = nodeWithPath(copy.tree(), c.root + QStringLiteral("Analysis/Folgen/_001"));
    LinkTargetCopy::OpenNodes open = copy.firstOpen();
    QVERIFY(open.contains(analysis));
    QVERIFY(!open.contains(task));
    open.remove(analysis); // what the user closed and opened
    open.insert(task);

    EntryCreator creator(c.tree, c.dialogs);
    // The topic must be created first, since the next line looks up its node as the place for the
    // task.
    creator.topicInside(c.node(QStringLiteral("Algebra")), QStringLiteral("Gruppen"));
    creator.task(c.node(QStringLiteral("Algebra/Gruppen")), QStringLiteral("Neu"));
    c.tree.sortAll();

    // Takes the selection and the open set as nodes of the old copy and returns their counterparts
    // in the new one. The old pointers must not be used after this call.
    const LinkTargetCopy::Taken taken = copy.take(task, open);
    TreeNode *kept = taken.selected;
    QVERIFY(kept);
    QCOMPARE(kept->path(), c.root + QStringLiteral("Analysis/Folgen/_001"));
    QVERIFY(taken.open.contains(kept));
    QVERIFY(!taken.open.contains(nodeWithPath(copy.tree(), c.root + QStringLiteral("Analysis"))));
    // New entries come in as at the first showing.
    QVERIFY(taken.open.contains(nodeWithPath(copy.tree(), c.root + QStringLiteral("Algebra/Gruppen"))));
    // The new task starts closed and its new topic open, the same rule that firstOpen follows;
    // only entries known before keep what the user set.
    QVERIFY(!taken.open.contains(nodeWithPath(copy.tree(), c.root + QStringLiteral("Algebra/Gruppen/_001"))));
    QCOMPARE(copy.resolve(kept), c.node(QStringLiteral("Analysis/Folgen/_001")));
}

// Runs with a QCoreApplication and needs no display, which works because the dialogs are fakes.
// The include below is needed since a class with Q_OBJECT is defined in a source file.
QTEST_GUILESS_MAIN(TestNewEntries)
#include "tst_newentries.moc"
