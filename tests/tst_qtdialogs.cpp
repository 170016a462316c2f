/*
 * Opens the modal dialogs of QtDialogs and answers them from a timer, because each call returns
 * only after its dialog is closed. The timer fires in the dialog's event loop, finds the active
 * modal widget, records what it shows and then types, clicks or rejects. Once the call returns,
 * the timer is stopped and the result is compared with the row's expectation and the recorded
 * state.
 */
#include "support/fixture.h"
#include "ui/qtdialogs.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

// The destination chooser of the command-line modes, driven as a teacher would use it.
class TestQtDialogs : public QObject
{
    Q_OBJECT
private slots:
    void chooseDirectory_data();
    void chooseDirectory();
    void chooseDirectoryCancel();
    void keysAnswerQuestions_data();
    void keysAnswerQuestions();

private:
    // Runs chooseDirectory() and, once its dialog is up, shows it `start`, lets `act`
    // work on it and presses OK (or Cancel).
    QString runChooser(const QString &start, const std::function<void(QFileDialog *)> &act,
                       bool ok, bool *okEnabled);
    // The title the chooser showed in the last run.
    QString m_shownTitle;
};

namespace {
const QString ChooserTitle = QStringLiteral("Ziel für die Kopie ohne Lösungen");
}

QString TestQtDialogs::runChooser(const QString &start,
                                  const std::function<void(QFileDialog *)> &act, bool ok,
                                  bool *okEnabled)
{
    QtDialogs dialogs;
    // The first ticks may come before the dialog is up. The flag is set by the first tick that
    // finds it, so the steps below run once per call.
    bool driven = false;
    QTimer driver;
    driver.setInterval(20);
    // The lambda holds references to this function's locals. That holds because the timer is
    // itself a local and is stopped before the function returns.
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || driven)
            return;
        driven = true;
        m_shownTitle = dialog->windowTitle();
        // Set once the dialog is up, so the run begins in `start` whatever folder
        // chooseDirectory() opened with.
        dialog->setDirectory(start);
        act(dialog);
        auto *box = dialog->findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
        QPushButton *accept = box->button(QDialogButtonBox::Open);
        if (okEnabled)
            *okEnabled = accept->isEnabled();
        // A disabled button ignores clicks, and the modal call would then never return. Rejecting
        // ends it in that case too, and the caller learns the reason from okEnabled.
        if (ok && accept->isEnabled())
            QTest::mouseClick(accept, Qt::LeftButton);
        else
            dialog->reject();
    });
    driver.start();
    const QString chosen = dialogs.chooseDirectory(ChooserTitle);
    driver.stop();
    return chosen;
}

void TestQtDialogs::chooseDirectory_data()
{
    // "@" stands for the start directory and is filled in by chooseDirectory(). The prefix
    // "click:" asks for a selection in the list instead of typing.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("expected"); // relative to the start directory
    QTest::newRow("folder shown, nothing typed") << QString() << QString();
    QTest::newRow("existing folder typed") << "USB-Stick" << "USB-Stick";
    QTest::newRow("new folder typed") << "Neu 2026" << "Neu 2026";
    QTest::newRow("new folder below existing") << "USB-Stick/Klasse 10" << "USB-Stick/Klasse 10";
    QTest::newRow("absolute path") << "@/Anderswo" << "@/Anderswo";
    QTest::newRow("folder clicked in the list") << "click:USB-Stick" << "USB-Stick";
}

void TestQtDialogs::chooseDirectory()
{
    QFETCH(QString, typed);
    QFETCH(QString, expected);
    Fixture fx;
    // A folder of the same name beside the start directory: a name resolved against the wrong
    // parent gives a different path and fails the comparison.
    fx.dir(QStringLiteral("USB-Stick"));
    const QString start = fx.root() + QStringLiteral("Ziele");
    fx.dir(QStringLiteral("Ziele/USB-Stick"));
    typed.replace(u'@', fx.root() + "Ziele");
    expected.replace(u'@', fx.root() + "Ziele");
    bool okEnabled = false;
    const QString chosen = runChooser(
        start,
        [&](QFileDialog *dialog) {
            auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            auto *list = dialog->findChild<QListView *>(QStringLiteral("listView"));
            // A failed check leaves only this lambda. runChooser() goes on and closes the dialog,
            // so the test ends instead of hanging.
            QVERIFY(edit && list);
            // The folder's contents arrive later; the dialog's completion selects in
            // the list while a name is typed only once they are there.
            QTRY_VERIFY_WITH_TIMEOUT(list->model()->rowCount(list->rootIndex()) > 0, 30000);
            if (typed.startsWith("click:")) {
                // The start directory holds just "USB-Stick", so row 0 must be it. The name is
                // compared first, with the six characters of "click:" cut off.
                const QModelIndex folder = list->model()->index(0, 0, list->rootIndex());
                QCOMPARE(folder.data().toString(), typed.mid(6));
                list->selectionModel()->select(folder, QItemSelectionModel::ClearAndSelect
                                                           | QItemSelectionModel::Rows);
                return;
            }
            // Typed without focus moving there first: the completion then leaves its
            // selection of "USB-Stick" standing while "USB-Stick/Klasse 10" is typed.
            edit->clear();
            QTest::keyClicks(edit, typed);
        },
        true, &okEnabled);
    // Checked before the path, since a disabled button makes runChooser() reject and would show up
    // below only as a wrong path.
    QVERIFY(okEnabled);
    // The title says what goes there.
    QCOMPARE(m_shownTitle, ChooserTitle);
    // An expectation with a leading slash stands as it is, an empty one means the start directory,
    // and others are put below it: "Neu 2026" becomes start + "/Neu 2026".
    QCOMPARE(chosen, expected.startsWith(u'/') ? expected
                     : expected.isEmpty()      ? start
                                               : start + u'/' + expected);
}

