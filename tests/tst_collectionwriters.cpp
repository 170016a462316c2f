// Nothing the program writes into a collection lands outside it: every writer, with a
// symbolic link out of the collection in the place it writes to.
#include "collection/collectioneditor.h"
#include "collection/collectiontree.h"
#include "collection/entrycreator.h"
#include "collection/entryrules.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fakepagechain.h"
#include "fixture.h"
#include "publish/bookmaker.h"
#include "publish/ebookmaker.h"
#include "publish/webnavmaker.h"
#include "publish/worksheet.h"
#include "publish/worksheetmaker.h"
#include "publish/worksheetpathfollower.h"
#include "testtools.h"
#include "treetools.h"
#include "typeset/batchscript.h"
#include "typeset/builtpdf.h"
#include "typeset/programnames.h"
#include "typeset/programvalues.h"
#include "ui/sourceeditor.h"
#include "ui/sourcepane.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QDirIterator>
#include <QGroupBox>
#include <QMap>
#include <QtTest>

namespace {

// Each value picks a branch of run(). EbookPages and EbookScratch share one and differ just in
// where the table plants the link. A new value needs a case in run() and a row in the table.
enum class Writer {
    TaskLabel,
    UsageListsFollowingARename,
    WorksheetInProgress,
    WorksheetSources,
    BookSources,
    WebPage,
    EbookPages,
    EbookScratch,
    TaskPdf,
    BatchScript,
    NewEntries,
    TemplateCopy,
    EditorSave,
};

// What a symbolic link in the collection leads to.
enum class Away { File, Folder, FolderWithLists, Nowhere };

// A small UTF-8 collection: a topic with two tasks (one with a picture and its PDF), the
// wrapper that books and worksheets take their preamble from, a template.
struct Sample {
    // fx is the collection and away a separate folder beside it that stands for the world outside.
    // A test compares snapshots of both roots to see where a writer has been.
    Fixture fx;
    Fixture away;
    // Empty until load() is called; the writers that work on paths alone do without it.
    CollectionTree tree;
    FakeDialogs dialogs;
    ProgramValues values;

    Sample()
    {
        fx.task(QStringLiteral("Übungen/_001"), QStringLiteral("Erste Übung"));
        // The picture is named without its suffix and used in both sources. The makers have to
        // find bild.eps and copy it under a name of their own, such as lImage001.eps, which gives
        // the table a place to plant a link.
        fx.file(QStringLiteral("Übungen/_001/Aufgabe.tex"), "\\textbf{Aufgabe}\r\n\\includegraphics{bild}\r\n");
        fx.file(QStringLiteral("Übungen/_001/Loesung.tex"), "\\includegraphics{bild}\r\n");
        fx.file(QStringLiteral("Übungen/_001/bild.eps"), "%!PS bild");
        fx.file(QStringLiteral("Übungen/_001/Aufgabe.pdf"), "%PDF-1.4\n%%EOF\n");
        // This task has neither a picture nor a PDF, so the makers meet both kinds of task in one
        // run.
        fx.task(QStringLiteral("Übungen/_002"), QStringLiteral("Zweite Übung"));
        fx.file(QStringLiteral("Übungen/_002/Aufgabe.tex"), "Zwei\r\n");
        fx.file(QStringLiteral("Übungen/_002/Loesung.tex"), "Lösung\r\n");
        fx.file(QStringLiteral("UebAufg.tex"),
                "\\documentclass{article}\r\n\\begin{document}\r\n\\input{Aufgabe}\r\n\\end{document}\r\n");
        fx.file(QStringLiteral("UebAufgH.tex"), "\\usepackage{tex4ht}\r\n");
        fx.file(QStringLiteral("UebAufgLoesH.tex"), "\\usepackage{tex4ht}\r\n");
        fx.file(QStringLiteral("Aufgabe.tex"), "Vorlage\r\n");
        values.RootDir = fx.root();
        // Typesetting is on, with tools that are not there: the refusals come first.
        values.MikTexDir = fx.root() + QStringLiteral("keine-tools/");
        values.GhostScriptDir = values.MikTexDir;
    }

