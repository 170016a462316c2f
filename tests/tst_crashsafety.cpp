// What a kill leaves behind: a save written in place and a task copy cut short at any
// moment leave no half file unnamed and no half task, and the next start says what.
#include "collection/collectioneditor.h"
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "testtools.h"
#include "util/safewrite.h"
#include "util/saverecovery.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <functional>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs fn in a child process and kills it (SIGKILL) once killWhen() holds; false when
// the child ended first.
bool killChildWhen(const std::function<void()> &fn, const std::function<bool()> &killWhen)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        fn();
        ::_exit(0);
    }
    if (pid < 0)
        return false;
    bool killed = false;
    for (int i = 0; i < 200000; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return false;
        if (killWhen()) {
            ::kill(pid, SIGKILL);
            killed = true;
            break;
        }
        ::usleep(50);
    }
    if (!killed)
        ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return killed;
}

QStringList recoveryFiles()
{
    return QDir(RecoveryDir()).entryList(QDir::Files, QDir::Name);
}

} // namespace

Q_DECLARE_METATYPE(CopyFlush)

class TestCrashSafety : public QObject
{
    Q_OBJECT
    ScratchStateFolder m_state;

private slots:
    void initTestCase() { QVERIFY(m_state.isValid()); }

    void init() { QDir(RecoveryDir()).removeRecursively(); }

    // Both ways of copying one file replace the target whole and leave nothing beside
    // it; a copy that cannot read its source leaves the target as it was.
    void copyFileWhole_data()
    {
        QTest::addColumn<CopyFlush>("flush");
        QTest::newRow("flushed to the disk") << CopyFlush::ToDisk;
        QTest::newRow("not flushed") << CopyFlush::NoFlush;
    }
    void copyFileWhole()
    {
        QFETCH(CopyFlush, flush);
        Fixture fx;
        const QString source = fx.file(QStringLiteral("a/Bild.eps"), QByteArray(200000, 'n'));
        const QString target = fx.file(QStringLiteral("b/Bild.eps"), "alt");
        QVERIFY(CopyFileWhole(source, target, flush));
        QCOMPARE(readAll(target), QByteArray(200000, 'n'));
        QVERIFY(!CopyFileWhole(fx.root() + QStringLiteral("a/fehlt.eps"), target, flush));
        QCOMPARE(readAll(target), QByteArray(200000, 'n'));
        QCOMPARE(QDir(fx.root() + QStringLiteral("b")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Bild.eps")});
    }

    // A hard-linked source is written in place (a rename would cut the link). Killed at
    // any moment, the file holds the old or the new text, or its old text waits in the
    // state folder and the next start names both.
    void killedInPlaceSave()
    {
        Fixture fx;
        const QString path = fx.file(QStringLiteral("Thema/_001/Aufgabe.tex"));
        const QByteArray a(8 << 20, 'a'), b(8 << 20, 'b');
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QCOMPARE(f.write(a), a.size());
        }
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(fx.root() + QStringLiteral("Kopie.tex")).constData())
                == 0);

