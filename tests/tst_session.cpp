/*
 * Runs collection sessions and folder watchers on folders of a fixture and checks that tree, disk,
 * settings file and signals agree. A session test builds a Setup, starts a CollectionSession and
 * loads the tree with reload() or openRoot() before it looks up nodes. What the session does
 * itself is checked right after the call, while changes made behind its back are awaited with the
 * QTRY macros, because their reports need a running event loop. The watcher tests do without a
 * session: they load a CollectionTree, hand it to a FolderWatcher and compare the folders it
 * reports.
 */
#include "collection/collectiontree.h"
#include "collection/folderwatcher.h"
#include "collection/treeloader.h"
#include "session/collectionsession.h"
#include "support/treetools.h"
#include "support/windowsetup.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

namespace {

// Two wrappers that input the task's sources, TeX and Ghostscript from PATH:
//   Lineare Algebra/_001  Parabel
//   Analysis/_001         link to Lineare Algebra\_001
struct Setup : WindowSetup {
    Setup()
        : WindowSetup(QStringLiteral("coll"), Tools::Installed)
    {
        // The latin1 option is what latexEncoding() reports as Ansi; the reload test rewrites this
        // file with utf8. Both wrappers input Aufgabe, so an error in the problem text is met
        // twice in one rebuild.
        fx.file(QStringLiteral("coll/UebAufg.tex"),
                "\\documentclass{article}\n\\usepackage[latin1]{inputenc}\n\\begin{document}\n\\input{Aufgabe}\n"
                "\\end{document}\n");
        fx.file(QStringLiteral("coll/UebAufgLoes.tex"),
                "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\input{Loesung}\n\\end{document}\n");
        fx.task(QStringLiteral("coll/Lineare Algebra/_001"), QStringLiteral("Parabel"));
        fx.file(QStringLiteral("coll/Lineare Algebra/_001/Loesung.tex"), "Antwort.\n");
        // The link gets no sources of its own. It names its target by a path below the root,
        // written with a backslash, and renaming the target's topic has to rewrite that path.
        fx.link(QStringLiteral("coll/Analysis/_001"), QStringLiteral("Parabel (Verweis)"),
                QStringLiteral("Lineare Algebra\\_001"));
    }
};

} // namespace

class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void rebuildReportsByNode_data();
    void rebuildReportsByNode();
    void renameBringsDiskLinksAndIndexAlong();
    void reloadTakesTheTreeAndReadsTheEncodingAgain();
    void followsOutsideChanges_data();
    void followsOutsideChanges();
    void watcherReportsABurstOnce();
    void opensAnotherRoot_data();
    void opensAnotherRoot();
    void watcherReportsWhatTheTreeShows_data();
    void watcherReportsWhatTheTreeShows();
};

void TestSession::rebuildReportsByNode_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<QByteArray>("problem");
    QTest::addColumn<int>("errorLine"); // 0: none

    QTest::newRow("task") << "Parabel" << QByteArray("Bestimme die Parabel.") << 0;
    QTest::newRow("link rebuilds its target") << "Parabel (Verweis)" << QByteArray("Bestimme die Parabel.") << 0;
    QTest::newRow("error in the problem") << "Parabel" << QByteArray("Erste Zeile.\n\\gibtsnicht") << 2;
    QTest::newRow("error through the link") << "Parabel (Verweis)" << QByteArray("\n\n\\gibtsnicht") << 3;
}