    QString root() const { return fx.root(); }

    // A link at rel (its folders made, a file there replaced) leading out of the collection.
    void plant(const QString &rel, Away to)
    {
        const QString link = root() + rel;
        // QFile::link() makes no folders and fails if the name is taken, so the parents are made
        // and an existing file is removed first. QFile::remove() does not take away a folder, so
        // rel must not name one that exists.
        QDir().mkpath(QFileInfo(link).absolutePath());
        QFile::remove(link);
        QString target = away.root() + QStringLiteral("ziel");
        switch (to) {
        case Away::File:
            // The content matters: a writer that followed the link would replace "fremd", and the
            // snapshot of the outside would differ.
            away.file(QStringLiteral("ziel"), "fremd\r\n");
            break;
        case Away::Folder:
            // The folder starts out empty, so a file written through the link shows up as an extra
            // one.
            away.dir(QStringLiteral("ziel"));
            break;
        // A link at ".blatt/Blatt" leads to ziel, so its list is ziel/Aufgaben.lst. A link at
        // ".blatt" leads there too, but then the list of the sheet is ziel/Blatt/Aufgaben.lst. In
        // both cases the collection sees it as .blatt/Blatt/Aufgaben.lst.
        case Away::FolderWithLists:
            // Lists naming a task of the collection, for a link as sheet folder and as ".blatt".
            for (const char *list : {"ziel/Aufgaben.lst", "ziel/Blatt/Aufgaben.lst"})
                away.file(QLatin1String(list), "2026-12-15T09:00:00\r\nfremd\r\n\xc3\x9c" "bungen\\_001\r\n");
            // The literal is split after \x9c because the "b" that follows is a hex digit and
            // would be read as part of the escape.
            away.file(QStringLiteral("ziel/Arbeitsblatt.txt"), "fremd\r\n\xc3\x9c" "bungen\\_001\r\n");
            break;
        case Away::Nowhere:
            // The target is not created. An existence check that follows the link reports nothing
            // there, yet opening it for writing would create the file outside.
            target = away.root() + QStringLiteral("gibtsnicht");
            break;
        }
        // A failure here marks the test as failed but returns from plant() alone; the caller
        // carries on.
        QVERIFY(QFile::link(target, link));
    }

    // Reads the disk as it is now, so plant() has to come first if the loader is to meet the link.
    void load()
    {
        tree.setRootDir(root());
        LoadCollection(tree);
    }

    // Finds a node by its path relative to the root, written without a closing delimiter, since
    // the node's own is cut off before comparing. Gives nullptr if the loader left the entry out,
    // which the editor case below relies on.
    TreeNode *node(const QString &rel) const
    {
        TreeNode *found = nullptr;
        tree.forEach([&](TreeNode *n) {
            if (!found && ExcludeBackslash(n->path()) == root() + rel)
                found = n;
        });
        return found;
    }

