#include "collection/collectiontree.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "support/windowsetup.h"
#include "ui/errorreportwindow.h"
#include "ui/mainmenu.h"
#include "ui/mainwindow.h"
#include "ui/protocolwindow.h"
#include "ui/selectionstate.h"
#include "ui/sourcepane.h"
#include "ui/documentview.h"
#include "ui/windowcommands.h"
#include "session/collectionsession.h"
#include "ui/treemodel.h"
#include "util/texts.h"
#include "testtools.h"
#include "windowtools.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>
#include <QButtonGroup>
#include <QAbstractButton>
#include <QStackedWidget>
#include <QTreeView>
#include <QTreeWidget>

namespace {

// A collection with small wrappers: two tasks that compile and one that does not.
struct Setup : WindowSetup {
    Setup()
        : WindowSetup(QStringLiteral("Meine Sammlung"), Tools::Installed)
    {
        fx.file(QStringLiteral("Meine Sammlung/UebAufg.tex"),
                "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\end{document}\n");
        fx.file(QStringLiteral("Meine Sammlung/UebAufgLoes.tex"),
                "\\documentclass{article}\n\\begin{document}\n\\input{Aufgabe}\n\\par\n\\input{Loesung}\n"
                "\\end{document}\n");
        task(QStringLiteral("Analysis/_001"), QStringLiteral("Folgen"), "Folgen Aufgabe.", "Folgen Loesung.");
        task(QStringLiteral("Analysis/_002"), QStringLiteral("Reihen"), "Reihen Aufgabe.\n\n\n\\kaputt", "Reihen Loesung.");
        task(QStringLiteral("Analysis/Unter/_001"), QStringLiteral("Grenzwerte"), "Grenzwerte Aufgabe.", "Grenzwerte Loesung.");
        fx.file(QStringLiteral("Meine Sammlung/Analysis/_002/Aufgabe.pdf"), "alt");
    }
    void task(const QString &rel, const QString &label, const QByteArray &problem, const QByteArray &solution)
    {
        fx.task(QStringLiteral("Meine Sammlung/") + rel, label);
        fx.file(QStringLiteral("Meine Sammlung/") + rel + QStringLiteral("/Aufgabe.tex"), problem + "\n");
        fx.file(QStringLiteral("Meine Sammlung/") + rel + QStringLiteral("/Loesung.tex"), solution + "\n");
    }
};

QPoint rowCenter(MainWindow &form, const QString &rel)
{
    // No node: a point beside the rows.
    if (rel.isEmpty())
        return QPoint(5, treeView(form)->viewport()->height() - 2);
    const QModelIndex index = form.model()->indexOf(nodeAt(form, rel));
    treeView(form)->scrollTo(index);
    return treeView(form)->visualRect(index).center();
}

void showForm(MainWindow &form)
{
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    form.treePanel().openCloseAll(); // every node visible
}

} // namespace

class TestBatchWindow : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void contextMenuOffersBatchForTopicsAndTasks_data();
    void contextMenuOffersBatchForTopicsAndTasks();
    void reportListsBrokenTaskAndDoubleClickSelectsIt();
    void nothingFailedGivesShortMessage();
    void wholeCollectionInOneReport();
    void rebuildKeepsThePaneAndEndsOnThePdfOrTheError_data();
    void rebuildKeepsThePaneAndEndsOnThePdfOrTheError();
    void reportShowsLongErrorsWhole();

private:
    bool m_haveTools = false;
};

void TestBatchWindow::initTestCase()
{
    m_haveTools = haveTexTools();
}

