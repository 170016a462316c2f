/*
 * Runs the publishing jobs that start parameters ask for on a one-task collection and checks which
 * output folders and dialogs result. WindowStartFlags turns parameters into flags, and
 * RunStartPublishing acts on them with a loaded CollectionTree, so LoadCollection has to come
 * first. Two tests call it directly; the last one goes through a real main window and its
 * first-activation hook.
 */
#include "app/startpublishing.h"
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "typeset/programvalues.h"
#include "ui/mainwindow.h"
#include "util/texts.h"

#include <QFileInfo>
#include <QTest>

namespace {

// Holds a finished Aufgabe.pdf, so the web run has a sheet to bring along although no TeX program
// is found. UebAufgH.tex is left out, which the e-book check relies on.
struct Setup {
    Fixture fx;
    FakeDialogs dialogs;
    QString coll;
    QString program;

    Setup()
    {
        // The slash matters: later paths are appended directly, so exists(".web") would otherwise
        // look for "coll.web".
        coll = fx.dir(QStringLiteral("coll")) + u'/';
        fx.task(QStringLiteral("coll/Analysis/_001"), QStringLiteral("Folgen"));
        fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.tex"), "\\underline{\\textbf{Folgen}}\r\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Loesung.tex"), "L\r\n");
        fx.file(QStringLiteral("coll/Analysis/_001/Aufgabe.pdf"), "%PDF-1.4\n");
        fx.file(QStringLiteral("coll/hilfe.pdf"), "%PDF-1.4\n");
        program = fx.programDir(coll);
    }

    bool exists(const char *rel) const { return QFileInfo::exists(coll + QLatin1String(rel)); }
};

} // namespace

class TestStartFlags : public QObject
{
    Q_OBJECT
private slots:
    void eachFlagRunsItsGenerator_data();
    void eachFlagRunsItsGenerator();
    void emptyCollectionWritesNothing();
    void generatorRunsOnceAtFirstActivation();
};

void TestStartFlags::eachFlagRunsItsGenerator_data()
{
    QTest::addColumn<QString>("param");
    QTest::addColumn<bool>("web");
    QTest::addColumn<bool>("book");
    QTest::addColumn<bool>("ebook");
    QTest::newRow("/w") << "/w" << true << false << false;
    QTest::newRow("/B") << "/B" << false << true << false;
    QTest::newRow("/x") << "/x" << false << false << true;
    QTest::newRow("/b /p") << "/b /p" << false << false << false;
    QTest::newRow("none") << "" << false << false << false;
}

void TestStartFlags::eachFlagRunsItsGenerator()
{
    QFETCH(QString, param);
    QFETCH(bool, web);
    QFETCH(bool, book);
    QFETCH(bool, ebook);
    Setup s;
    CollectionTree tree;
    tree.setRootDir(s.coll);
    LoadCollection(tree);
    ProgramValues values;
    values.RootDir = s.coll;
    values.MikTexDir = ToolNotFound; // the e-book run says at once what it lacks

    // SkipEmptyParts turns "" into an empty list instead of one empty parameter, so the "none" row
    // really means no parameters.
    RunStartPublishing(WindowStartFlags(param.split(u' ', Qt::SkipEmptyParts)), values, tree, s.dialogs);
    QCOMPARE(s.exists(".web/zet-nav-de.html"), web);
    QCOMPARE(s.exists(".web/Analysis/_001/Aufgabe.pdf"), web);
    QCOMPARE(s.exists(".book/aBook.tex"), book);
    // Nothing is made without its wrappers and programs, and one message names them.
    QVERIFY(!s.exists(".ebook"));
    const QStringList messages = s.dialogs.messages();
    // The web page and the e-book each report by message, while the books use a choice dialog and
    // add nothing here.
    QCOMPARE(messages.size(), int(web) + int(ebook));
    if (ebook)
        QVERIFY(messages.last().contains(s.coll + QStringLiteral("UebAufgH.tex")));
    // The web page and the books say where they went.
    if (web)
        QVERIFY2(messages.first().contains(s.coll + QStringLiteral(".web")), qPrintable(messages.first()));
    const QStringList told = s.dialogs.texts(FakeDialogs::Kind::Choose);
    QCOMPARE(told.size(), int(book));
    if (book)
        QVERIFY2(told.first().contains(s.coll + QStringLiteral(".book")), qPrintable(told.first()));
}

// The flags are set by hand, so all three generators are asked for at once and must each stop at a
// tree without tasks.
void TestStartFlags::emptyCollectionWritesNothing()
{
    Fixture fx;
    FakeDialogs dialogs;
    CollectionTree tree;
    tree.setRootDir(fx.root());
    LoadCollection(tree);
    ProgramValues values;
    values.RootDir = fx.root();
    RunStartPublishing({true, true, true}, values, tree, dialogs);
    for (const char *dir : {".web", ".book", ".ebook"})
        QVERIFY(!QFileInfo::exists(fx.root() + QLatin1String(dir)));
    QVERIFY(dialogs.shown.isEmpty());
}

void TestStartFlags::generatorRunsOnceAtFirstActivation()
{
    Setup s;
    int runs = 0;
    MainWindowHooks hooks;
    // The captured objects are declared before the window and so outlive it. A failing QVERIFY
    // leaves only this lambda, and the wait below then times out.
    hooks.atFirstActivation = [&runs, &s](MainWindow &window) {
        ++runs;
        // Placed before the generation starts.
        QVERIFY(window.isVisible());
        RunStartPublishing(WindowStartFlags({QStringLiteral("/w")}), window.values(), window.tree(), s.dialogs);
    };
    MainWindow form({s.program, QStringLiteral("PC")}, s.dialogs, hooks);
    QCOMPARE(runs, 0);
    form.show();
    // Activation arrives through the event loop, so this polls while handling events.
    QTRY_VERIFY(s.exists(".web/zet-nav-de.html"));
    QCOMPARE(runs, 1);

    // With the page gone, a second run would show on disk as well as in the counter.
    QFile::remove(s.coll + QStringLiteral(".web/zet-nav-de.html"));
    form.hide();
    form.show();
    form.activateWindow();
    // Delivers pending events, so that a repeated activation would be counted before the
    // comparison.
    QCoreApplication::processEvents();
    QCOMPARE(runs, 1);
    QVERIFY(!s.exists(".web/zet-nav-de.html"));
    // The window goes on as usual.
    QCOMPARE(form.tree().first()->label, QStringLiteral("Analysis"));
}

QTEST_MAIN(TestStartFlags)
#include "tst_startflags.moc"