    // Joins the texts of all dialogs shown so far, whatever their kind, so a caller can look for a
    // phrase without knowing which dialog carried it.
    QString shown() const
    {
        QStringList texts;
        for (const FakeDialogs::Shown &s : dialogs.shown)
            texts.append(s.text);
        return texts.join(u'\n');
    }
};

// Runs the writer; what it told the user, or the reason it returned.
QString run(Writer writer, Sample &s)
{
    QString error;
    switch (writer) {
    case Writer::TaskLabel: {
        s.load();
        // No follower is passed here, so the label in Aufgabe.diz is the write under test and the
        // usage lists stay out of it.
        CollectionEditor editor(s.tree, s.dialogs);
        editor.rename(s.node(QStringLiteral("Übungen/_001")), QStringLiteral("Neue Bezeichnung"));
        return s.shown();
    }
    case Writer::UsageListsFollowingARename: {
        s.load();
        // Declared before the editor, which is given its address, so that it also outlives the
        // editor.
        WorksheetPathFollower follower(s.root(), s.dialogs);
        CollectionEditor editor(s.tree, s.dialogs, &follower);
        editor.rename(s.node(QStringLiteral("Übungen")), QStringLiteral("Übungen neu"));
        return s.shown();
    }
    case Writer::WorksheetInProgress: {
        Worksheet sheet;
        sheet.add(s.root(), QStringLiteral("Übungen/_001"));
        // The worksheet shows no dialog; its refusal comes back through error.
        sheet.save(s.root(), &error);
        return error;
    }
    case Writer::WorksheetSources: {
        Worksheet sheet;
        // The title becomes the name of the sheet's folder: the rows for this writer plant their
        // links at or below .blatt/Übungsblatt.
        sheet.title = QStringLiteral("Übungsblatt");
        sheet.add(s.root(), QStringLiteral("Übungen/_001"));
        WorksheetMaker(s.values, s.dialogs).run(sheet);
        return s.shown();
    }
    case Writer::BookSources:
        s.load();
        MakeBooks(s.root(), s.tree.first(), s.dialogs);
        return s.shown();
    case Writer::WebPage:
        s.load();
        MakeWebNav(s.root(), s.tree.first(), s.dialogs);
        return s.shown();
    case Writer::EbookPages:
    case Writer::EbookScratch: {
        s.load();
        // The other writers keep the missing tools of Sample, but the e-book needs a chain of
        // programs that can be run. The fake one is put into a copy of the values, and chain has
        // to live until run() returns.
        const FakePageChain chain;
        ProgramValues values = s.values;
        values.MikTexDir = chain.bin();
        EbookMaker(values, s.dialogs).run(s.tree.first());
        return s.shown();
    }
    case Writer::TaskPdf: {
        const QString built = s.away.file(QStringLiteral("gebaut.pdf"), "%PDF-1.4\nneu\n%%EOF\n");
        BuiltPdf::Install(built, s.root() + QStringLiteral("Übungen/_003/Aufgabe.pdf"), s.root(), &error);
        return error;
    }
    case Writer::BatchScript:
        BatchScript::write(s.values, &error);
        return error;
    case Writer::NewEntries: {
        s.load();
        // A topic that became a link out of the collection after the tree was read.
        TreeNode *topic = s.tree.append(nullptr, QStringLiteral("Draußen"), s.root() + QStringLiteral("Draußen"),
                                        NodeKind::Topic);
        EntryCreator creator(s.tree, s.dialogs);
        creator.task(topic, QStringLiteral("Neue Aufgabe"));
        creator.topicInside(topic, QStringLiteral("Neues Thema"));
        return s.shown();
    }
    case Writer::TemplateCopy:
        // This function reports by its return value alone, so the result is turned into text for
        // the caller: "kopiert" for a copy made, empty for a refusal.
        return CopyTemplate(s.root() + QStringLiteral("Aufgabe.tex"), s.root() + QStringLiteral("Übungen/_003/Aufgabe.tex"),
                            s.root())
            ? QStringLiteral("kopiert")
            : QString();
    case Writer::EditorSave: {
        s.load();
        // The loader leaves a source leading out of the collection out; this one became
        // a link after the tree was read.
        const QString path = s.root() + QStringLiteral("Übungen/_002/Loesung.tex");
        TreeNode *source = s.node(QStringLiteral("Übungen/_002/Loesung.tex"));
        // Appending the node by hand rebuilds what an open window would still hold: an entry that
        // was an ordinary file when the tree was read. If the loader did keep the source, its own
        // node is used.
        if (!source)
            source = s.tree.append(s.node(QStringLiteral("Übungen/_002")), Layout::SolutionSource, path,
                                   NodeKind::Source);
        SourcePane pane(s.dialogs);
        pane.setRootDir(s.root());
        // The pane asks for the selected node through this function, so it is set before the
        // source is loaded.
        pane.setSelectedNode([source] { return source; });
        pane.loadSource(source);
        // click() does nothing on a disabled button, so the group is enabled before the mode is
        // switched.
        pane.editModeGroup()->setEnabled(true);
        pane.findChild<QButtonGroup *>(QStringLiteral("editModeButtons"))->button(SourcePane::ModeIntern)->click();
        pane.editor()->moveCursor(QTextCursor::End);
        // Changes the text so that it differs from the file and save() has something to write.
        pane.editor()->insertPlainText(QStringLiteral("mehr"));
        pane.save();
        return s.shown();
    }
    }
    // Each case above returns, so this serves just a value without a case of its own.
    return error;
}

} // namespace