void TestBatchWindow::contextMenuOffersBatchForTopicsAndTasks_data()
{
    QTest::addColumn<QString>("node");
    QTest::addColumn<bool>("noTeX");
    QTest::addColumn<bool>("visible"); // the two entries for below the node
    QTest::addColumn<bool>("enabled");
    QTest::newRow("topic") << "Analysis" << false << true << true;
    QTest::newRow("task") << "Analysis/_001" << false << true << true;
    QTest::newRow("source") << "Analysis/_001/Aufgabe.tex" << false << false << true;
    QTest::newRow("topic without TeX") << "Analysis" << true << true << false;
    QTest::newRow("beside the rows") << "" << false << false << true;
    QTest::newRow("beside the rows without TeX") << "" << true << false << false;
}

void TestBatchWindow::contextMenuOffersBatchForTopicsAndTasks()
{
    QFETCH(QString, node);
    QFETCH(bool, noTeX);
    QFETCH(bool, visible);
    QFETCH(bool, enabled);
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    form.values().noTeX = noTeX;
    showForm(form);

    QVERIFY(form.treePanel().openContextMenu(rowCenter(form, node)));
    const QList<QAction *> actions = treeContextMenu(form)->actions();
    // Below the path entry, in this order.
    QCOMPARE(actions.indexOf(openFolderAction(form)), 0);
    QVERIFY(actions.indexOf(buildStalePdfsAction(form)) > 0);
    QCOMPARE(actions.indexOf(buildAllPdfsAction(form)), actions.indexOf(buildStalePdfsAction(form)) + 1);
    QCOMPARE(buildStalePdfsAction(form)->text(), QStringLiteral("Alle PDFs hier erzeugen"));
    QCOMPARE(buildAllPdfsAction(form)->text(), QStringLiteral("Alle PDFs hier neu erzeugen (auch aktuelle)"));
    for (QAction *a : {buildStalePdfsAction(form), buildAllPdfsAction(form)}) {
        QCOMPARE(a->isVisible(), visible);
        if (visible)
            QCOMPARE(a->isEnabled(), enabled);
    }
    // The whole collection from every menu of the tree.
    QCOMPARE(actions.indexOf(buildCollectionPdfsAction(form)), actions.indexOf(buildAllPdfsAction(form)) + 1);
    QCOMPARE(buildCollectionPdfsAction(form)->text(), QStringLiteral("Alle PDFs der Sammlung erzeugen"));
    QVERIFY(buildCollectionPdfsAction(form)->isVisible());
    QCOMPARE(buildCollectionPdfsAction(form)->isEnabled(), enabled);
    QCOMPARE(addToWorksheetAction(form)->isEnabled(), node == QStringLiteral("Analysis/_001"));
    QCOMPARE(addToWorksheetAction(form)->isVisible(), !node.isEmpty());
    treeContextMenu(form)->hide();
}