void TestSession::rebuildReportsByNode()
{
    if (QStandardPaths::findExecutable(QStringLiteral("latex")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("gs")).isEmpty())
        QSKIP("needs latex and gs");
    QFETCH(QString, node);
    QFETCH(QByteArray, problem);
    QFETCH(int, errorLine);
    Setup s;
    // Written before reload(), and the path is kept to compare with the file named in the error.
    // The line break added at the end shifts no line number.
    const QString source = s.fx.file(QStringLiteral("coll/Lineare Algebra/_001/Aufgabe.tex"), problem + '\n');
    CollectionSession session(s.dialogs);
    session.start(s.env(), nullptr, nullptr, false);
    session.reload();
    const TreeNode *task = NodeByLabel(session.tree(), node);
    QVERIFY(task);

    // All handlers write to this one list, so the order across different signals can be compared
    // and not just their counts.
    QStringList order;
    QList<SourceRef> errors;
    // For the link rows `task` is the link's node: the signals carry the node the rebuild was
    // asked for, not the target that is typeset. A wrong node leaves the handler before it logs,
    // so it shows in `order` as well.
    connect(&session, &CollectionSession::pdfsAboutToChange, this, [&](const TreeNode *n) {
        QCOMPARE(n, task);
        order << QStringLiteral("about to change");
    });
    connect(&session, &CollectionSession::rebuildRan, this, [&](const TreeNode *n) {
        QCOMPARE(n, task);
        order << QStringLiteral("ran");
    });
    connect(&session, &CollectionSession::pdfsRebuilt, this, [&](const TreeNode *n) {
        QCOMPARE(n, task);
        order << QStringLiteral("rebuilt");
    });
    // Both sheets meet the error; the window went to the first one.
    connect(&session, &CollectionSession::latexError, this, [&](const TreeNode *n, const SourceRef &where) {
        QCOMPARE(n, task);
        errors << where;
        order << QStringLiteral("error");
        session.stopErrorReports();
    });
    // The result is true in the error rows too, as LaTeX errors are told by signal. The signals
    // have all come when the call returns, so nothing is awaited below.
    QVERIFY(session.rebuildPdfs(task));

    QStringList expected{"about to change", "ran", "rebuilt"};
    // The error follows "rebuilt", so its receiver already finds the rebuild finished.
    if (errorLine > 0)
        expected << QStringLiteral("error");
    QCOMPARE(order, expected);
    QCOMPARE(s.dialogs.messages(), QStringList());
    const QString dir = s.coll + QStringLiteral("Lineare Algebra/_001/");
    // The PDFs belong to the target's folder; a rebuild through the link must leave none beside
    // the link.
    QVERIFY(!QFileInfo::exists(s.coll + QStringLiteral("Analysis/_001/Aufgabe.pdf")));
    QVERIFY(!session.protocolOf(task).isEmpty());
    if (errorLine == 0) {
        QVERIFY(errors.isEmpty());
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("Aufgabe.pdf")));
        QVERIFY(QFileInfo::exists(dir + QStringLiteral("Loesung.pdf")));
        return;
    }
    QCOMPARE(errors.size(), 1);
    QCOMPARE(errors.first().file, source);
    QCOMPARE(errors.first().line, errorLine);
    // For errorLine 2 the text has to begin "LaTeX-Fehler in Aufgabe.tex, Zeile 2"; what follows
    // is left open.
    QVERIFY2(errors.first().text.startsWith(QStringLiteral("LaTeX-Fehler in Aufgabe.tex, Zeile %1").arg(errorLine)),
             qPrintable(errors.first().text));
    // The place is a source node of the tree: the task's own, not the link's.
    const TreeNode *at = session.tree().sourceAt(errors.first().file);
    QVERIFY(at);
    QCOMPARE(at->parent(), NodeByLabel(session.tree(), QStringLiteral("Parabel")));
}

