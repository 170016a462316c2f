#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// Asks for the text and the kind of a new entry. Made once and shown again for every
// creation; each showing starts with an empty text. Enter in the text makes a task
// once there is text; Esc and the close box are "gar nichts".
class NewEntryDialog : public QDialog
{
    Q_OBJECT
public:
    explicit NewEntryDialog(QWidget *parent = nullptr);

    // Shows the dialog modally; one of EntryCreator's results (11 to 14, or 2).
    // topicInside false: no sub-topic offered (a task is selected, which holds none).
    int ask(bool topicInside = true);
    QString text() const;

    // Esc and the window system's close request answer "gar nichts".
    void reject() override;

    QLabel *promptLabel = nullptr;
    QLineEdit *textEdit = nullptr;
    QPushButton *topicBesideButton = nullptr;
    QPushButton *topicInsideButton = nullptr;
    QPushButton *taskButton = nullptr;
    QPushButton *linkButton = nullptr;
    QPushButton *nothingButton = nullptr;

protected:
    void showEvent(QShowEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;

private:
    QPushButton *addButton(const QString &caption, const QString &name, int y, int result);
    void onTextChanged(const QString &text);

    bool m_topicInside = true;
};