void TestQtDialogs::chooseDirectoryCancel()
{
    Fixture fx;
    // Cancelling must give an empty string and not the folder shown, which is what OK gives when
    // nothing is typed.
    const QString chosen = runChooser(fx.root(), [](QFileDialog *) {}, false, nullptr);
    QVERIFY(chosen.isEmpty());
}

void TestQtDialogs::keysAnswerQuestions_data()
{
    QTest::addColumn<QString>("question"); // confirm-yes, confirm-no, choose
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("answer"); // confirm: 1 Yes, 0 No; choose: the button's index
    QTest::addColumn<QString>("focused");

    // Where Yes throws work away, neither Enter nor Esc may say it.
    QTest::newRow("discard question, Enter") << "confirm-no" << int(Qt::Key_Return) << 0 << "Nein";
    QTest::newRow("discard question, Esc") << "confirm-no" << int(Qt::Key_Escape) << 0 << "Nein";
    QTest::newRow("ordinary question, Enter") << "confirm-yes" << int(Qt::Key_Return) << 1 << "Ja";
    // Esc answers No although "Ja" is the default button, so the two keys part here while the
    // focused caption stays the same.
    QTest::newRow("ordinary question, Esc") << "confirm-yes" << int(Qt::Key_Escape) << 0 << "Ja";
    QTest::newRow("three buttons, Enter") << "choose" << int(Qt::Key_Return) << 2 << "Abbrechen";
    QTest::newRow("three buttons, Esc") << "choose" << int(Qt::Key_Escape) << 2 << "Abbrechen";
}

void TestQtDialogs::keysAnswerQuestions()
{
    QFETCH(QString, question);
    QFETCH(int, key);
    QFETCH(int, answer);
    QFETCH(QString, focused);

    QtDialogs dialogs;
    QString defaultButton;
    QStringList captions;
    QTimer driver;
    driver.setInterval(20);
    connect(&driver, &QTimer::timeout, this, [&] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        // defaultButton also marks the box as answered: it is null until the first tick that finds
        // the box. The "-" for a missing default button keeps it from staying null.
        if (!box || !defaultButton.isNull())
            return;
        defaultButton = box->defaultButton() ? box->defaultButton()->text() : QStringLiteral("-");
        for (QAbstractButton *b : box->buttons())
            captions << b->text();
        // Comes last because the key closes the box; captions and default button have to be read
        // before.
        QTest::keyClick(box, Qt::Key(key));
    });
    driver.start();
    // No row expects -1, so it cannot pass for an answer.
    int result = -1;
    if (question == QLatin1String("choose"))
        result = dialogs.choose(QStringLiteral("Trotzdem speichern?"),
                                {QStringLiteral("Speichern"), QStringLiteral("Datei neu laden"),
                                 QStringLiteral("Abbrechen")},
                                2, 2);
    else
        result = dialogs.confirm(QStringLiteral("Verwerfen?"), question == QLatin1String("confirm-no")
                                                                  ? Dialogs::Answer::No
                                                                  : Dialogs::Answer::Yes);
    driver.stop();
    QCOMPARE(defaultButton, focused);
    QCOMPARE(result, answer);
    // The answer is an index into the list passed in, so the buttons must keep that order.
    if (question == QLatin1String("choose"))
        QCOMPARE(captions, (QStringList{"Speichern", "Datei neu laden", "Abbrechen"}));
}

QTEST_MAIN(TestQtDialogs)
#include "tst_qtdialogs.moc"
