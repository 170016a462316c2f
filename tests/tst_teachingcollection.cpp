#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "collection/treenode.h"
#include "fakedialogs.h"
#include "fixture.h"
#include "publish/bookmaker.h"
#include "publish/booktypesetter.h"
#include "publish/ebookmaker.h"
#include "publish/webnavmaker.h"
#include "typeset/batchtask.h"
#include "typeset/batchtypesetter.h"
#include "typeset/chainfailure.h"
#include "typeset/programvalues.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"
#include "collectiongenerator.h"
#include "testtools.h"

#include <QSet>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

// A collection shaped like the ones teachers hand in (UTF-8, a fifth of the sources
// empty, PNG pictures, topics with "_", "%", "&" and "#", templates in the root) through
// every job that publishes the whole of it, in the order a teacher runs them: the
// task PDFs, the books, the e-book and the web page. Every page holds its own task,
// every problem is one row, and each job ends with a message that opens its result.
class TestTeachingCollection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void wholeCollectionBuild();
    void booksHoldEveryTaskOnce();
    void ebookPagesHoldTheirOwnTask();
    void webPageListsEveryTask();

private:
    static constexpr int Tasks = 30;
    // Task i's problem is empty when i % 5 == 1, its solution when i % 5 == 3, and it
    // has a PNG picture when i % 7 == 2 (the generator's shape).
    static bool problemEmpty(int i) { return i % 5 == 1; }
    static bool solutionEmpty(int i) { return i % 5 == 3; }
    static bool hasPicture(int i) { return i % 7 == 2 && !problemEmpty(i); }
    // Task i of a row or node, from its label "Aufgabe <i>".
    static int taskOf(const QString &label) { return label.mid(QStringLiteral("Aufgabe ").size()).toInt(); }
    // Whether no task and source file has two rows.
    static bool oneRowEach(const QList<ChainFailure> &rows);
    // Task i's number of each row, "<i> <file>".
    static QStringList rowKeys(const QList<ChainFailure> &rows);
    static QStringList pdfPages(const QString &pdf);

    Fixture m_fx;
    QString m_root;
    CollectionTree m_tree;
    QList<BatchTask> m_tasks; // in tree order, which the books and pages follow
    ProgramValues m_values;
    bool m_haveTools = false;
};

QStringList TestTeachingCollection::rowKeys(const QList<ChainFailure> &rows)
{
    QStringList keys;
    for (const ChainFailure &f : rows)
        keys << QString::number(taskOf(f.label)) + u' ' + f.file;
    return keys;
}

bool TestTeachingCollection::oneRowEach(const QList<ChainFailure> &rows)
{
    const QStringList keys = rowKeys(rows);
    return QSet<QString>(keys.cbegin(), keys.cend()).size() == keys.size();
}

QStringList TestTeachingCollection::pdfPages(const QString &pdf)
{
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!text.waitForFinished(60000))
        return {};
    QStringList pages = QString::fromUtf8(text.readAllStandardOutput()).split(u'\f');
    // pdftotext ends the last page with a form feed as well.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

void TestTeachingCollection::initTestCase()
{
    m_haveTools = haveTexTools() && !toolDir("tex4ht").isEmpty() && !toolDir("t4ht").isEmpty()
        && !toolDir("pdfimages").isEmpty();
    if (!m_haveTools)
        QSKIP("TeX Live with tex4ht, Ghostscript or poppler-utils missing");
    m_root = m_fx.dir(QStringLiteral("Sammlung #2 & 100%/"));
    QString error;
    QVERIFY2(GenerateTeachingCollection(ExcludeBackslash(m_root), Tasks, &error), qPrintable(error));
    // The e-book wrappers of such a collection load tex4ht.
    for (const char *name : {"UebAufgH.tex", "UebAufgLoesH.tex"}) {
        QByteArray text = readAll(m_root + QLatin1String(name));
        text.replace("\\begin{document}", "\\usepackage{tex4ht}\n\\begin{document}");
        m_fx.file(QStringLiteral("Sammlung #2 & 100%/") + QLatin1String(name), text);
    }
    m_tree.setRootDir(m_root);
    LoadCollection(m_tree);
    m_tasks = CollectBatchTasks(m_tree, nullptr, false);
    QCOMPARE(m_tasks.size(), Tasks);
    m_values.RootDir = m_root;
    m_values.MikTexDir = toolDir("latex");
    m_values.GhostScriptDir = toolDir("gs");
}