void TestSession::renameBringsDiskLinksAndIndexAlong()
{
    Setup s;
    CollectionSession session(s.dialogs);
    session.start(s.env(), nullptr, nullptr, false);
    session.reload();
    // These pointers are used again after the rename, which must keep the nodes and only change
    // what they stand for.
    TreeNode *topic = NodeByLabel(session.tree(), QStringLiteral("Lineare Algebra"));
    TreeNode *task = NodeByLabel(session.tree(), QStringLiteral("Parabel"));
    QVERIFY(topic && task);
    QList<TreeNode *> changed;
    connect(&session, &CollectionSession::entriesChanged, this, [&](TreeNode *select) { changed << select; });

    QVERIFY(session.rename(topic, QStringLiteral("Geometrie")));

    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.first(), topic);
    QVERIFY(QFileInfo(s.coll + QStringLiteral("Geometrie/_001/Aufgabe.diz")).isFile());
    // The link lies in another topic and was not touched directly. Its first line goes from
    // "Lineare Algebra\_001" to "Geometrie\_001", or the link would lead nowhere.
    QCOMPARE(ReadFirstLine(s.coll + QStringLiteral("Analysis/_001/Aufgabe.dir")), QStringLiteral("Geometrie\\_001"));
    QCOMPARE(session.tree().taskAt(s.coll + QStringLiteral("Geometrie/_001")), task);
    // The old path must be gone from the lookup, not merely joined by the new one.
    QCOMPARE(session.tree().taskAt(s.coll + QStringLiteral("Lineare Algebra/_001")), nullptr);

    // A refusal reports too, with the node as it was.
    QVERIFY(!session.rename(topic, QStringLiteral("Analysis")));
    QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Warning), QStringList{Texts::NameTaken(QStringLiteral("Analysis"))});
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed.last(), topic);
}

void TestSession::reloadTakesTheTreeAndReadsTheEncodingAgain()
{
    Setup s;
    CollectionSession session(s.dialogs);
    session.start(s.env(), nullptr, nullptr, false);
    // The encoding is known after start(), before a tree is loaded.
    QCOMPARE(session.latexEncoding(), TextEncoding::Ansi);
    QStringList order;
    connect(&session, &CollectionSession::treeAboutToBeTaken, this, [&] { order << QStringLiteral("about to"); });
    connect(&session, &CollectionSession::treeTaken, this, [&] { order << QStringLiteral("taken"); });
    connect(&session, &CollectionSession::treeLoaded, this, [&] { order << QStringLiteral("loaded"); });
    session.reload();
    // One reload gives each signal once, in this order, and all of them before reload() returns.
    QCOMPARE(order, (QStringList{"about to", "taken", "loaded"}));
    QVERIFY(session.isTreeLoaded());
    QCOMPARE(session.tree().topLevel().size(), size_t(2));

    // A folder made and the wrapper changed outside the program: both are seen after
    // a reload, not before.
    s.fx.task(QStringLiteral("coll/Stochastik/_001"), QStringLiteral("Würfeln"));
    s.fx.file(QStringLiteral("coll/UebAufg.tex"),
              "\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n\\begin{document}\n\\input{Aufgabe}\n"
              "\\end{document}\n");
    // The changed wrapper is on disk already, but latexEncoding() gives the value read last and
    // does not look again.
    QCOMPARE(session.latexEncoding(), TextEncoding::Ansi);
    session.reload();
    QCOMPARE(session.latexEncoding(), TextEncoding::Utf8NoMark);
    QVERIFY(session.tree().taskAt(s.coll + QStringLiteral("Stochastik/_001")));
    QCOMPARE(session.tree().topLevel().size(), size_t(3));
}

void TestSession::followsOutsideChanges_data()
{
    // Where the system cannot watch, the folders' times are looked at instead.
    QTest::addColumn<bool>("pollingOnly");
    QTest::newRow("watched") << false;
    QTest::newRow("polled") << true;
}