void TestBatchWindow::reportListsBrokenTaskAndDoubleClickSelectsIt()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);

    QVERIFY(form.treePanel().openContextMenu(rowCenter(form, QStringLiteral("Analysis"))));
    treeContextMenu(form)->hide();
    buildAllPdfsAction(form)->trigger();

    // Beside the report: how many were made, how many failed, how long it took.
    QCOMPARE(s.dialogs.messages().size(), 1);
    QVERIFY2(s.dialogs.messages().first().contains(QStringLiteral(" Aufgaben gesetzt, 1 mit Fehlern, "))
                 && s.dialogs.messages().first().endsWith(QStringLiteral(" s")),
             qPrintable(s.dialogs.messages().first()));
    QCOMPARE(s.dialogs.openProgress, 0);
    QVERIFY(errorReport(form));
    QVERIFY(errorReport(form)->isVisible());
    QTreeWidget *list = errorReport(form)->failureList();
    // One row for the task and the file that holds the error; both its PDFs stayed old.
    QCOMPARE(list->topLevelItemCount(), 1);
    const QStringList first{"Reihen", "Analysis/_002", "Aufgabe.pdf, Loesung.pdf", "Aufgabe.tex", "4",
                            "Unbekannter Befehl \\kaputt – Undefined control sequence."};
    for (int c = 0; c < first.size(); ++c)
        QCOMPARE(list->topLevelItem(0)->text(c), first[c]);
    // The others were made, the broken one keeps its old PDF.
    QVERIFY(pdfText(s.coll + QStringLiteral("Analysis/Unter/_001/Loesung.pdf")).contains(QStringLiteral("Grenzwerte Loesung")));
    QVERIFY(pdfText(s.coll + QStringLiteral("Analysis/_001/Aufgabe.pdf")).contains(QStringLiteral("Folgen Aufgabe")));
    QCOMPARE(readAll(s.coll + QStringLiteral("Analysis/_002/Aufgabe.pdf")), QByteArray("alt"));

    // A source with unsaved edits is selected: the discard check asks, and No keeps it.
    TreeNode *source = nodeAt(form, QStringLiteral("Analysis/_001/Aufgabe.tex"));
    QVERIFY(form.selectNode(source));
    sourceEditor(form)->document()->setModified(true);
    const QRect row = list->visualItemRect(list->topLevelItem(0));
    // As the system delivers a double click: a press, then the double-click event.
    const auto doubleClick = [list, &row] {
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, row.center());
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, row.center());
    };
    doubleClick();
    QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Choose),
             QStringList{Texts::SaveOrDiscardChanges(QStringLiteral("Aufgabe.tex"))});
    QCOMPARE(form.selectedNode(), source);

    // The row names the source and line 4: the source opens there, ready for the fix.
    QCOMPARE(list->topLevelItem(0)->text(3), QStringLiteral("Aufgabe.tex"));
    s.dialogs.chooseAnswers = {1}; // Verwerfen
    doubleClick();
    QCOMPARE(form.selectedNode(), nodeAt(form, QStringLiteral("Analysis/_002/Aufgabe.tex")));
    QCOMPARE(sourceEditor(form)->textCursor().blockNumber(), 3);
    QVERIFY(!sourceEditor(form)->isReadOnly());
    QVERIFY(errorReport(form)->isVisible());

    // "Protokoll" of the task in view: the batch's run of both its sheets.
    form.showProtocol();
    const QString record = form.protocolWindow()->text();
    QVERIFY2(record.startsWith(QStringLiteral("Aufgabe.pdf:\n")), qPrintable(record));
    QVERIFY2(record.contains(QStringLiteral("\n\nLoesung.pdf:\n")), qPrintable(record));
    QCOMPARE(record.count(Texts::ProtocolLogExcerpt), 2);
    QVERIFY2(record.contains(QStringLiteral("Undefined control sequence")), qPrintable(record));
}

void TestBatchWindow::nothingFailedGivesShortMessage()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);

    QVERIFY(form.treePanel().openContextMenu(rowCenter(form, QStringLiteral("Analysis/Unter"))));
    treeContextMenu(form)->hide();
    buildStalePdfsAction(form)->trigger();
    QVERIFY(!errorReport(form));
    QCOMPARE(s.dialogs.messages().size(), 1);
    QVERIFY2(s.dialogs.messages().front().startsWith(QStringLiteral("1 Aufgabe wurde in ")),
             qPrintable(s.dialogs.messages().front()));
    QVERIFY(s.dialogs.messages().front().endsWith(QStringLiteral(" s gesetzt.")));

    // Now current: nothing to do.
    buildStalePdfsAction(form)->trigger();
    QCOMPARE(s.dialogs.messages().last(), Texts::NoTasksToBuild);
}