void TestTeachingCollection::wholeCollectionBuild()
{
    FakeDialogs dialogs;
    BatchTypesetter typesetter(m_values, dialogs);
    typesetter.setParallel(2);
    typesetter.setScratchBase(m_fx.dir(QStringLiteral("scratch/")));
    const BatchResult result = typesetter.run(m_tasks);
    QVERIFY(!result.canceled && !result.startFailed);
    QCOMPARE(dialogs.messages(), QStringList());
    QVERIFY2(oneRowEach(result.failures), qPrintable(rowKeys(result.failures).join(u',')));
    QStringList expected;
    for (const BatchTask &task : std::as_const(m_tasks)) {
        const int i = taskOf(task.label);
        // A sheet names bild.png as it stands, which latex with dvips cannot place.
        if (problemEmpty(i) || hasPicture(i))
            expected << QString::number(i) + QStringLiteral(" Aufgabe.tex");
        if (solutionEmpty(i))
            expected << QString::number(i) + QStringLiteral(" Loesung.tex");
    }
    QCOMPARE(rowKeys(result.failures), expected);
    QCOMPARE(result.built, Tasks - FailedTaskCount(result.failures));
}

void TestTeachingCollection::booksHoldEveryTaskOnce()
{
    FakeDialogs dialogs;
    BookTypesetter books(m_values, dialogs);
    books.setScratchBase(m_fx.dir(QStringLiteral("scratch/")));
    QList<ChainFailure> reviewed;
    books.setReview([&reviewed](const QList<ChainFailure> &rows) {
        reviewed = rows;
        return true;
    });
    const BookTypesetter::Result result = books.run(m_tree.first());
    QVERIFY2(result.built(), qPrintable(result.failures.value(0).error));
    QCOMPARE(dialogs.messages(), QStringList());
    // The check names each empty problem once, at its first line; the pictures pass.
    QStringList expected;
    for (const BatchTask &task : std::as_const(m_tasks)) {
        if (problemEmpty(taskOf(task.label)))
            expected << QString::number(taskOf(task.label)) + QStringLiteral(" Aufgabe.tex");
    }
    QCOMPARE(rowKeys(reviewed), expected);

    // The combined book: one task a page, its problem and its own solution, nothing else.
    const QStringList pages = pdfPages(result.bookDir + QStringLiteral("gBook.pdf"));
    QList<int> kept;
    for (const BatchTask &task : std::as_const(m_tasks)) {
        if (!problemEmpty(taskOf(task.label)))
            kept.append(taskOf(task.label));
    }
    QCOMPARE(pages.size(), kept.size());
    static const QRegularExpression anyTask(QStringLiteral("(Aufgabe|Loesung)-(\\d+):"));
    for (int p = 0; p < pages.size(); ++p) {
        const int i = kept[p];
        QVERIFY2(pages[p].contains(QStringLiteral("Aufgabe-%1:").arg(i)), qPrintable(pages[p]));
        QCOMPARE(pages[p].contains(QStringLiteral("Loesung-%1:").arg(i)), !solutionEmpty(i));
        for (auto it = anyTask.globalMatch(pages[p]); it.hasNext();)
            QCOMPARE(it.next().captured(2).toInt(), i);
        QVERIFY(!pages[p].contains(QStringLiteral("VORLAGE")));
        // The problems are numbered through the book.
        QVERIFY2(pages[p].contains(QStringLiteral("Aufgabe %1:").arg(p + 1)), qPrintable(pages[p]));
    }
    // Each picture is placed: one image per picture task in the problems' book.
    QProcess list;
    list.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), result.bookDir + QStringLiteral("aBook.pdf")});
    QVERIFY(list.waitForFinished(60000));
    const QStringList images = QString::fromUtf8(list.readAllStandardOutput())
                                   .split(u'\n', Qt::SkipEmptyParts)
                                   .filter(QRegularExpression(QStringLiteral("^\\s*\\d+\\s+\\d+\\s+image\\s")));
    int pictures = 0;
    for (int i = 0; i < Tasks; ++i)
        pictures += hasPicture(i) ? 1 : 0;
    QVERIFY(pictures > 0);
    QCOMPARE(images.size(), pictures);

    // /b ends with a message that offers to open the books' folder.
    FakeDialogs written;
    QVERIFY(WriteBooksAndTell(m_root, m_tree.first(), written, QStringLiteral("/bin/true"),
                              [](const QList<ChainFailure> &) { return true; }));
    QCOMPARE(written.shown.last().kind, FakeDialogs::Kind::Choose);
    QVERIFY(written.shown.last().buttons.contains(Texts::OpenFolder));
}