// Lets the two enums be used as columns of the test tables. The macro has to stand outside the
// unnamed namespace and before the first use of the types.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Away)

class TestCollectionWriters : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row. Each run builds a new Sample, so a planted link does not reach the next row.
    void linkOutOfTheCollectionRefused_data();
    void linkOutOfTheCollectionRefused();
    void writeRule_data();
    void writeRule();
    void writesInsideStillWork();
};

// The values of a row must follow the order of the columns. An empty "named" skips the check for a
// path, and an empty "says" matches whatever comes back, which leaves such a row to the snapshots.
void TestCollectionWriters::linkOutOfTheCollectionRefused_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<QString>("place"); // the link, relative to the root
    QTest::addColumn<Away>("to");
    QTest::addColumn<QString>("named"); // what the message names, relative to the root
    QTest::addColumn<QString>("says");  // part of the message or of the reason returned
    QTest::addColumn<bool>("untouched"); // nothing at all in the collection changes

    const QString out = QStringLiteral("aus der Sammlung hinaus");
    // Aufgabe.diz, where the label is stored, is itself replaced by the link, so the new label
    // would end up in the file outside.
    QTest::newRow("task label, F2") << Writer::TaskLabel << "Übungen/_001/Aufgabe.diz" << Away::File
                                    << "Übungen/_001/Aufgabe.diz" << out << true;
    // The rename itself goes ahead; the lists out there are not followed.
    QTest::newRow("usage list, sheet folder") << Writer::UsageListsFollowingARename << ".blatt/Blatt"
                                              << Away::FolderWithLists << ".blatt/Blatt/Aufgaben.lst" << out
                                              << false;
    // The link sits one level higher than in the row before, yet the message has to name the same
    // list: the path is given as seen from the collection, not as resolved.
    QTest::newRow("usage lists, worksheet folder") << Writer::UsageListsFollowingARename << ".blatt"
                                                   << Away::FolderWithLists << ".blatt/Blatt/Aufgaben.lst" << out
                                                   << false;
    QTest::newRow("worksheet in progress, folder") << Writer::WorksheetInProgress << ".blatt" << Away::Folder << ""
                                                   << out << true;
    QTest::newRow("worksheet in progress, file") << Writer::WorksheetInProgress << ".blatt/Arbeitsblatt.txt"
                                                 << Away::File << "" << out << true;
    // The target does not exist, so the refusal must come from the link itself and not from what
    // it leads to.
    QTest::newRow("worksheet in progress, link to nowhere")
        << Writer::WorksheetInProgress << ".blatt/Arbeitsblatt.txt" << Away::Nowhere << "" << out << true;
    QTest::newRow("worksheet, sheet folder") << Writer::WorksheetSources << ".blatt/Übungsblatt" << Away::Folder
                                             << ".blatt/Übungsblatt" << out << true;
    QTest::newRow("worksheet, source") << Writer::WorksheetSources << ".blatt/Übungsblatt/BlattLoes.tex"
                                       << Away::File << ".blatt/Übungsblatt/BlattLoes.tex" << out << true;
    // The link takes the place of a picture that the maker numbers itself. The names of such
    // copies have to be checked too, not just the fixed ones.
    QTest::newRow("worksheet, picture") << Writer::WorksheetSources << ".blatt/Übungsblatt/lImage001.eps"
                                        << Away::File << ".blatt/Übungsblatt/lImage001.eps" << out << true;
    // A link under the temporary name is enough for a refusal, even though Blatt.pdf itself has
    // nothing planted.
    QTest::newRow("worksheet, pending PDF") << Writer::WorksheetSources << ".blatt/Übungsblatt/.Blatt.pdf.neu"
                                            << Away::Nowhere << ".blatt/Übungsblatt/.Blatt.pdf.neu" << out << true;
    QTest::newRow("worksheet, usage list") << Writer::WorksheetSources << ".blatt/Übungsblatt/Aufgaben.lst"
                                           << Away::File << ".blatt/Übungsblatt/Aufgaben.lst" << out << true;
    // The link is the folder, but the message names the first file that would have gone into it.
    QTest::newRow("books, folder") << Writer::BookSources << ".book" << Away::Folder << ".book/aBook.tex" << out
                                   << true;
    // One bad target refuses the whole run: the last column demands that aBook.tex is not written
    // either, though nothing stands in its way. The targets therefore have to be checked before
    // the first write.
    QTest::newRow("books, one book") << Writer::BookSources << ".book/gBook.tex" << Away::File << ".book/gBook.tex"
                                     << out << true;
    QTest::newRow("books, picture") << Writer::BookSources << ".book/lImage001.eps" << Away::File
                                    << ".book/lImage001.eps" << out << true;
    QTest::newRow("web page, folder") << Writer::WebPage << ".web" << Away::Folder << ".web/zet-nav-de.html" << out
                                      << true;
    // The link replaces a folder in the middle of the path, so looking at the last part alone
    // would miss it: .web/Übungen/_001/Aufgabe.pdf is refused because of .web/Übungen.
    QTest::newRow("web page, mirror folder") << Writer::WebPage << ".web/Übungen" << Away::Folder
                                             << ".web/Übungen/_001/Aufgabe.pdf" << out << true;
    // Sample gives _002 no PDF of its own, yet a link at its mirrored place must be refused all
    // the same.
    QTest::newRow("web page, mirrored PDF") << Writer::WebPage << ".web/Übungen/_002/Aufgabe.pdf" << Away::File
                                            << ".web/Übungen/_002/Aufgabe.pdf" << out << true;
    QTest::newRow("web page, whole page") << Writer::WebPage << ".web/index.html" << Away::File << ".web/index.html"
                                          << out << true;
    QTest::newRow("web page, pixel folder") << Writer::WebPage << ".web/tree-menu" << Away::Folder
                                            << ".web/tree-menu/trans.gif" << out << true;
    QTest::newRow("e-book, folder") << Writer::EbookPages << ".ebook" << Away::Folder << ".ebook/A_00001.html"
                                    << out << true;
    QTest::newRow("e-book, style sheet") << Writer::EbookPages << ".ebook/L_00002.css" << Away::File
                                         << ".ebook/L_00002.css" << out << true;
    // The programs write in a scratch folder of their own, never in the root.
    QTest::newRow("e-book, latex log") << Writer::EbookScratch << "UebAufgH.log" << Away::File << "" << "" << false;
    // The link is the task folder itself; run() then installs an Aufgabe.pdf below it, which would
    // land in the folder outside.
    QTest::newRow("task PDF, task folder") << Writer::TaskPdf << "Übungen/_003" << Away::Folder << "" << out
                                           << true;
    QTest::newRow("batch script") << Writer::BatchScript << "mkpdf.sh" << Away::File << "" << out << true;
    // Both the new task and the new topic would be folders made through the link. The expected
    // text is the one for a folder that could not be created, not the one about leaving the
    // collection.
    QTest::newRow("new task and topic") << Writer::NewEntries << "Draußen" << Away::Folder << ""
                                        << Texts::CannotCreateEntryDirectory << true;
    // CopyTemplate() gives no reason, so this row rests on the snapshots: the link stays as
    // planted and its target keeps its content.
    QTest::newRow("template copy") << Writer::TemplateCopy << "Übungen/_003/Aufgabe.tex" << Away::File << "" << ""
                                   << true;
    QTest::newRow("editor save") << Writer::EditorSave << "Übungen/_002/Loesung.tex" << Away::File
                                 << "Übungen/_002/Loesung.tex" << out << true;
}