void TestSession::followsOutsideChanges()
{
    QFETCH(bool, pollingOnly);
    Setup s;
    CollectionSession session(s.dialogs);
    session.start(s.env(), nullptr, nullptr, false);
    // The predicate given to followDisk() refers to this variable, so the test can hold back and
    // release changes by setting it.
    bool mayTake = true;
    session.followDisk([&] { return mayTake; });
    // Set before reload(), so the folders of the loaded tree are followed in the chosen way; the
    // next check wants polled folders in the polling row and none in the other.
    session.watcher()->setPollingOnly(pollingOnly);
    session.reload();
    QCOMPARE(session.watcher()->polledCount() > 0, pollingOnly);
    QSignalSpy taken(&session, &CollectionSession::diskChangeTaken);
    const int timeout = pollingOnly ? 5000 : 2000;
    // The reference is read through all the changes below, but nodes are looked up afresh each
    // time: a pointer kept from before a taken change might no longer be good.
    const CollectionTree &tree = session.tree();
    const QString topic = s.coll + QStringLiteral("Lineare Algebra/");

    s.fx.task(QStringLiteral("coll/Lineare Algebra/_002"), QStringLiteral("Ebenen"));
    QTRY_VERIFY_WITH_TIMEOUT(tree.taskAt(topic + QStringLiteral("_002")), timeout);
    QCOMPARE(tree.taskAt(topic + QStringLiteral("_002"))->label, QStringLiteral("Ebenen"));

    QVERIFY(QDir().rename(topic + QStringLiteral("_002"), topic + QStringLiteral("_003")));
    QTRY_VERIFY_WITH_TIMEOUT(tree.taskAt(topic + QStringLiteral("_003")), timeout);
    // A rename outside has to remove the old entry as well as add the new one.
    QVERIFY(!tree.taskAt(topic + QStringLiteral("_002")));

    // While the window cannot let go of its nodes the change waits.
    mayTake = false;
    const qsizetype before = taken.size();
    // Listens to the watcher itself. This tells "the change was noticed" from "the change was
    // taken": without it an unchanged count could just mean that nothing had been seen yet.
    QSignalSpy seen(session.watcher(), &FolderWatcher::foldersChanged);
    QVERIFY(QDir(topic + QStringLiteral("_003")).removeRecursively());
    QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), timeout);
    QCOMPARE(taken.size(), before);
    QVERIFY(tree.taskAt(topic + QStringLiteral("_003")));
    // Nothing more happens on disk here, so the session must come back to the waiting change by
    // itself.
    mayTake = true;
    QTRY_VERIFY_WITH_TIMEOUT(!tree.taskAt(topic + QStringLiteral("_003")), timeout);

    // The program's own change is in the tree already: nothing is taken for it.
    const qsizetype afterOutside = taken.size();
    QVERIFY(session.rename(NodeByLabel(session.tree(), QStringLiteral("Parabel")), QStringLiteral("Parabeln")));
    s.fx.dir(QStringLiteral("coll/Stochastik")); // a later outside change, seen after the own one
    QTRY_VERIFY_WITH_TIMEOUT(tree.nodeShowing(s.coll + QStringLiteral("Stochastik")), timeout);
    // The one taken change is the new Stochastik folder. A count of two more would mean that the
    // rename was taken as an outside change too.
    QCOMPARE(taken.size(), afterOutside + 1);
    QVERIFY(NodeByLabel(session.tree(), QStringLiteral("Parabeln")));
    QVERIFY(s.dialogs.texts(FakeDialogs::Kind::Warning).isEmpty());
}

void TestSession::watcherReportsABurstOnce()
{
    Fixture fx;
    fx.dir(QStringLiteral("a"));
    fx.dir(QStringLiteral("b"));
    CollectionTree tree;
    tree.setRootDir(fx.root());
    // The tree is loaded before watch(), because the watcher gets its folders from it.
    LoadCollection(tree);
    FolderWatcher watcher;
    watcher.watch(tree);
    QSignalSpy changed(&watcher, &FolderWatcher::foldersChanged);
    fx.dir(QStringLiteral("a/x"));
    fx.dir(QStringLiteral("b/x"));
    fx.dir(QStringLiteral("a/y"));
    QTRY_COMPARE(changed.size(), 1);
    // Three new folders in two parents give one report. It names the parents, "a" once although it
    // gained both x and y, without trailing slashes.
    QCOMPARE(changed.first().first().toStringList(), (QStringList{fx.root() + "a", fx.root() + "b"}));
}

