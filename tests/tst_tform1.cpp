/*
 * Builds the main form over a small collection on disk and checks its captions, geometry, tree
 * order, icons and start position. Each form test creates its own Setup first, because the
 * constructor of TForm1 takes the program directory with the settings file and a reference to the
 * fake dialogs. The placement test needs no form and works on rectangles alone.
 */
#include "collection/treenode.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "ui/placement.h"
#include "ui/tform1.h"
#include "ui/treemodel.h"
#include "util/texts.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTest>
#include <QTreeView>

class TestTForm1 : public QObject
{
    Q_OBJECT
private slots:
    void layoutAndCaptions();
    void showsSortedTreeWithIcons();
    void expandSwitchesIcon();
    void placement_data();
    void placement();
};

namespace {

// A program directory whose settings point at a small collection.
struct Setup {
    Fixture fx;
    FakeDialogs dialogs;
    QString program;
    Setup()
    {
        // The names are created out of order and mix case and umlauts. A plain comparison by
        // character code would put Birne before apfel and Übungen last, so the expected order
        // proves a language-aware sort.
        fx.task(QStringLiteral("coll/Vektoren/_001"), QStringLiteral("Skalarprodukt"));
        fx.task(QStringLiteral("coll/apfel/Unter/_001"), QStringLiteral("Äpfel zählen"));
        fx.file(QStringLiteral("coll/apfel/Unter/_001/Aufgabe.tex"));
        fx.dir(QStringLiteral("coll/Übungen"));
        fx.dir(QStringLiteral("coll/Birne"));
        program = fx.dir(QStringLiteral("prog")) + u'/';
        // Root is written without a final slash, while layoutAndCaptions expects RootDir to end in
        // one.
        fx.file(QStringLiteral("prog/Zettora.ini"),
                ("[PC]\r\nRoot=" + fx.root() + "coll\r\nMikTex=\r\nGhostScript=\r\n").toUtf8());
    }
};

} // namespace

void TestTForm1::layoutAndCaptions()
{
    Setup s;
    TForm1 form({s.program, QStringLiteral("PC")}, s.dialogs);
    QCOMPARE(form.windowTitle(), QStringLiteral("Zettora"));
    QCOMPARE(form.Button1->text(), QStringLiteral("Datei neu laden"));
    QCOMPARE(form.Button2->text(), QStringLiteral("PDFs neu erzeugen"));
    QCOMPARE(form.Button3->text(), QStringLiteral("Neuer Eintrag"));
    QCOMPARE(form.Button4->text(), QStringLiteral("Struktur neu einlesen"));
    QCOMPARE(form.Button5->text(), QStringLiteral("Hilfe"));
    QCOMPARE(form.Button6->text(), QStringLiteral("Baum öffnen"));
    QCOMPARE(form.RadioGroup1->title(), QStringLiteral("Editieren"));
    QCOMPARE(form.Button2->geometry(), QRect(280, 14, 117, 20));
    QCOMPARE(form.Panel3->height(), 40);
    QVERIFY(!form.Button1->isEnabled());
    QVERIFY(!form.Button2->isEnabled());
    QVERIFY(form.Button3->isEnabled());
    QVERIFY(!form.RadioGroup1->isEnabled());
    // Both tool directories are empty in the settings, yet building the form must not open a
    // dialog.
    QVERIFY(s.dialogs.shown.isEmpty());
    QCOMPARE(form.values().RootDir, s.fx.root() + QStringLiteral("coll/"));
}

void TestTForm1::showsSortedTreeWithIcons()
{
    Setup s;
    TForm1 form({s.program, QStringLiteral("PC")}, s.dialogs);
    // Declared after the form, so it is destroyed before the model it watches.
    QAbstractItemModelTester tester(form.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
    TreeModel *m = form.model();
    QStringList top;
    for (int r = 0; r < m->rowCount(); ++r)
        top << m->index(r, 0).data().toString();
    QCOMPARE(top, QStringList({"apfel", "Birne", "Übungen", "Vektoren"}));
    // Read from the inside out: apfel, then Unter, then the task, which shows its title and not
    // the directory name _001.
    const QModelIndex task = m->index(0, 0, m->index(0, 0, m->index(0, 0)));
    QCOMPARE(task.data().toString(), QStringLiteral("Äpfel zählen"));
    QCOMPARE(m->nodeOf(task)->imageIndex, int(IconTask));
    QVERIFY(!m->index(0, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QVERIFY(form.FullCollapsed);
    QCOMPARE(form.LastSelected, nullptr);
}

void TestTForm1::expandSwitchesIcon()
{
    Setup s;
    TForm1 form({s.program, QStringLiteral("PC")}, s.dialogs);
    const QModelIndex apfel = form.model()->index(0, 0);
    form.TreeView1->expand(apfel);
    QCOMPARE(form.model()->nodeOf(apfel)->imageIndex, int(IconTopicOpen));
    form.TreeView1->collapse(apfel);
    QCOMPARE(form.model()->nodeOf(apfel)->imageIndex, int(IconTopicClosed));
}

void TestTForm1::placement_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QRect>("window");
    // The corners are inclusive, so the area is 1920 by 1040. The window is a square of that
    // height, at x = 1920 - 1040 = 880.
    QTest::newRow("plain") << QRect(QPoint(0, 0), QPoint(1919, 1039)) << QRect(880, 0, 1040, 1040);
    // The width is now 1860, which gives x = 1860 - 1040 = 820.
    QTest::newRow("left offset") << QRect(QPoint(60, 0), QPoint(1919, 1039)) << QRect(820, 0, 1040, 1040);
}

void TestTForm1::placement()
{
    QFETCH(QRect, workArea);
    QFETCH(QRect, window);
    QCOMPARE(MainWindowPlacement(workArea), window);
}

QTEST_MAIN(TestTForm1)
#include "tst_tform1.moc"