void TestCollectionWriters::linkOutOfTheCollectionRefused()
{
    QFETCH(Writer, writer);
    QFETCH(QString, place);
    QFETCH(Away, to);
    QFETCH(QString, named);
    QFETCH(QString, says);
    QFETCH(bool, untouched);

    Sample s;
    // The order matters: the link is planted before the snapshots, so it counts as part of the
    // starting state, and the writer runs after them.
    s.plant(place, to);
    const QMap<QString, QByteArray> collection = SnapshotOf(s.root());
    const QMap<QString, QByteArray> outside = SnapshotOf(s.away.root());

    const QString shown = run(writer, s);
    // Holds for each row, including those where the collection may change: nothing outside is
    // altered, added or removed.
    QCOMPARE(SnapshotOf(s.away.root()), outside);
    if (untouched)
        QCOMPARE(SnapshotOf(s.root()), collection);
    QVERIFY2(shown.contains(says), qPrintable(shown));
    if (!named.isEmpty())
        QVERIFY2(shown.contains(s.root() + named), qPrintable(shown));
}

void TestCollectionWriters::writeRule_data()
{
    QTest::addColumn<QString>("path"); // relative to the root
    QTest::addColumn<bool>("allowed");
    QTest::newRow("file") << "Übungen/_001/Aufgabe.diz" << true;
    QTest::newRow("new file") << "Übungen/_001/neu.tex" << true;
    QTest::newRow("new file in new folders") << ".book/neu/tiefer/aBook.tex" << true;
    // The path of a folder still to be made may end in a delimiter; the empty last part must not
    // spoil the answer.
    QTest::newRow("trailing delimiter") << "Übungen/neu/" << true;
    QTest::newRow("link to a file inside") << "innen.tex" << true;
    // Verweis leads to Übungen, so this is Übungen/_001/Aufgabe.tex by another way. A link as such
    // is no reason to refuse; where it ends decides.
    QTest::newRow("through a link to a folder inside") << "Verweis/_001/Aufgabe.tex" << true;
    // The root joined with an empty path is the root, and writing is allowed below it, not to it.
    QTest::newRow("the root itself") << "" << false;
    QTest::newRow("through a link out") << "Draußen/neu.tex" << false;
    // Neither a nor b exists, so the answer has to come from the nearest part that does, which is
    // the link.
    QTest::newRow("new folders below a link out") << "Draußen/a/b/neu.tex" << false;
    QTest::newRow("link to a file outside") << "fremd.tex" << false;
    QTest::newRow("link leading nowhere") << "nirgends.tex" << false;
    QTest::newRow("new file below a link leading nowhere") << "nirgends.tex/neu" << false;
    // The first ".." leads from Übungen back to the root, the second above it.
    QTest::newRow("climbing out") << "Übungen/../../neu.tex" << false;
    // Read as text this would be x.tex in the root, but neu does not exist, so there is no folder
    // to climb from and the path is refused.
    QTest::newRow("climbing in a new folder") << "neu/../x.tex" << false;
    // The system climbs from where the link leads, not from the link.
    QTest::newRow("after a link out, climbing back") << "Draußen/../neu.tex" << false;
}

