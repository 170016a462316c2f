// Taking steps on the collection back and again through the session: each undo leaves
// the files as they were byte for byte, each redo as the step left them, and the tree
// is always the tree a fresh load gives.
#include "collection/collectiontree.h"
#include "collection/entrycreator.h"
#include "collection/treeloader.h"
#include "session/collectionsession.h"
#include "support/treetools.h"
#include "support/windowsetup.h"
#include "util/texts.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Reads the files below root into a second tree that shares nothing with the session, and dumps
// it. Comparing that dump with the session's own shows whether the tree in memory still matches
// the disk after a step.
QStringList freshLoad(const QString &root)
{
    CollectionTree fresh;
    fresh.setRootDir(root);
    LoadCollection(fresh);
    return DumpTree(fresh);
}

// Windows-1252 descriptions with CR LF, a link from another topic into "Übungen":
//   Übungen/_001 "Erste Übung", Übungen/_002 "Zweite Übung", Übungen/Teil/_001 "Tiefe Übung"
//   Vektoren/_001 "Vektor", Vektoren/_002 link "Verweis" -> Übungen\_001
// and the templates of new tasks.
struct Setup : WindowSetup {
    // dialogs comes from the base class. Bases are built before members and destroyed after them,
    // so it exists for the whole life of the session.
    CollectionSession session{dialogs};

    Setup()
    {
        fx.file(QStringLiteral("coll/Aufgabe.tex"), "Vorlage\r\n");
        // \xf6 is the Windows-1252 byte for ö. The escape ends by itself before the s, which is no
        // hex digit.
        fx.file(QStringLiteral("coll/Loesung.tex"), "L\xf6sung\r\n");
        fx.task(QStringLiteral("coll/Übungen/_001"), QStringLiteral("Erste Übung"));
        fx.file(QStringLiteral("coll/Übungen/_001/Aufgabe.tex"), "Berechne die Ableitung.\r\n");
        fx.file(QStringLiteral("coll/Übungen/_001/Loesung.tex"), "Die Ableitung ist $2x$.\r\n");
        fx.task(QStringLiteral("coll/Übungen/_002"), QStringLiteral("Zweite Übung"));
        fx.task(QStringLiteral("coll/Übungen/Teil/_001"), QStringLiteral("Tiefe Übung"));
        fx.task(QStringLiteral("coll/Vektoren/_001"), QStringLiteral("Vektor"));
        fx.link(QStringLiteral("coll/Vektoren/_002"), QStringLiteral("Verweis"), QStringLiteral("Übungen\\_001"));
        // The files above are on disk before the reload, so the tree the tests start from already
        // holds them.
        session.start(env(), nullptr, nullptr, false);
        session.reload();
    }
    // Finds a node by its label, not its folder: _001 occurs in three topics, while the labels
    // written above all differ. Steps look nodes up when they run, so after a rename the node has
    // to be asked for by its new label.
    TreeNode *node(const char *label) const { return NodeByLabel(const_cast<CollectionSession &>(session).tree(), QString::fromUtf8(label)); }
};

using Step = std::function<bool(Setup &)>;

} // namespace
// Lets a Step be kept in a QVariant, which addColumn and QFETCH need. The macro specializes a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Step)

class TestUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The desktop's trash of the tests lies in a temporary place.
        static QTemporaryDir home;
        // The folder object is static so that it outlives this slot. As a plain local it would be
        // deleted on return, and the variable would name a folder that is gone.
        qputenv("XDG_DATA_HOME", home.path().toLocal8Bit());
    }

    // The lambdas are only stored here. Each runs later on the Setup that undoAndRedoEachStep
    // builds for its row, so no row sees the changes of another, and it returns true when its step
    // succeeded.
    void undoAndRedoEachStep_data()
    {
        QTest::addColumn<Step>("step");
        QTest::addColumn<QList<bool>>("answers"); // the questions the step asks

        QTest::newRow("rename task") << Step([](Setup &s) {
            return s.session.rename(s.node("Zweite Übung"), QStringLiteral("Andere Übung"));
        }) << QList<bool>{};
        QTest::newRow("rename link task") << Step([](Setup &s) {
            return s.session.rename(s.node("Verweis"), QStringLiteral("Zeiger"));
        }) << QList<bool>{};
        // Vektoren/_002 names its target by a path through the renamed topic, so the snapshots and
        // dumps cover the link as well as the folder.
        QTest::newRow("rename topic with a link into it") << Step([](Setup &s) {
            return s.session.rename(s.node("Übungen"), QStringLiteral("Aufgaben"));
        }) << QList<bool>{};
        QTest::newRow("move task with a link to it") << Step([](Setup &s) {
            return s.session.move(s.node("Erste Übung"), s.node("Vektoren"));
        }) << QList<bool>{};
        // Teil already holds a _001, the folder name Vektor has in Vektoren, so the moved task
        // meets a taken name.
        QTest::newRow("move task into a gap it left") << Step([](Setup &s) {
            return s.session.move(s.node("Vektor"), s.node("Teil"));
        }) << QList<bool>{};
        QTest::newRow("move topic to the root") << Step([](Setup &s) {
            return s.session.move(s.node("Teil"), nullptr);
        }) << QList<bool>{};
        QTest::newRow("copy task beside") << Step([](Setup &s) {
            return s.session.copyTask(s.node("Erste Übung")) != nullptr;
        }) << QList<bool>{};
        QTest::newRow("copy task into another topic") << Step([](Setup &s) {
            return s.session.copyTaskInto(s.node("Zweite Übung"), s.node("Vektoren")) != nullptr;
        }) << QList<bool>{};
        QTest::newRow("copy link task into another topic") << Step([](Setup &s) {
            return s.session.copyTaskInto(s.node("Verweis"), s.node("Teil")) != nullptr;
        }) << QList<bool>{};
        // The entry is made by EntryCreator, not by a method of the session, so noteCreated has to
        // report it before there is a step to undo. The tree is sorted first where the outcome
        // asks for it.
        QTest::newRow("new task") << Step([](Setup &s) {
            EntryCreator creator(s.session.tree(), s.dialogs);
            const EntryCreator::Outcome outcome = creator.task(s.node("Vektoren"), QStringLiteral("Neue Aufgabe"));
            if (outcome.sort)
                s.session.tree().sortAll();
            s.session.noteCreated(outcome.created);
            return outcome.created != nullptr;
        }) << QList<bool>{};
        QTest::newRow("new link") << Step([](Setup &s) {
            EntryCreator creator(s.session.tree(), s.dialogs);
            const EntryCreator::Outcome outcome =
                creator.link(s.node("Vektoren"), QStringLiteral("Neuer Verweis"), s.node("Erste Übung"));
            if (outcome.sort)
                s.session.tree().sortAll();
            s.session.noteCreated(outcome.created);
            return outcome.created != nullptr;
        }) << QList<bool>{};
        QTest::newRow("new topic") << Step([](Setup &s) {
            EntryCreator creator(s.session.tree(), s.dialogs);
            const EntryCreator::Outcome outcome = creator.topicInside(s.node("Vektoren"), QStringLiteral("Ebenen"));
            if (outcome.sort)
                s.session.tree().sortAll();
            s.session.noteCreated(outcome.created);
            return outcome.created != nullptr;
        }) << QList<bool>{};
        QTest::newRow("delete task") << Step([](Setup &s) {
            return s.session.moveToTrash(s.node("Zweite Übung"));
        }) << QList<bool>{true};
        // The second answer is a no: the link Verweis stays although its target goes.
        QTest::newRow("delete task, its link left") << Step([](Setup &s) {
            return s.session.moveToTrash(s.node("Erste Übung"));
        }) << QList<bool>{true, false};
        QTest::newRow("delete topic and the link into it") << Step([](Setup &s) {
            return s.session.moveToTrash(s.node("Übungen"));
        }) << QList<bool>{true, true};
    }

    void undoAndRedoEachStep()
    {
        QFETCH(Step, step);
        QFETCH(QList<bool>, answers);
        Setup s;
        // The answers must be in place before the step runs, since the delete steps ask while they
        // work.
        s.dialogs.confirmAnswers = answers;
        const auto before = SnapshotOf(s.coll);
        QVERIFY(step(s));
        const auto after = SnapshotOf(s.coll);
        // A step that changed nothing would make the comparisons after undo pass without proof.
        QVERIFY(after != before);
        QCOMPARE(DumpTree(s.session.tree()), freshLoad(s.coll));
        QVERIFY(s.session.undoList().canUndo());

        // The second round undoes what a redo has done, not the original step, so redo must leave
        // a step that can be taken back just as exactly.
        for (int round = 0; round < 2; ++round) {
            QVERIFY(s.session.undo());
            QCOMPARE(SnapshotOf(s.coll), before);
            QCOMPARE(DumpTree(s.session.tree()), freshLoad(s.coll));
            // One undo empties the list, so the step was recorded as a single entry and the setup
            // left none of its own.
            QVERIFY(!s.session.undoList().canUndo());
            QVERIFY(s.session.redo());
            QCOMPARE(SnapshotOf(s.coll), after);
            QCOMPARE(DumpTree(s.session.tree()), freshLoad(s.coll));
            QVERIFY(!s.session.undoList().canRedo());
        }
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning), QStringList{});
    }

    // Steps are taken back newest first; a new step drops what was undone.
    void stepsRunInOrderAndANewStepDropsRedo()
    {
        Setup s;
        const auto before = SnapshotOf(s.coll);
        QVERIFY(s.session.rename(s.node("Vektor"), QStringLiteral("Pfeil")));
        QVERIFY(s.session.move(s.node("Pfeil"), s.node("Übungen")));
        QCOMPARE(s.session.undoList().undoText(), Texts::MoveStep);
        QVERIFY(s.session.undo());
        QVERIFY(s.session.undo());
        QCOMPARE(SnapshotOf(s.coll), before);
        // Only the rename is redone, so the move is still waiting in the redo list when the copy
        // below drops it. The redone rename is also what makes the label Pfeil findable again.
        QVERIFY(s.session.redo());
        QVERIFY(s.session.undoList().canRedo());
        QVERIFY(s.session.copyTask(s.node("Pfeil")));
        QVERIFY(!s.session.undoList().canRedo());
        QCOMPARE(DumpTree(s.session.tree()), freshLoad(s.coll));
    }

    // What changed outside the program since the step is not overwritten: the step is
    // refused, named, and the list emptied.
    void changedOnDiskRefusesAndEmptiesTheList()
    {
        Setup s;
        s.dialogs.confirmAnswers = {true};
        // An earlier step that nothing on disk interferes with. It lies below the deletion in the
        // list, so canUndo turning false later shows that the whole list was emptied, not just the
        // refused step.
        QVERIFY(s.session.copyTask(s.node("Vektor")));
        QVERIFY(s.session.moveToTrash(s.node("Zweite Übung")));
        // Someone else puts a task where the deleted one was.
        s.fx.task(QStringLiteral("coll/Übungen/_002"), QStringLiteral("Fremde Übung"));
        const QByteArray foreign = SnapshotOf(s.coll).value(QStringLiteral("Übungen/_002/Aufgabe.diz"));
        QVERIFY(!s.session.undo());
        QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning),
                 QStringList{Texts::CannotRestoreFromTrash(s.coll + QStringLiteral("Übungen/_002"))});
        QCOMPARE(SnapshotOf(s.coll).value(QStringLiteral("Übungen/_002/Aufgabe.diz")), foreign);
        QVERIFY(!s.session.undoList().canUndo());
        QVERIFY(!s.session.undoList().canRedo());
        // The fresh load finds Fremde Übung, so the two dumps agree only if the session has taken
        // the foreign task into its tree after refusing.
        QCOMPARE(DumpTree(s.session.tree()), freshLoad(s.coll));
    }
};

QTEST_GUILESS_MAIN(TestUndo)
#include "tst_undo.moc"