void TestBatchWindow::wholeCollectionInOneReport()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    Setup s;
    // A second topic, one of its tasks with an empty problem.
    s.task(QStringLiteral("Stochastik/_001"), QStringLiteral("Würfel"), "Wuerfel Aufgabe.", "Wuerfel Loesung.");
    s.task(QStringLiteral("Stochastik/_002"), QStringLiteral("Leer"), "", "Leer Loesung.");
    s.fx.file(QStringLiteral("Meine Sammlung/Stochastik/_002/Aufgabe.tex"), "");
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    // Nothing selected: the root is no row, and the whole collection needs none.
    form.menu().refresh();
    QAction *entry = form.findChild<QAction *>(QStringLiteral("buildCollectionEntry"));
    QVERIFY(entry);
    QCOMPARE(entry->text(), Texts::MenuBuildCollection);
    QVERIFY(entry->isEnabled());
    entry->trigger();

    // One summary and one report over both topics, each failure once.
    QCOMPARE(s.dialogs.messages().size(), 1);
    QVERIFY2(s.dialogs.messages().first().startsWith(QStringLiteral("3 Aufgaben gesetzt, 2 mit Fehlern, ")),
             qPrintable(s.dialogs.messages().first()));
    QVERIFY(errorReport(form));
    QTreeWidget *list = errorReport(form)->failureList();
    QCOMPARE(list->topLevelItemCount(), 2);
    // Folders as the tree names them, without a trailing delimiter.
    QCOMPARE(list->topLevelItem(0)->text(1), QStringLiteral("Analysis/_002"));
    QCOMPARE(list->topLevelItem(1)->text(1), QStringLiteral("Stochastik/_002"));
    QCOMPARE(list->topLevelItem(1)->text(5), Texts::SourceEmpty(QStringLiteral("Aufgabe.tex")));
    for (const char *made : {"Analysis/_001/Loesung.pdf", "Analysis/Unter/_001/Loesung.pdf", "Stochastik/_001/Aufgabe.pdf"})
        QVERIFY2(QFileInfo::exists(s.coll + QLatin1String(made)), made);

    // Again from beside the rows: the two still out of date, the rest is current.
    QVERIFY(form.treePanel().openContextMenu(rowCenter(form, QString())));
    treeContextMenu(form)->hide();
    buildCollectionPdfsAction(form)->trigger();
    QVERIFY2(s.dialogs.messages().last().startsWith(QStringLiteral("0 Aufgaben gesetzt, 2 mit Fehlern, ")),
             qPrintable(s.dialogs.messages().last()));
    QCOMPARE(errorReport(form)->failureList()->topLevelItemCount(), 2);

    // Once those are gone, nothing is left to do.
    for (const char *gone : {"Meine Sammlung/Analysis/_002", "Meine Sammlung/Stochastik/_002"})
        QVERIFY(QDir(s.fx.root() + QLatin1String(gone)).removeRecursively());
    reloadTreeButton(form)->click();
    form.buildActions().buildCollectionPdfs();
    QCOMPARE(s.dialogs.messages().last(), Texts::NoCollectionTasksToBuild);
}

void TestBatchWindow::rebuildKeepsThePaneAndEndsOnThePdfOrTheError_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("answer");    // to "Zur Stelle"; -1: not asked
    QTest::addColumn<QString>("shown"); // the PDF in front afterwards; empty: the editor
    QTest::addColumn<int>("line");      // the editor's line (from 1) with the editor in front

    QTest::newRow("task") << "Analysis/_001" << -1 << "Analysis/_001/Loesung.pdf" << 0;
    // The source stays selected with its text; the new PDF is in front.
    QTest::newRow("source") << "Analysis/_001/Aufgabe.tex" << -1 << "Analysis/_001/Loesung.pdf" << 0;
    QTest::newRow("error, to the place") << "Analysis/_002/Aufgabe.tex" << 1 << "" << 4;
    QTest::newRow("error from the task, to the place") << "Analysis/_002" << 1 << "" << 4;
    // The old PDF stays where the sheet had errors, and is shown.
    QTest::newRow("error, OK") << "Analysis/_002" << 0 << "Analysis/_002/Aufgabe.pdf" << 0;
}

