// Renaming, moving, copying and deleting entries with everything that points at them,
// and the label and full-text searches.
#include "collection/collectioneditor.h"
#include "collection/collectiontree.h"
#include "collection/fulltextsearch.h"
#include "collection/treeloader.h"
#include "collection/treesearch.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "treetools.h"
#include "publish/usagelist.h"
#include "publish/worksheet.h"
#include "publish/worksheetpathfollower.h"
#include "util/ansicodec.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

namespace {

// Reads raw bytes without text translation, so encodings, byte order marks and CR LF can be
// compared exactly. A file that cannot be opened gives an empty array, the same result as an empty
// file.
QByteArray bytesOf(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Brings the tree in line with the folder on disk. Tests that write more files after the Sample
// was built call it again, and look up their nodes only after that.
void load(CollectionTree &tree, const QString &root)
{
    tree.setRootDir(root);
    LoadCollection(tree);
}

// A small collection: a topic with two tasks, a second topic with a link into the
// first, and a task in a subtopic.
struct Sample {
    // The order of the members matters: they are destroyed in reverse, so the editor goes before
    // the follower, the dialogs and the tree it was given, and the fixture goes last.
    Fixture fx;
    CollectionTree tree;
    FakeDialogs dialogs;
    std::unique_ptr<WorksheetPathFollower> follower;
    std::unique_ptr<CollectionEditor> editor;

    // Writes the files first, then loads the tree, then builds the editor on the loaded tree.
    // Whatever a test writes later is a change on disk that the tree does not know until load()
    // runs again.
    Sample()
    {
        fx.task(QStringLiteral("Übungen/_001"), QStringLiteral("Erste Übung"));
        fx.file(QStringLiteral("Übungen/_001/Aufgabe.tex"), "Berechne die Ableitung.\r\n");
        fx.file(QStringLiteral("Übungen/_001/Loesung.tex"), "Die Ableitung ist $2x$.\r\n");
        fx.task(QStringLiteral("Übungen/_002"), QStringLiteral("Zweite Übung"));
        fx.task(QStringLiteral("Übungen/Teil/_001"), QStringLiteral("Tiefe Übung"));
        fx.task(QStringLiteral("Vektoren/_001"), QStringLiteral("Vektor"));
        // A link line names its target relative to the collection's root, with backslashes,
        // whatever folder the link itself lies in.
        fx.link(QStringLiteral("Vektoren/_002"), QStringLiteral("Verweis"), QStringLiteral("Übungen\\_001"));
        load(tree, fx.root());
        // The editor gets a plain pointer to the follower; the Sample keeps the ownership.
        follower = std::make_unique<WorksheetPathFollower>(fx.root(), dialogs);
        editor = std::make_unique<CollectionEditor>(tree, dialogs, follower.get());
    }

    // Finds by label, not by path, so a test must know which node it gets when two share a label.
    // The result can be null, as the checks in some tests show.
    TreeNode *node(const QString &label) const { return NodeByLabel(tree, label); }

    // The tree after the operations is the tree a fresh load gives.
    bool matchesReload() const
    {
        // Compares memory with disk: an operation that changed only the nodes or only the files
        // makes the two dumps differ. On a mismatch both are printed, since the bare result would
        // not show where they part.
        CollectionTree fresh;
        load(fresh, fx.root());
        const QStringList a = DumpTree(tree);
        const QStringList b = DumpTree(fresh);
        if (a != b)
            qWarning().noquote() << "tree:\n" << a.join(u'\n') << "\nreload:\n" << b.join(u'\n');
        return a == b;
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// one of the same name. Tests that need a collection build their own Sample, so they share no
// files in it; the environment and the trash are shared by the whole run.
class TestCollectionEditing : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The desktop's trash of the tests lies in a temporary place.
        static QTemporaryDir home;
        // QStandardPaths derives its generic data folder from this variable, so it has to be set
        // before the first entry is trashed. The directory is static because it must outlive this
        // function and last for the whole run.
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }

    void renameTopicRewritesLinks_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("expected");
        // 0xDC is Ü in Windows-1252. The literal is split after it because a hex escape takes in
        // every hex digit that follows, and the b of "bungen" is one.
        QTest::newRow("Windows-1252, CR LF") << QByteArray("\xdc" "bungen\\_001\r\n")
                                             << QByteArray("Gr\xf6" "\xdf" "ere \xdc" "bungen\\_001\r\n");
        QTest::newRow("UTF-8 with mark") << QByteArray("\xef\xbb\xbf" "\xc3\x9c" "bungen\\_001\r\n")
                                         << QByteArray("\xef\xbb\xbf" "Gr\xc3\xb6\xc3\x9f" "ere \xc3\x9c" "bungen\\_001\r\n");
        // The file's own line end is kept: LF stays LF and does not become CR LF.
        QTest::newRow("LF only") << QByteArray("\xdc" "bungen\\_001\n")
                                 << QByteArray("Gr\xf6\xdf" "ere \xdc" "bungen\\_001\n");
        // Without a line end there is nothing to keep, so the rewritten line ends in CR LF.
        QTest::newRow("no line end") << QByteArray("\xdc" "bungen\\_001")
                                     << QByteArray("Gr\xf6\xdf" "ere \xdc" "bungen\\_001\r\n");
    }
    // Renaming a topic has to rewrite link files in other topics. Each row gives the link file's
    // bytes before and the bytes expected afterwards, so a change of encoding, mark or line end
    // fails as surely as a wrong path.
    void renameTopicRewritesLinks()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, expected);
        Sample s;
        const QString dirFile = s.fx.root() + QStringLiteral("Vektoren/_002/Aufgabe.dir");
        // Replaces the link file the Sample wrote with the row's exact bytes; the load after it
        // builds the tree from them.
        s.fx.file(QStringLiteral("Vektoren/_002/Aufgabe.dir"), stored);
        load(s.tree, s.fx.root());
        QVERIFY(s.editor->rename(s.node(QStringLiteral("Übungen")), QStringLiteral("Größere Übungen")));
        // A rename can return true and still have shown something, so the dialogs are checked on
        // their own.
        QVERIFY2(s.dialogs.shown.isEmpty(), qPrintable(s.dialogs.texts(FakeDialogs::Kind::Warning).join(u'\n')));
        QCOMPARE(bytesOf(dirFile), expected);
        QVERIFY(QFileInfo(s.fx.root() + QStringLiteral("Größere Übungen/_001")).isDir());
        QVERIFY(s.matchesReload());
        // The path of a link's node is the folder of its target, not the folder that holds the
        // link file. It has to follow the rename as well as the line on disk does.
        QCOMPARE(s.node(QStringLiteral("Verweis"))->path(), s.fx.root() + QStringLiteral("Größere Übungen/_001"));
    }

    void linkToNonAnsiTargetSwitchesToUtf8()
    {
        Sample s;
        // The sign ∑ does not exist in Windows-1252, so the line cannot keep that encoding. The
        // file changes to UTF-8 with a mark, and the line end stays CR LF.
        QVERIFY(s.editor->rename(s.node(QStringLiteral("Übungen")), QStringLiteral("Übungen ∑")));
        QCOMPARE(bytesOf(s.fx.root() + QStringLiteral("Vektoren/_002/Aufgabe.dir")),
                 QByteArray("\xef\xbb\xbf") + QStringLiteral("Übungen ∑\\_001\r\n").toUtf8());
        QVERIFY(s.matchesReload());
    }

    void renameTaskKeepsEncodingAndLineEnd_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<QByteArray>("expected");
        // Each row stores a description in one encoding and expects the new label in the same one:
        // Ü is the single byte DC here and the pair C3 9C in the UTF-8 row.
        QTest::newRow("Windows-1252") << QByteArray("Erste \xdc" "bung\r\n") << QByteArray("Neue \xdc" "bung\r\n");
        QTest::newRow("UTF-8 with mark, LF") << QByteArray("\xef\xbb\xbf" "Erste\n")
                                             << QByteArray("\xef\xbb\xbf" "Neue \xc3\x9c" "bung\n");
    }
    void renameTaskKeepsEncodingAndLineEnd()
    {
        QFETCH(QByteArray, stored);
        QFETCH(QByteArray, expected);
        Sample s;
        const QString diz = s.fx.file(QStringLiteral("Übungen/_001/Aufgabe.diz"), stored);
        load(s.tree, s.fx.root());
        // The label to look for comes from the row's own bytes: decoded and stripped of the line
        // end, they give "Erste Übung" in the first row and "Erste" in the second.
        TreeNode *task = NodeByLabel(s.tree, DecodeText(stored, nullptr).trimmed());
        QVERIFY(task);
        QVERIFY(s.editor->rename(task, QStringLiteral("Neue Übung")));
        QCOMPARE(bytesOf(diz), expected);
        // The node fetched before the rename is used again: renaming a task changes the label in
        // place and does not replace the node.
        QCOMPARE(task->label, QStringLiteral("Neue Übung"));
        QVERIFY(s.matchesReload());
    }

    void renameLinkTaskWritesItsOwnDescription()
    {
        Sample s;
        QVERIFY(s.editor->rename(s.node(QStringLiteral("Verweis")), QStringLiteral("Anderer Verweis")));
        // A link task has a description file of its own beside the link file. The new label goes
        // there, and the target's description must stay as it was.
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Vektoren/_002/Aufgabe.diz")), QStringLiteral("Anderer Verweis"));
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Übungen/_001/Aufgabe.diz")), QStringLiteral("Erste Übung"));
        QVERIFY(s.matchesReload());
    }

    // With _001, _002 and _004 present, the first free number is 3, so the task fills the gap and
    // does not become _005. Three places that name it must follow: a link, the worksheet in
    // progress and a usage list.
    void moveTaskTakesFirstFreeNumber()
    {
        Sample s;
        s.fx.task(QStringLiteral("Vektoren/_004"), QStringLiteral("Vierte"));
        // The worksheet in progress and a made worksheet's usage list name the task.
        s.fx.file(QStringLiteral(".blatt/Arbeitsblatt.txt"),
                  "\xef\xbb\xbf" + QStringLiteral("Blatt\r\nÜbungen\\_001\r\nÜbungen\\_002\r\n").toUtf8());
        // The usage list holds its paths with forward slashes, whereas the worksheet and the link
        // files are written with backslashes. A move has to serve both forms.
        UsageList used;
        used.made = QDateTime::currentDateTime();
        used.title = QStringLiteral("Test");
        used.relPaths = {QStringLiteral("Übungen/_001")};
        QDir().mkpath(s.fx.root() + QStringLiteral(".blatt/Test"));
        QVERIFY(used.write(s.fx.root() + QStringLiteral(".blatt/Test/Aufgaben.lst")));
        load(s.tree, s.fx.root());

        QVERIFY(s.editor->move(s.node(QStringLiteral("Erste Übung")), s.node(QStringLiteral("Vektoren"))));
        QVERIFY(QFileInfo(s.fx.root() + QStringLiteral("Vektoren/_003/Aufgabe.tex")).isFile());
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Vektoren/_002/Aufgabe.dir")), QStringLiteral("Vektoren\\_003"));
        QVERIFY(s.matchesReload());
        QCOMPARE(s.node(QStringLiteral("Erste Übung"))->parent(), s.node(QStringLiteral("Vektoren")));

        // Loaded from disk, so this checks what was saved and not an object in memory. The count
        // of 2 shows that the entry was replaced in place, neither dropped nor added a second
        // time.
        Worksheet sheet;
        QVERIFY(sheet.load(s.fx.root()));
        QCOMPARE(sheet.count(), 2);
        QCOMPARE(sheet.entries().at(0).relPath, QStringLiteral("Vektoren/_003"));
        // Reads into the object that still holds the old path, so the comparison passes only if
        // read() replaces the list with the contents of the file.
        QVERIFY(used.read(s.fx.root() + QStringLiteral(".blatt/Test/Aufgaben.lst")));
        QCOMPARE(used.relPaths, QStringList{QStringLiteral("Vektoren/_003")});
    }

    void moveTopicCarriesLinksInside()
    {
        Sample s;
        // A link inside the moved topic to a task inside it, and one from outside.
        s.fx.link(QStringLiteral("Übungen/Teil/_002"), QStringLiteral("Innen"), QStringLiteral("Übungen\\_002"));
        load(s.tree, s.fx.root());
        QVERIFY(s.editor->move(s.node(QStringLiteral("Übungen")), s.node(QStringLiteral("Vektoren"))));
        // The link file moved along with the topic, and its line must change too, because lines
        // start at the root: "Übungen\_002" becomes "Vektoren\Übungen\_002".
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Vektoren/Übungen/Teil/_002/Aufgabe.dir")),
                 QStringLiteral("Vektoren\\Übungen\\_002"));
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Vektoren/_002/Aufgabe.dir")),
                 QStringLiteral("Vektoren\\Übungen\\_001"));
        QVERIFY(s.matchesReload());
        // And back to the top level.
        QVERIFY(s.editor->move(s.node(QStringLiteral("Übungen")), nullptr));
        QVERIFY(s.matchesReload());
    }

    void moveLinkTaskKeepsItsTarget()
    {
        Sample s;
        // Only the link moves. It becomes _002 because Teil already has a _001, and its line stays
        // as it is, since it does not depend on where the link lies.
        QVERIFY(s.editor->move(s.node(QStringLiteral("Verweis")), s.node(QStringLiteral("Teil"))));
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Übungen/Teil/_002/Aufgabe.dir")), QStringLiteral("Übungen\\_001"));
        QVERIFY(s.matchesReload());
    }

    void renameTopicRefusesNamesWindowsCannotHold_data()
    {
        QTest::addColumn<QString>("name");
        // Windows reserves device names in any case, and with an extension too, which is why
        // "nul.txt" and "lpt1" are refused like "CON".
        QTest::newRow("device") << "CON";
        QTest::newRow("device with extension") << "nul.txt";
        QTest::newRow("numbered device") << "lpt1";
        // The name has to be refused as it was typed. Trimming it without a word would give
        // "Übungen", the name the topic already has.
        QTest::newRow("trailing blank") << "Übungen ";
        QTest::newRow("leading blank") << " Übungen";
        QTest::newRow("trailing dot") << "Übungen.";
        QTest::newRow("question mark") << "Übungen?";
        QTest::newRow("hidden") << ".Übungen";
    }
    void renameTopicRefusesNamesWindowsCannotHold()
    {
        QFETCH(QString, name);
        Sample s;
        // The dump taken before the call shows that a refusal leaves no half-done change in the
        // tree; the reload afterwards shows the same for the disk.
        const QStringList before = DumpTree(s.tree);
        QVERIFY(!s.editor->rename(s.node(QStringLiteral("Übungen")), name));
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning), QStringList{Texts::InvalidTopicName(name)});
        QCOMPARE(DumpTree(s.tree), before);
        QVERIFY(s.matchesReload());
    }

    void refusedMoves_data()
    {
        QTest::addColumn<QString>("node");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("message");
        // The expected warning is part of each row, so a move refused for the wrong reason fails
        // as well.
        QTest::newRow("into itself") << "Übungen" << "Übungen" << Texts::MoveIntoItself;
        QTest::newRow("below itself") << "Übungen" << "Teil" << Texts::MoveIntoItself;
        QTest::newRow("onto a task") << "Vektor" << "Zweite Übung" << Texts::MoveOnlyIntoTopic;
        QTest::newRow("onto a source") << "Vektor" << "Aufgabe.tex" << Texts::MoveOnlyIntoTopic;
        QTest::newRow("name taken") << "Teil" << "Vektoren" << Texts::NameTaken(QStringLiteral("Teil"));
        // The real text contains the path of the fixture, which does not exist yet while the rows
        // are built. "outside" marks the row, and the test puts the full message together itself.
        QTest::newRow("out of the collection") << "Vektor" << "Draußen" << QString("outside");
    }
    void refusedMoves()
    {
        QFETCH(QString, node);
        QFETCH(QString, target);
        QFETCH(QString, message);
        Sample s;
        // Takes the name Teil inside Vektoren for the "name taken" row. The rows that say Teil
        // mean the one below Übungen, so the lookup by label has to yield that one.
        s.fx.dir(QStringLiteral("Vektoren/Teil"));
        QTemporaryDir outside;
        // A symbolic link to a folder outside the collection. It appears in the tree like a topic,
        // but moving a task into it would carry files out of the root.
        QVERIFY(QFile::link(outside.path(), s.fx.root() + QStringLiteral("Draußen")));
        load(s.tree, s.fx.root());
        const QStringList before = DumpTree(s.tree);
        // Makes sure that both labels were found; otherwise a misspelt row would hand a null
        // pointer to move(), where null as the target means the top level.
        QVERIFY(s.node(node) && s.node(target));
        QVERIFY(!s.editor->move(s.node(node), s.node(target)));
        const QStringList warnings = s.dialogs.texts(FakeDialogs::Kind::Warning);
        QCOMPARE(warnings.size(), 1);
        if (message == QLatin1String("outside"))
            QCOMPARE(warnings.first(), Texts::OutsideTheCollection(s.fx.root() + QStringLiteral("Draußen")));
        else
            QCOMPARE(warnings.first(), message);
        QCOMPARE(DumpTree(s.tree), before);
        QVERIFY(QDir(outside.path()).isEmpty());
        QVERIFY(s.matchesReload());
    }

    void changedOnDiskIsRefused()
    {
        // Here the tree is deliberately not loaded again after the changes on disk, since that gap
        // is what the editor has to notice.
        Sample s;
        // A colleague added a task since the load.
        s.fx.task(QStringLiteral("Vektoren/_003"), QStringLiteral("Neu von nebenan"));
        // The tree knows only _001 and _002 in Vektoren, so the number it would take is _003,
        // which now exists on disk. The warning names the target folder and the task stays where
        // it was.
        QVERIFY(!s.editor->move(s.node(QStringLiteral("Erste Übung")), s.node(QStringLiteral("Vektoren"))));
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning),
                 QStringList{Texts::ChangedOnDisk(s.fx.root() + QStringLiteral("Vektoren"))});
        QVERIFY(QFileInfo(s.fx.root() + QStringLiteral("Übungen/_001")).isDir());

        // A description edited elsewhere after the load.
        const QString diz = s.fx.root() + QStringLiteral("Übungen/_002/Aufgabe.diz");
        QFile f(diz);
        QVERIFY(f.open(QIODevice::ReadWrite));
        // Only the time changes, not the contents. Five seconds ahead makes it differ from the
        // loaded time even where a file system keeps coarse times; the file has to be open for
        // setFileTime to work.
        QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
        f.close();
        QVERIFY(!s.editor->rename(s.node(QStringLiteral("Zweite Übung")), QStringLiteral("X")));
        // The warning about the move is still in the list, so the newest one is taken.
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning).last(), Texts::ChangedOnDisk(diz));
        QCOMPARE(ReadFirstLine(diz), QStringLiteral("Zweite Übung"));

        // The program's own changes do not count: two renames in a row.
        QVERIFY(s.editor->rename(s.node(QStringLiteral("Erste Übung")), QStringLiteral("A")));
        QVERIFY(s.editor->rename(s.node(QStringLiteral("A")), QStringLiteral("B")));
        // Copying adds a folder to Übungen, and the move after it takes that folder out again.
        // Both work only if the editor notes its own changes as known. Teil is the target because
        // Vektoren still holds a task the tree has not seen.
        QVERIFY(s.editor->copyTask(s.node(QStringLiteral("B"))));
        QVERIFY(s.editor->move(s.node(QStringLiteral("B (Kopie)")), s.node(QStringLiteral("Teil"))));
    }

    // Every spelling of a link line the loader resolves to Übungen\_001 is followed: a
    // link topic shows the link a second time, and each link file is named once.
    void linkSpellingsAreFollowed_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("operation");
        const QStringList lines = {QStringLiteral("Übungen\\_001"), QStringLiteral("Übungen\\.\\_001"),
                                   QStringLiteral("Übungen\\\\_001"), QStringLiteral(".\\Übungen\\_001"),
                                   QStringLiteral("Vektoren\\..\\Übungen\\_001")};
        // Four operations with five spellings each make 20 rows, and each row's name shows both.
        for (const char *operation : {"move task", "rename topic", "trash, keep links", "trash with links"}) {
            for (const QString &line : lines)
                QTest::addRow("%s: %s", operation, qPrintable(line)) << line << QString::fromLatin1(operation);
        }
    }
    void linkSpellingsAreFollowed()
    {
        QFETCH(QString, line);
        QFETCH(QString, operation);
        Sample s;
        s.fx.link(QStringLiteral("Vektoren/_002"), QStringLiteral("Verweis"), line);
        // A link to a whole topic: loading it shows the contents of Vektoren again below Sicht, so
        // the one link file in Vektoren/_002 has two nodes.
        s.fx.link(QStringLiteral("Sicht/_001"), QStringLiteral("Alle Vektoren"), QStringLiteral("Vektoren"));
        load(s.tree, s.fx.root());
        const QString dirFile = s.fx.root() + QStringLiteral("Vektoren/_002/Aufgabe.dir");
        int shown = 0;
        // The comparison adds 0 or 1 for each node. The count of 2 confirms the double display,
        // without which the rest would not test that a link file is handled once.
        s.tree.forEach([&](TreeNode *n) { shown += n->label == QLatin1String("Verweis"); });
        QCOMPARE(shown, 2);

        QString expected;
        if (operation == QLatin1String("move task")) {
            // Teil has a _001, so the task becomes _002 there. Whatever spelling the line had, it
            // is rewritten in the plain form.
            QVERIFY(s.editor->move(s.node(QStringLiteral("Erste Übung")), s.node(QStringLiteral("Teil"))));
            expected = QStringLiteral("Übungen\\Teil\\_002");
        } else if (operation == QLatin1String("rename topic")) {
            QVERIFY(s.editor->rename(s.node(QStringLiteral("Übungen")), QStringLiteral("Größere Übungen")));
            expected = QStringLiteral("Größere Übungen\\_001");
        } else {
            const bool linksToo = operation == QLatin1String("trash with links");
            // The answers are used in the order of the questions: first whether to trash the
            // entry, then whether the links to it go too.
            s.dialogs.confirmAnswers = {true, linksToo};
            QVERIFY(s.editor->moveToTrash(s.node(QStringLiteral("Übungen"))));
            // The question lists the link once, although two nodes show it.
            const FakeDialogs::Shown question = s.dialogs.shown.first();
            QCOMPARE(question.text, Texts::TrashQuestion(QStringLiteral("Übungen"), QStringLiteral("Übungen"),
                                                         {QStringLiteral("Verweis (Vektoren/_002)")}));
            // The first button is the one Enter presses. With links about to break it is "Nein";
            // deleteAnsweredNoKeepsAll expects "Ja" where no link is affected.
            QCOMPARE(question.buttons.first(), QStringLiteral("Nein"));
            QCOMPARE(QFileInfo::exists(dirFile), !linksToo);
            expected = linksToo ? QString() : line; // a kept link is left as it was
        }
        QVERIFY2(s.dialogs.texts(FakeDialogs::Kind::Warning).isEmpty(),
                 qPrintable(s.dialogs.texts(FakeDialogs::Kind::Warning).join(u'\n')));
        if (!expected.isEmpty())
            QCOMPARE(ReadFirstLine(dirFile), expected);
        QVERIFY(s.matchesReload());
    }

    // A link may reach its target through a symlinked folder, and a symlinked folder may
    // be what moves: a link counts as leading into the entry when the loader's way
    // through it passes the entry itself.
    void linksThroughASymlinkedFolder_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("throughLine"); // "Über Zeiger" afterwards, was "Zeiger\_001"
        QTest::addColumn<QString>("aroundLine");  // "Verweis" afterwards, was "Übungen\_001"
        // The task itself moves, so both links must follow. The line that went through Zeiger is
        // rewritten to the direct path, because the symlink no longer leads to the task by the old
        // number.
        QTest::newRow("target moved") << "move task" << "Übungen\\Teil\\_002" << "Übungen\\Teil\\_002";
        // Only the way through Zeiger changes. The link that goes straight to Übungen never passes
        // the symlink, so its line has to stay untouched.
        QTest::newRow("symlink moved") << "move symlink" << "Vektoren\\Zeiger\\_001" << "Übungen\\_001";
        QTest::newRow("symlink renamed") << "rename symlink" << "Knapp\\_001" << "Übungen\\_001";
        // Both lines stay as they were: the answer is to keep the links, even though the one
        // through Zeiger now leads nowhere.
        QTest::newRow("symlink trashed") << "trash symlink" << "Zeiger\\_001" << "Übungen\\_001";
    }
    void linksThroughASymlinkedFolder()
    {
        QFETCH(QString, operation);
        QFETCH(QString, throughLine);
        QFETCH(QString, aroundLine);
        Sample s;
        // Absolute, so that it still leads to Übungen after it moved.
        QVERIFY(QFile::link(s.fx.root() + QStringLiteral("Übungen"), s.fx.root() + QStringLiteral("Zeiger")));
        s.fx.link(QStringLiteral("Vektoren/_003"), QStringLiteral("Über Zeiger"), QStringLiteral("Zeiger\\_001"));
        load(s.tree, s.fx.root());
        TreeNode *symlink = s.node(QStringLiteral("Zeiger"));
        QVERIFY(symlink);
        if (operation == QLatin1String("move task")) {
            // Taken from below Übungen and not by label, because the same task can also be reached
            // through Zeiger. The label check guards the assumption that it is the first child.
            TreeNode *task = s.node(QStringLiteral("Übungen"))->children().front().get();
            QCOMPARE(task->label, QStringLiteral("Erste Übung"));
            QVERIFY(s.editor->move(task, s.node(QStringLiteral("Teil"))));
        } else if (operation == QLatin1String("move symlink")) {
            QVERIFY(s.editor->move(symlink, s.node(QStringLiteral("Vektoren"))));
        } else if (operation == QLatin1String("rename symlink")) {
            QVERIFY(s.editor->rename(symlink, QStringLiteral("Knapp")));
        } else {
            s.dialogs.confirmAnswers = {true, false};
            QVERIFY(s.editor->moveToTrash(symlink));
            // Only the link through Zeiger is listed. Naming "Verweis" too would be wrong, since
            // its target stays reachable.
            QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Confirm).first(),
                     Texts::TrashQuestion(QStringLiteral("Zeiger"), QStringLiteral("Zeiger"),
                                          {QStringLiteral("Über Zeiger (Vektoren/_003)")}));
            // Trashing the symlink must remove the symlink alone and leave the folder it points to
            // intact.
            QVERIFY(QFileInfo(s.fx.root() + QStringLiteral("Übungen/_001/Aufgabe.diz")).isFile());
        }
        QVERIFY2(s.dialogs.texts(FakeDialogs::Kind::Warning).isEmpty(),
                 qPrintable(s.dialogs.texts(FakeDialogs::Kind::Warning).join(u'\n')));
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Vektoren/_003/Aufgabe.dir")), throughLine);
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Vektoren/_002/Aufgabe.dir")), aroundLine);
        // The link nodes lead where a fresh load would take them.
        for (const QString &label : {QStringLiteral("Über Zeiger"), QStringLiteral("Verweis")}) {
            CollectionTree fresh;
            load(fresh, s.fx.root());
            QCOMPARE(s.node(label)->path(), NodeByLabel(fresh, label)->path());
        }
    }

    // copyTask returns the new node, or null if it fails. The copy lies beside the original under
    // the first free number, here _003, with " (Kopie)" added to its label.
    void copyTaskCopiesEveryFile()
    {
        Sample s;
        // A file in a subfolder, so that a copy of the top-level files alone would be noticed.
        s.fx.file(QStringLiteral("Übungen/_001/bild/skizze.eps"), "%!PS");
        load(s.tree, s.fx.root());
        TreeNode *copy = s.editor->copyTask(s.node(QStringLiteral("Erste Übung")));
        QVERIFY(copy);
        QCOMPARE(copy->label, QStringLiteral("Erste Übung (Kopie)"));
        const QString dir = s.fx.root() + QStringLiteral("Übungen/_003/");
        // The changed description stays in Windows-1252 with CR LF; the other files are compared
        // byte for byte.
        QCOMPARE(bytesOf(dir + QStringLiteral("Aufgabe.diz")), QByteArray("Erste \xdc" "bung (Kopie)\r\n"));
        QCOMPARE(bytesOf(dir + QStringLiteral("Loesung.tex")), QByteArray("Die Ableitung ist $2x$.\r\n"));
        QCOMPARE(bytesOf(dir + QStringLiteral("bild/skizze.eps")), QByteArray("%!PS"));
        QVERIFY(s.matchesReload());
        // A link's copy is a second link to the same target.
        QVERIFY(s.editor->copyTask(s.node(QStringLiteral("Verweis"))));
        // The copied link points to the original target, not to the copy of that target made
        // above.
        QCOMPARE(ReadFirstLine(s.fx.root() + QStringLiteral("Vektoren/_003/Aufgabe.dir")), QStringLiteral("Übungen\\_001"));
        QVERIFY(s.matchesReload());
    }

    void deleteMovesToTrashAndOffersLinks_data()
    {
        QTest::addColumn<bool>("linksToo");
        QTest::newRow("keep the links") << false;
        QTest::newRow("links too") << true;
    }
    void deleteMovesToTrashAndOffersLinks()
    {
        QFETCH(bool, linksToo);
        Sample s;
        s.dialogs.confirmAnswers = {true, linksToo};
        QVERIFY(s.editor->moveToTrash(s.node(QStringLiteral("Übungen"))));
        const QStringList questions = s.dialogs.texts(FakeDialogs::Kind::Confirm);
        // Two questions, because a link leads into the topic; without one, the single question
        // about the entry is enough.
        QCOMPARE(questions.size(), 2);
        QCOMPARE(questions.first(), Texts::TrashQuestion(QStringLiteral("Übungen"), QStringLiteral("Übungen"),
                                                         {QStringLiteral("Verweis (Vektoren/_002)")}));
        QVERIFY(!QFileInfo::exists(s.fx.root() + QStringLiteral("Übungen")));
        QCOMPARE(QFileInfo::exists(s.fx.root() + QStringLiteral("Vektoren/_002")), !linksToo);
        // The desktop's trash keeps its files below Trash/files in the generic data folder, which
        // initTestCase moved to a temporary place.
        const QString trash = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
            + QStringLiteral("/Trash/files/");
        QVERIFY(QFileInfo(trash + QStringLiteral("Übungen/_001/Aufgabe.tex")).isFile());
        QVERIFY(s.matchesReload());
    }

    void trashThatCannotBeSetUpKeepsTheEntry()
    {
        Sample s;
        // The data folder and the current directory belong to the whole process, so both are saved
        // here for putting back.
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        const QString cwd = QDir::currentPath();
        QTemporaryDir elsewhere;
        // No data directory can be made below a plain file.
        qputenv("XDG_DATA_HOME", (s.fx.file(QStringLiteral(".blocker"), "x") + QStringLiteral("/data")).toLocal8Bit());
        // An empty current directory shows whether a failed set-up makes a trash folder at a
        // relative path; it must still be empty at the end.
        QDir::setCurrent(elsewhere.path());
        s.dialogs.confirmAnswers = {true};
        // The result is kept and not checked at once. A failing check returns from the function,
        // and the later tests would then run with the broken data folder.
        const bool trashed = s.editor->moveToTrash(s.node(QStringLiteral("Vektor")));
        QDir::setCurrent(cwd);
        qputenv("XDG_DATA_HOME", before);
        QVERIFY(!trashed);
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning),
                 QStringList{Texts::CannotTrash(s.fx.root() + QStringLiteral("Vektoren/_001"))});
        QVERIFY(QFileInfo(s.fx.root() + QStringLiteral("Vektoren/_001/Aufgabe.diz")).isFile());
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QVERIFY(s.matchesReload());
    }

    void deleteAnsweredNoKeepsAll()
    {
        Sample s;
        // One answer is enough, since no link leads to this task.
        s.dialogs.confirmAnswers = {false};
        QVERIFY(!s.editor->moveToTrash(s.node(QStringLiteral("Vektor"))));
        // Nothing else would break: Enter trashes.
        QCOMPARE(s.dialogs.shown.first().buttons.first(), QStringLiteral("Ja"));
        QVERIFY(QFileInfo(s.fx.root() + QStringLiteral("Vektoren/_001")).isDir());
        QVERIFY(s.matchesReload());
    }

    void labelSearchFoldsEveryLetter_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("found");
        // The order counts too: "Tiefe Übung" from the subtopic Teil comes between the two tasks
        // of Übungen, as Teil does among their labels.
        QTest::newRow("umlaut lower finds upper") << "übung" << QStringList{"Übungen", "Erste Übung", "Tiefe Übung", "Zweite Übung"};
        QTest::newRow("upper finds lower") << "ÜBUNG" << QStringList{"Übungen", "Erste Übung", "Tiefe Übung", "Zweite Übung"};
        QTest::newRow("topic too") << "übungen" << QStringList{"Übungen"};
        // Here Ü is typed as U and a combining mark, two characters, and still has to find the
        // single letter in the label.
        QTest::newRow("decomposed umlaut") << QString("U\u0308bungen") << QStringList{"Übungen"};
        // An umlaut may be typed as its vowel or with an e; ß as ss.
        QTest::newRow("ue for ü") << "Uebungen" << QStringList{"Übungen"};
        QTest::newRow("u for ü") << "ubungen" << QStringList{"Übungen"};
        QTest::newRow("none") << "Integral" << QStringList{};
    }
    void labelSearchFoldsEveryLetter()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, found);
        Sample s;
        QStringList labels;
        for (const TreeNode *n : SearchMatches(s.tree, text))
            labels.append(n->label);
        QCOMPARE(labels, found);
    }

    void foldingReadsSpellingsAlike_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        // This row and the next one together require "Fläche", "Flaeche" and "flache" all to fold
        // to the same string, so ae, ä and a cannot be told apart in a search.
        QTest::newRow("ä as ae") << "Fläche" << "Flaeche";
        QTest::newRow("ä as a") << "Fläche" << "flache";
        QTest::newRow("ö as oe") << "Höhe" << "HOEHE";
        QTest::newRow("ß as ss") << "Straße" << "Strasse";
        QTest::newRow("capital ẞ") << "STRAẞE" << "strasse";
        QTest::newRow("accent") << "Café" << "cafe";
    }
    void foldingReadsSpellingsAlike()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        // Only the equality is checked, not the folded form, so the folding may change as long as
        // both sides still meet.
        QCOMPARE(FoldForSearch(a), FoldForSearch(b));
    }

    void fullTextSearch_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("regex");
        QTest::addColumn<QStringList>("hits"); // "file:line:start:length"
        // Lines count from 1 and columns from 0: "Berechne die " has 13 characters, so the hit
        // starts at 13 and is 9 long.
        QTest::newRow("word, any case") << "ABLEITUNG" << false
                                        << QStringList{"Aufgabe.tex:1:13:9", "Loesung.tex:1:4:9"};
        QTest::newRow("umlaut folded") << "ÜBER" << false << QStringList{"Aufgabe.tex:2:0:4"};
        // The hit is marked in the line's own letters: "ue" spans both of them.
        QTest::newRow("ue for ü") << "ueberpruefen" << false << QStringList{"Aufgabe.tex:2:0:10"};
        // Both ways of typing the word give a length of 10, the length of "überprüfen" in the
        // file, not that of the text searched for.
        QTest::newRow("u for ü") << "uberprufen" << false << QStringList{"Aufgabe.tex:2:0:10"};
        // "Die Ableitung ist " has 18 characters, and "$2x$" after it has 4.
        QTest::newRow("regex") << "\\$\\d+x\\$" << true << QStringList{"Loesung.tex:1:18:4"};
        QTest::newRow("regex folded") << "^über\\w+" << true << QStringList{"Aufgabe.tex:2:0:10"};
        QTest::newRow("no hit") << "Integral" << false << QStringList{};
    }
    void fullTextSearch()
    {
        QFETCH(QString, text);
        QFETCH(bool, regex);
        QFETCH(QStringList, hits);
        Sample s;
        // Windows-1252 with a lone CR between lines: line 2 as the editor counts it.
        s.fx.file(QStringLiteral("Übungen/_001/Aufgabe.tex"), "Berechne die Ableitung.\r\xfc" "berpr\xfc" "fen\r\n");
        load(s.tree, s.fx.root());
        const QList<FullTextSearch::Source> sources = FullTextSearch::SourcesOf(s.tree);
        // The link's target once, under its own label.
        QCOMPARE(sources.size(), 2);
        QStringList got;
        FullTextSearch::run(sources, {text, regex}, nullptr, [&](const QList<FullTextHit> &batch) {
            for (const FullTextHit &h : batch) {
                // On a failure this returns only from the lambda, so the search runs on, but the
                // test still counts as failed.
                QCOMPARE(h.label, QStringLiteral("Erste Übung"));
                got.append(QStringLiteral("%1:%2:%3:%4").arg(QFileInfo(h.file).fileName()).arg(h.line).arg(h.matchStart).arg(h.matchLength));
            }
        }, 2);
        // Sorted because the order in which files deliver their hits is not part of what is
        // tested; the rows list theirs in sorted order.
        got.sort();
        QCOMPARE(got, hits);
    }

    void fullTextSearchInBackground()
    {
        Sample s;
        FullTextSearch search;
        // Both spies have to be connected before the start, or early signals would be missed.
        QSignalSpy hits(&search, &FullTextSearch::hitsFound);
        QSignalSpy done(&search, &FullTextSearch::finished);
        search.start(FullTextSearch::SourcesOf(s.tree), {QStringLiteral("ableitung"), false});
        QVERIFY(search.isRunning());
        // Waits with the event loop running, so that signals from the background can arrive, and
        // gives up after a time limit.
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(done.first().first().toBool(), false);
        // Hits may come in one batch or several, so their sizes are added up. The word stands once
        // in Aufgabe.tex and once in Loesung.tex, which makes 2.
        int n = 0;
        for (const auto &args : hits)
            n += int(args.first().value<QList<FullTextHit>>().size());
        QCOMPARE(n, 2);
        QVERIFY(!search.isRunning());
        // A pattern with an unclosed bracket has to yield a message, and it can be asked for
        // without starting a search.
        QCOMPARE(FullTextSearch::problem({QStringLiteral("(unclosed"), true}).isEmpty(), false);
    }
};

// No windows are needed, since the dialogs are fakes, but the core application is: the background
// search relies on its event loop. The moc file is included because the class with Q_OBJECT is
// defined in this source file.
QTEST_GUILESS_MAIN(TestCollectionEditing)
#include "tst_collectionediting.moc"