void TestTeachingCollection::ebookPagesHoldTheirOwnTask()
{
    FakeDialogs dialogs;
    EbookMaker maker(m_values, dialogs);
    // Two chains at once on any machine: each page must still hold its own task.
    maker.setParallel(2);
    QList<ChainFailure> rows;
    maker.setFailureReport([&rows](const QList<ChainFailure> &failures, int) { rows = failures; });
    QStringList opened;
    maker.setBrowserOpener([&opened](const QString &page) { opened << page; });
    dialogs.chooseAnswers = {1};
    QCOMPARE(maker.run(m_tree.first()), Tasks);
    QCOMPARE(dialogs.messages(), QStringList());
    QCOMPARE(dialogs.shown.last().buttons, (QStringList{Texts::Ok, Texts::OpenInBrowser}));
    QCOMPARE(opened.size(), 1);

    // One row per task and empty source; the pages of every other task hold its text.
    QStringList expected;
    for (const BatchTask &task : std::as_const(m_tasks)) {
        const int i = taskOf(task.label);
        if (problemEmpty(i))
            expected << QString::number(i) + QStringLiteral(" Aufgabe.tex");
        if (solutionEmpty(i))
            expected << QString::number(i) + QStringLiteral(" Loesung.tex");
    }
    QCOMPARE(rowKeys(rows).join(u','), expected.join(u','));
    const QString dir = m_root + EbookMaker::EbookDir + u'/';
    for (int k = 0; k < Tasks; ++k) {
        const int i = taskOf(m_tasks[k].label);
        const QString number = EbookMaker::pageNumber(k + 1);
        const QString problem = QString::fromUtf8(readAll(dir + QStringLiteral("A_") + number + QStringLiteral(".html")));
        const QString solution = QString::fromUtf8(readAll(dir + QStringLiteral("L_") + number + QStringLiteral(".html")));
        if (!problemEmpty(i)) {
            QVERIFY2(problem.contains(QStringLiteral("Aufgabe-%1:").arg(i)), qPrintable(number + u'\n' + problem));
            QVERIFY(!problem.contains(QStringLiteral("Loesung-")));
        }
        if (!solutionEmpty(i))
            QVERIFY2(solution.contains(QStringLiteral("Loesung-%1:").arg(i)), qPrintable(number + u'\n' + solution));
        // The page shows the task's own picture, copied beside it under the page's name.
        if (hasPicture(i)) {
            const QString copy = QStringLiteral("A_") + number + QStringLiteral("-1.png");
            QVERIFY2(problem.contains(QStringLiteral("src=\"") + copy + u'"'), qPrintable(problem));
            QCOMPARE(readAll(dir + copy), readAll(m_tasks[k].dir + QStringLiteral("bild.png")));
        }
        QVERIFY(!problem.contains(QStringLiteral("VORLAGE")) && !solution.contains(QStringLiteral("VORLAGE")));
    }
}

void TestTeachingCollection::webPageListsEveryTask()
{
    FakeDialogs dialogs;
    QStringList opened;
    dialogs.chooseAnswers = {1};
    QVERIFY(MakeWebNav(m_values, m_tree.first(), dialogs, [&opened](const QString &page) { opened << page; }));
    QCOMPARE(dialogs.shown.last().buttons, (QStringList{Texts::Ok, Texts::OpenInBrowser}));
    QCOMPARE(opened.size(), 1);
    const QString web = m_root + WebNavMaker::WebDir + u'/';
    const QString page = DecodeText(readAll(web + WebNavMaker::PageName), nullptr);
    for (const BatchTask &task : std::as_const(m_tasks)) {
        const int i = taskOf(task.label);
        QCOMPARE(page.count(QStringLiteral("> Aufgabe %1</a>").arg(i)), 1);
        // Each sheet the page links is the task's own.
        const QString pdf = web + task.relPath + QStringLiteral("/Aufgabe.pdf");
        QCOMPARE(QFileInfo::exists(pdf), QFileInfo::exists(task.dir + QStringLiteral("Aufgabe.pdf")));
        if (QFileInfo::exists(pdf))
            QVERIFY2(pdfText(pdf).contains(QStringLiteral("Aufgabe-%1:").arg(i)), qPrintable(pdf));
    }
    for (const char *topic : {"0_MathBasics", "1_Zins &amp; Zinseszins", "2_50% Rabatt", "3_Kapitel #3"})
        QVERIFY2(page.contains(QString::fromUtf8(topic)), topic);
}

QTEST_GUILESS_MAIN(TestTeachingCollection)
#include "tst_teachingcollection.moc"