        // Saves over and over until killed; the kill lands while a record is open.
        bool leftRecord = false;
        for (int attempt = 0; attempt < 20 && !leftRecord; ++attempt) {
            const bool killed = killChildWhen(
                [&] {
                    for (int i = 0;; ++i)
                        WriteFileSafely(path, i % 2 ? a : b);
                },
                // Once the old text is put aside, the file itself is written.
                [] { return !recoveryFiles().filter(QStringLiteral(".ziel")).isEmpty(); });
            QVERIFY(killed);
            const QByteArray now = readAll(path);
            const QList<UnfinishedSave> unfinished = UnfinishedSaves();
            if (unfinished.isEmpty()) {
                // Killed between two saves: the file is whole.
                QVERIFY(now == a || now == b);
                QDir(RecoveryDir()).removeRecursively();
                continue;
            }
            leftRecord = true;
            QCOMPARE(unfinished.size(), 1);
            QCOMPARE(unfinished[0].path, path);
            const QByteArray old = readAll(unfinished[0].oldTextFile);
            QVERIFY(old == a || old == b);

            FakeDialogs dialogs;
            ReportUnfinishedSaves(dialogs);
            QCOMPARE(dialogs.texts(FakeDialogs::Kind::Warning),
                     QStringList{Texts::UnfinishedSaves({Texts::UnfinishedSaveItem(path, unfinished[0].oldTextFile)})});
            // Told once; the old text stays where the message said.
            FakeDialogs again;
            ReportUnfinishedSaves(again);
            QVERIFY(again.shown.isEmpty());
            QCOMPARE(readAll(unfinished[0].oldTextFile), old);
        }
        QVERIFY2(leftRecord, "no kill landed during a save");
    }

    // A record of a run that is still writing (here: this process) is not reported; a
    // finished in-place save leaves nothing in the state folder.
    void recordsOfRunningSavesStayQuiet()
    {
        Fixture fx;
        const QString path = fx.file(QStringLiteral("Aufgabe.tex"), "alt");
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(fx.root() + QStringLiteral("Kopie.tex")).constData())
                == 0);
        {
            SaveRecovery open;
            QString error;
            QVERIFY2(open.begin(path, "alt", &error), qPrintable(error));
            QVERIFY(UnfinishedSaves().isEmpty());
        }
        QVERIFY(recoveryFiles().isEmpty());
        QVERIFY(WriteFileSafely(path, "neu"));
        QCOMPARE(readAll(fx.root() + QStringLiteral("Kopie.tex")), QByteArray("neu"));
        QVERIFY(recoveryFiles().isEmpty());
    }

    // "Aufgabe kopieren" killed while it copies: no task with the original's label
    // appears; the next copy clears what was left and makes one whole copy.
    void killedTaskCopy()
    {
        Fixture fx;
        fx.task(QStringLiteral("Thema/_001"), QStringLiteral("Kreisfläche"));
        fx.file(QStringLiteral("Thema/_001/Aufgabe.tex"), "Berechne die Fläche.\r\n");
        {
            QFile big(fx.root() + QStringLiteral("Thema/_001/Aufgabe.pdf"));
            QVERIFY(big.open(QIODevice::WriteOnly));
            const QByteArray block(1 << 20, 'p');
            for (int i = 0; i < 64; ++i)
                QCOMPARE(big.write(block), block.size());
        }
        const QDir topic(fx.root() + QStringLiteral("Thema"));
        const auto building = [&] {
            return topic.entryList({QStringLiteral(".zettora-kopie-*")}, QDir::Dirs | QDir::Hidden).size() == 1;
        };
        const bool killed = killChildWhen(
            [&] {
                CollectionTree tree;
                tree.setRootDir(fx.root());
                LoadCollection(tree);
                FakeDialogs dialogs;
                CollectionEditor editor(tree, dialogs);
                editor.copyTask(tree.topLevel().front()->children().front().get());
            },
            building);
        QVERIFY(killed);

        CollectionTree tree;
        tree.setRootDir(fx.root());
        LoadCollection(tree);
        TreeNode *thema = tree.topLevel().front().get();
        QCOMPARE(thema->children().size(), std::size_t(1));
        QCOMPARE(topic.entryList({QStringLiteral("_*")}, QDir::Dirs), QStringList{QStringLiteral("_001")});

        FakeDialogs dialogs;
        CollectionEditor editor(tree, dialogs);
        TreeNode *copy = editor.copyTask(thema->children().front().get());
        QVERIFY(copy);
        QCOMPARE(copy->label, QStringLiteral("Kreisfläche") + Texts::CopySuffix);
        QCOMPARE(topic.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{QStringLiteral("_001"), QStringLiteral("_002")}));
        QCOMPARE(QFileInfo(fx.root() + QStringLiteral("Thema/_002/Aufgabe.pdf")).size(), qint64(64 << 20));
    }
};

QTEST_APPLESS_MAIN(TestCrashSafety)
#include "tst_crashsafety.moc"
