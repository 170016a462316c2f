/*
 * Takes a progress window through its first report and through a longer run, checking when it
 * appears, what it counts and how a click on its cancel button ends the run.
 */
#include "ui/progresswindow.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

class TestProgressWindow : public QObject
{
    Q_OBJECT
private slots:
    void shortRunShowsNothing();
    void longRunShowsCountAndCancels();
};

void TestProgressWindow::shortRunShowsNothing()
{
    ProgressWindow progress(nullptr, QStringLiteral("Kopieren"));
    QVERIFY(progress.update(1, 3, QStringLiteral("a")));
    QVERIFY(!progress.window()->isVisible());
}

void TestProgressWindow::longRunShowsCountAndCancels()
{
    ProgressWindow progress(nullptr, QStringLiteral("Kopieren"));
    // The macro evaluates the whole expression anew on each try, so waiting for the window also
    // keeps reporting progress.
    QTRY_VERIFY_WITH_TIMEOUT(progress.update(2, 5, QStringLiteral("Analysis/_001"))
                                 && progress.window()->isVisible(),
                             5000);
    auto *count = progress.window()->findChild<QLabel *>(QStringLiteral("progressCount"));
    QCOMPARE(count->text(), QStringLiteral("2 von 5"));
    auto *cancel = progress.window()->findChild<QPushButton *>(QStringLiteral("progressCancelButton"));
    QCOMPARE(cancel->text(), QStringLiteral("Abbrechen"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // After the click keepAlive() and update() both return false, so a caller can learn of the
    // cancelling from either.
    QVERIFY(!progress.keepAlive());
    QVERIFY(progress.canceled());
    QVERIFY(!progress.update(3, 5, QStringLiteral("b")));
}

QTEST_MAIN(TestProgressWindow)
#include "tst_progresswindow.moc"