void TestSession::watcherReportsWhatTheTreeShows_data()
{
    // Steps on disk below the root, one per entry: "+file", "+dir/", "=file" (written
    // anew in place), "-path" (removed with all below), "old>new" (renamed). "|" waits
    // until the watcher looked; the groups before the last prepare.
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("reported"); // folders below the root, for the last group

    const QString task = QStringLiteral("Algebra/_001");
    // An empty list means that the steps must cause no report of their own.
    QTest::newRow("PDFs rewritten") << "+Algebra/_001/Aufgabe.pdf +Algebra/_001/Loesung.pdf" << QStringList();
    QTest::newRow("typesetting scratch in the task")
        << "+Algebra/_001/Aufgabe.aux +Algebra/_001/Aufgabe.log +Algebra/_001/Aufgabe.dvi "
           "+Algebra/_001/Aufgabe.ps +Algebra/_001/Aufgabe.bak -Algebra/_001/Aufgabe.aux"
        << QStringList();
    QTest::newRow("typesetting scratch in the root")
        << "+UebAufg.aux +UebAufg.log +UebAufg.dvi +UebAufg.ps +UebAufg.tex" << QStringList();
    QTest::newRow("hidden outputs") << "+.book/ +.book/Algebra/ +Algebra/.blatt/" << QStringList();
    QTest::newRow("source saved by renaming")
        << "+Algebra/_001/Aufgabe.tex.a1 Algebra/_001/Aufgabe.tex.a1>Algebra/_001/Aufgabe.tex" << QStringList();
    // The parent is reported, since its list of entries changed; the new folder was not in the
    // tree before.
    QTest::newRow("new task") << "+Algebra/_003/Aufgabe.diz" << QStringList{"Algebra"};
    QTest::newRow("new topic") << "+Geometrie/" << QStringList{""};
    // Here the vanished task is reported along with its parent, whereas the rename in the next row
    // reports the parent alone.
    QTest::newRow("task removed") << "-Algebra/_001" << QStringList{"Algebra", task};
    QTest::newRow("task renamed") << "Algebra/_001>Algebra/_009" << QStringList{"Algebra"};
    // "+" on an existing file overwrites it. For the label file the new content counts, while a
    // rewritten source or PDF goes unreported.
    QTest::newRow("label rewritten in place") << "+Algebra/_001/Aufgabe.diz" << QStringList{task};
    // The first group puts another file under the watched name; the second checks that a later
    // write to that file is still noticed.
    QTest::newRow("label replaced, then rewritten in place")
        << "+Algebra/_001/neu.diz Algebra/_001/neu.diz>Algebra/_001/Aufgabe.diz | =Algebra/_001/Aufgabe.diz"
        << QStringList{task};
    QTest::newRow("source added") << "+Algebra/_001/Loesung.tex" << QStringList{task};
    QTest::newRow("source removed") << "-Algebra/_001/Aufgabe.tex" << QStringList{task};
    QTest::newRow("link retargeted") << "+Algebra/_002/Aufgabe.dir" << QStringList{"Algebra/_002"};
    // The folder is known when its label file arrives, so the folder itself is reported and not
    // its parent.
    QTest::newRow("folder becomes a task later")
        << "+Algebra/_004/ | +Algebra/_004/Aufgabe.diz" << QStringList{"Algebra/_004"};
}

