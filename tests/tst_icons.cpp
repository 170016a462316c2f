#include "ui/icons.h"

#include <QApplication>
#include <QTest>

class TestIcons : public QObject
{
    Q_OBJECT
private slots:
    void treeIconsComeFromResources()
    {
        const QList<QIcon> icons = TreeIcons();
        QCOMPARE(icons.size(), 5);
        for (const QIcon &icon : icons) {
            // A missing resource still gives a non-null QIcon; the sizes show it was read.
            QVERIFY(!icon.availableSizes().isEmpty());
            QCOMPARE(icon.pixmap(14, 14).size(), QSize(14, 14));
        }
        QVERIFY(!ApplicationIcon().availableSizes().isEmpty());
        QVERIFY(!SearchIcon().availableSizes().isEmpty());
    }
};

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