void TestCollectionWriters::writeRule()
{
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    Sample s;
    QVERIFY(QFile::link(s.root() + QStringLiteral("Übungen/_001/Aufgabe.tex"), s.root() + QStringLiteral("innen.tex")));
    QVERIFY(QFile::link(s.root() + QStringLiteral("Übungen"), s.root() + QStringLiteral("Verweis")));
    // Leads to ziel in the other folder. Draußen/../neu.tex therefore means neu.tex beside ziel,
    // outside the collection, although the text of the path looks like a file in the root.
    s.plant(QStringLiteral("Draußen"), Away::Folder);
    QVERIFY(QFile::link(s.away.file(QStringLiteral("fremd.tex"), "x"), s.root() + QStringLiteral("fremd.tex")));
    // The target "weg" is not created, which leaves a link to nowhere.
    QVERIFY(QFile::link(s.away.root() + QStringLiteral("weg"), s.root() + QStringLiteral("nirgends.tex")));

    QString reason;
    QCOMPARE(MayWriteInRoot(s.root() + path, s.root(), &reason), allowed);
    // The reason stays empty when the write is allowed. The refusals share one text, even for the
    // root itself and for climbing paths.
    QCOMPARE(reason, allowed ? QString() : Texts::LeadsOutOfCollection);
    // The check for a whole list must agree with the single one: with one path given, the result
    // is empty exactly when that path is allowed.
    QCOMPARE(RefusedWrites({s.root() + path}, s.root()).isEmpty(), allowed);
    // The root given without its delimiter, or reached through a link, is the same root.
    QCOMPARE(MayWriteInRoot(s.root() + path, ExcludeBackslash(s.root())), allowed);
    // The path still goes through the real root while the root is now given through a link, so
    // comparing the beginnings of the two texts would refuse everything.
    QVERIFY(QFile::link(ExcludeBackslash(s.root()), s.away.root() + QStringLiteral("sammlung")));
    QCOMPARE(MayWriteInRoot(s.root() + path, s.away.root() + QStringLiteral("sammlung")), allowed);
}