void TestSession::watcherReportsWhatTheTreeShows()
{
    QFETCH(QString, steps);
    QFETCH(QStringList, reported);
    Fixture fx;
    fx.file(QStringLiteral("UebAufg.tex"), "\\input{Aufgabe}\n");
    fx.task(QStringLiteral("Algebra/_001"), QStringLiteral("Fläche unter der Parabel")); // Windows-1252
    fx.file(QStringLiteral("Algebra/_001/Aufgabe.tex"), "Bestimme.\r\n");
    // Present from the start, so the row "PDFs rewritten" covers both cases: this file is
    // overwritten and Loesung.pdf is new.
    fx.file(QStringLiteral("Algebra/_001/Aufgabe.pdf"), "%PDF-1.4\n");
    fx.link(QStringLiteral("Algebra/_002"), QStringLiteral("Verweis"), QStringLiteral("Algebra\\_001"));
    // Made before the tree is loaded, so that it is among the watched folders and can serve as the
    // guard.
    fx.dir(QStringLiteral("Wache"));
    const QString root = fx.root();
    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    FolderWatcher watcher;
    watcher.watch(tree);
    QSignalSpy changed(&watcher, &FolderWatcher::foldersChanged);

    // A change seen for sure after each group: once it is reported, so is all before it.
    int guards = 0;
    const auto sawGuard = [&] {
        return std::any_of(changed.cbegin(), changed.cend(), [&](const QList<QVariant> &args) {
            return args.first().toStringList().contains(root + "Wache");
        });
    };
    QSet<QString> seen;
    // Merges all reports since the last call into one set, so it does not matter how the changes
    // were split among signals. The guard folder becomes an empty name that is taken out at the
    // end; the root cannot be mistaken for it, as it is reported by its path.
    const auto collect = [&] {
        for (const QList<QVariant> &args : std::as_const(changed)) {
            for (const QString &folder : args.first().toStringList())
                seen.insert(folder == root + "Wache" ? QString() : folder);
        }
        // Without this the old guard report would satisfy sawGuard() at once for the next group.
        changed.clear();
    };
    for (const QString &group : steps.split(u'|')) {
        // Forgets what the preparing groups caused, so the comparison after the loop sees the last
        // group alone.
        seen.clear();
        for (const QString &step : group.split(u' ', Qt::SkipEmptyParts)) {
            if (step.startsWith(u'+') && step.endsWith(u'/')) {
                // Takes off the sign and the closing slash: "+Algebra/_004/" makes "Algebra/_004".
                fx.dir(step.mid(1).chopped(1));
            } else if (step.startsWith(u'+')) {
                fx.file(step.mid(1), "neu\r\n");
            } else if (step.startsWith(u'=')) {
                // The text differs from the "neu" of the "+" steps in content and length, so the
                // file really changes.
                fx.file(step.mid(1), "anders\r\n");
            } else if (step.startsWith(u'-')) {
                const QString path = root + step.mid(1);
                QVERIFY(QFileInfo(path).isDir() ? QDir(path).removeRecursively() : QFile::remove(path));
            } else {
                const QStringList names = step.split(u'>');
                // QDir::rename() does not replace an existing file, so the target goes first. The
                // result is ignored because often there is none, as with Algebra/_009.
                QFile::remove(root + names.at(1));
                QVERIFY(QDir().rename(root + names.at(0), root + names.at(1)));
            }
        }
        // A new number for each group, Wache/1 and then Wache/2, because making a folder that
        // exists already would change nothing and the wait would run out.
        fx.dir(QStringLiteral("Wache/%1").arg(++guards));
        QTRY_VERIFY_WITH_TIMEOUT(sawGuard(), 1000);
        collect();
    }
    seen.remove(QString());
    QStringList expected;
    // "" stands for the root, which is reported without its trailing slash; "Algebra" becomes root
    // + "Algebra".
    for (const QString &rel : std::as_const(reported))
        expected.append(rel.isEmpty() ? ExcludeBackslash(root) : root + rel);
    // A set has no fixed order, so both lists are sorted before they are compared.
    QStringList got(seen.cbegin(), seen.cend());
    got.sort();
    expected.sort();
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"

void TestSession::opensAnotherRoot_data()
{
    // The settings file before ("%1": the old root) and after ("%2": the new one, as
    // the folder dialog gives it); lines of other PCs and keys keep their bytes.
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    QTest::newRow("this PC's section") << QByteArray("[PC]\r\nRoot=%1\r\nMikTex=-\\\r\n")
                                       << QByteArray("[PC]\r\nRoot=%2\r\nMikTex=-\\\r\n");
    // The section is found although its name is written in small letters, and "Root = " is written
    // back as "Root=". The byte \xdf is not valid UTF-8 where it stands, so decoding and encoding
    // the whole file would damage the other PC's line.
    QTest::newRow("other sections kept") << QByteArray("[Andere]\r\nRoot=C:\\Fa\xdf\r\n\r\n[pc]\r\nRoot = %1\r\n")
                                         << QByteArray("[Andere]\r\nRoot=C:\\Fa\xdf\r\n\r\n[pc]\r\nRoot=%2\r\n");
    // With no Root line to replace, one is added at the end of the section.
    QTest::newRow("no root yet") << QByteArray("[PC]\r\nnurPDF=1\r\n") << QByteArray("[PC]\r\nnurPDF=1\r\nRoot=%2\r\n");
    // The next start offers a section and asks for the folder anyway.
    QTest::newRow("no section of this PC") << QByteArray("[Andere]\r\nRoot=%1\r\n")
                                           << QByteArray("[Andere]\r\nRoot=%1\r\n");
}

void TestSession::opensAnotherRoot()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    Setup s;
    const QString ini = s.program + QStringLiteral("Zettora.ini");
    // Takes its text by value, so `before` stays a template and can be filled in twice. Both paths
    // go in without a trailing slash.
    const auto settings = [&](QByteArray text) {
        return text.replace("%1", ExcludeBackslash(s.coll).toUtf8()).replace("%2", (s.fx.root() + "Kopie").toUtf8());
    };
    s.fx.file(QStringLiteral("prog/Zettora.ini"), settings(before));
    s.fx.task(QStringLiteral("Kopie/Geometrie/_001"), QStringLiteral("Dreiecke"));
    CollectionSession session(s.dialogs);
    session.start(s.env(), nullptr, nullptr, false);
    session.followDisk([] { return true; });
    // Opens the old root explicitly, since two of the rows have no root for this PC in their
    // settings.
    session.openRoot(s.coll);
    // Leaves a step to undo, which must be gone after the change of root.
    QVERIFY(session.rename(NodeByLabel(session.tree(), QStringLiteral("Parabel")), QStringLiteral("Parabeln")));
    // Opening the first root may have written to the settings, so the file is put back: the
    // comparison with `after` then shows the effect of the second openRoot() alone.
    s.fx.file(QStringLiteral("prog/Zettora.ini"), settings(before));
    s.dialogs.shown.clear();
    // Created after the first openRoot(), so only the change of root under test is counted.
    QSignalSpy rootChanged(&session, &CollectionSession::rootChanged);

    session.openRoot(s.fx.root() + QStringLiteral("Kopie"));

    QCOMPARE(rootChanged.size(), 1);
    const QString copy = s.fx.root() + QStringLiteral("Kopie/");
    // The folder was passed without a trailing slash, but settings and tree both hold it with one.
    QCOMPARE(session.values().RootDir, copy);
    QCOMPARE(session.tree().rootDir(), copy);
    QVERIFY(NodeByLabel(session.tree(), QStringLiteral("Dreiecke")));
    QVERIFY(!NodeByLabel(session.tree(), QStringLiteral("Parabeln")));
    // Steps name folders of the other collection.
    QVERIFY(!session.undoList().canUndo());
    // Compared as bytes, so line ends and the other sections count too.
    QCOMPARE(readAll(ini), settings(after));
    QVERIFY(s.dialogs.shown.isEmpty());
    // Entries are changed in the new collection, and changes there are followed.
    QVERIFY(session.rename(NodeByLabel(session.tree(), QStringLiteral("Dreiecke")), QStringLiteral("Vierecke")));
    QCOMPARE(ReadFirstLine(copy + QStringLiteral("Geometrie/_001/Aufgabe.diz")), QStringLiteral("Vierecke"));
    s.fx.task(QStringLiteral("Kopie/Geometrie/_002"), QStringLiteral("Kreise"));
    // followDisk() was called once, before either root was opened, and must hold for the new root
    // without another call.
    QTRY_VERIFY(session.tree().taskAt(copy + QStringLiteral("Geometrie/_002")));
}