void TestBatchWindow::rebuildKeepsThePaneAndEndsOnThePdfOrTheError()
{
    if (!m_haveTools)
        QSKIP("latex, dvips, gs or pdftotext is missing");
    QFETCH(QString, selected);
    QFETCH(int, answer);
    QFETCH(QString, shown);
    QFETCH(int, line);
    Setup s;
    MainWindow form(s.env(), s.dialogs);
    showForm(form);
    TreeNode *node = nodeAt(form, selected);
    QVERIFY(form.selectNode(node));
    QAbstractButton *mode = editModeButtons(form)->checkedButton();
    QWidget *front = contentArea(form)->currentWidget();
    const QString before = documentView(form)->currentFile();
    QWidget *progress = childNamed<QWidget>(form, "rebuildProgress");
    QVERIFY(!progress->isVisible());
    if (answer >= 0)
        s.dialogs.chooseAnswers = {answer};

    // While the programs run: the busy line, and the pane as it was (no help page).
    bool checkedDuringRun = false;
    connect(&form.session(), &CollectionSession::pdfsAboutToChange, this, [&] {
        QTimer::singleShot(0, this, [&] {
            checkedDuringRun = progress->isVisible() && contentArea(form)->currentWidget() == front
                && documentView(form)->currentFile() == before;
        });
    });
    form.commands().rebuildTask->trigger();

    QVERIFY(checkedDuringRun);
    QVERIFY(!progress->isVisible());
    QCOMPARE(form.selectedNode() == node, line == 0 || SelectionKindOf(node) == SelectionKind::Source);
    if (line == 0)
        QCOMPARE(editModeButtons(form)->checkedButton(), mode);
    // Both sheets meet the error: after "OK" the solution's is offered too.
    QCOMPARE(s.dialogs.texts(FakeDialogs::Kind::Choose).size(), answer < 0 ? 0 : answer == 1 ? 1 : 2);
    if (!shown.isEmpty()) {
        QCOMPARE(contentArea(form)->currentWidget(), documentView(form));
        QCOMPARE(documentView(form)->currentFile(), s.coll + shown);
        return;
    }
    QCOMPARE(contentArea(form)->currentWidget(), &form.sourcePane());
    QCOMPARE(form.selectedNode(), nodeAt(form, QStringLiteral("Analysis/_002/Aufgabe.tex")));
    QCOMPARE(sourceEditor(form)->textCursor().blockNumber() + 1, line);
    QVERIFY(!sourceEditor(form)->isReadOnly());
}

void TestBatchWindow::reportShowsLongErrorsWhole()
{
    // TeX's error with context and help over many lines, far beyond what a row shows.
    QString longError = QStringLiteral("Unbekannter Befehl \\Rmn\n");
    for (int i = 0; longError.size() < 3000; ++i)
        longError += QStringLiteral("l.%1 Sei $x \\in \\Rmn$ eine Zahl, die hier lange weiterläuft.\n").arg(i);
    const QList<ChainFailure> failures{
        {QStringLiteral("Reihen"), QStringLiteral("Analysis/_002/"), QStringLiteral("/c/Analysis/_002/"),
         QStringLiteral("Aufgabe.pdf"), QStringLiteral("Aufgabe.tex"), 4, longError},
        {QStringLiteral("Leer"), QStringLiteral("Stochastik/_002"), QStringLiteral("/c/Stochastik/_002/"),
         QStringLiteral("Loesung.pdf"), QStringLiteral("Loesung.tex"), 1, Texts::SourceEmpty(QStringLiteral("Loesung.tex"))},
    };
    ErrorReportWindow report(failures, 3);
    QCOMPARE(report.failureList()->topLevelItem(0)->text(1), QStringLiteral("Analysis/_002"));
    QCOMPARE(report.failureList()->topLevelItem(1)->text(1), QStringLiteral("Stochastik/_002"));
    QCOMPARE(report.errorText()->toPlainText(), longError);
    report.failureList()->setCurrentItem(report.failureList()->topLevelItem(1));
    QCOMPARE(report.errorText()->toPlainText(), failures[1].error);
}

QTEST_MAIN(TestBatchWindow)
#include "tst_batchwindow.moc"