// The counterpart of the table: a rule that refused too much would pass there and fail here. The
// writers run one after another on the same Sample, as they would in a collection in use.
void TestCollectionWriters::writesInsideStillWork()
{
    // The writers of the table with nothing planted write as before.
    Sample s;
    // Read once, before the writers add their folders, so the books and the web page start from
    // the same tree.
    s.load();
    QVERIFY(MakeBooks(s.root(), s.tree.first(), s.dialogs));
    // The copy has a new name but must keep the bytes of bild.eps.
    QCOMPARE(readAll(s.root() + QStringLiteral(".book/lImage001.eps")), QByteArray("%!PS bild"));
    QVERIFY(MakeWebNav(s.root(), s.tree.first(), s.dialogs));
    QCOMPARE(readAll(s.root() + QStringLiteral(".web/Übungen/_001/Aufgabe.pdf")), QByteArray("%PDF-1.4\n%%EOF\n"));
    Worksheet sheet;
    sheet.title = QStringLiteral("Übungsblatt");
    QVERIFY(sheet.add(s.root(), QStringLiteral("Übungen/_001")));
    QVERIFY(sheet.save(s.root()));
    // The tools folder of Sample does not exist, so typesetting is switched off; run() still has
    // to report the sheet as written.
    s.values.noTeX = true;
    QVERIFY(WorksheetMaker(s.values, s.dialogs).run(sheet).written);
    QCOMPARE(readAll(s.root() + QStringLiteral(".blatt/Übungsblatt/aImage001.eps")), QByteArray("%!PS bild"));
    QString error;
    QVERIFY2(BatchScript::write(s.values, &error), qPrintable(error));
    CollectionEditor editor(s.tree, s.dialogs);
    // Renaming a task changes the label in Aufgabe.diz and leaves its folder at _001, so the file
    // is read back under the old path.
    QVERIFY(editor.rename(s.node(QStringLiteral("Übungen/_001")), QStringLiteral("Neu")));
    QCOMPARE(readAll(s.root() + QStringLiteral("Übungen/_001/Aufgabe.diz")), QByteArray("Neu\r\n"));
    // Covers all the writers above, since they share the one dialogs object.
    QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning), QStringList());
}

// Provides main() with an application object, which the widgets of the editor case need.
QTEST_MAIN(TestCollectionWriters)
#include "tst_collectionwriters.moc"
