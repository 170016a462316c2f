#include "ui/newentrydialog.h"

#include "collection/entrycreator.h"
#include "util/texts.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

NewEntryDialog::NewEntryDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("NewEntryDialog"));
    setWindowTitle(Texts::NewEntryCaption);
    setModal(true);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(10);
    setFont(font);
    // Opens centred over the main window, wherever the user put that.
    setFixedSize(291, 367);

    promptLabel = new QLabel(Texts::NewEntryPrompt, this);
    promptLabel->setObjectName(QStringLiteral("promptLabel"));
    promptLabel->setWordWrap(true);
    promptLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    promptLabel->setGeometry(15, 20, 250, 45);

    textEdit = new QLineEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setAccessibleName(QString(Texts::NewEntryPrompt).remove(u'&'));
    textEdit->setGeometry(18, 85, 247, 21);
    promptLabel->setBuddy(textEdit);

    topicBesideButton = addButton(Texts::NewTopicBeside, QStringLiteral("topicBesideButton"), 152,
                                  EntryCreator::TopicBeside);
    topicInsideButton = addButton(Texts::NewTopicInside, QStringLiteral("topicInsideButton"), 192,
                                  EntryCreator::TopicInside);
    taskButton = addButton(Texts::NewTask, QStringLiteral("taskButton"), 232, EntryCreator::Task);
    linkButton = addButton(Texts::NewLink, QStringLiteral("linkButton"), 272, EntryCreator::Link);
    nothingButton = addButton(Texts::NewNothing, QStringLiteral("nothingButton"), 312,
                              EntryCreator::Nothing);

    setTabOrder(textEdit, topicBesideButton);
    setTabOrder(topicBesideButton, topicInsideButton);
    setTabOrder(topicInsideButton, taskButton);
    setTabOrder(taskButton, linkButton);
    setTabOrder(linkButton, nothingButton);

    connect(textEdit, &QLineEdit::textChanged, this, &NewEntryDialog::onTextChanged);
    onTextChanged(QString());
}

QPushButton *NewEntryDialog::addButton(const QString &caption, const QString &name, int y, int result)
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(name);
    button->setGeometry(24, y, 241, 25);
    // Enter in the text field makes a task (the default button, see keyPressEvent); on
    // a button it presses that one.
    button->setAutoDefault(false);
    button->setDefault(result == EntryCreator::Task);
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

int NewEntryDialog::ask(bool topicInside)
{
    m_topicInside = topicInside;
    return exec();
}

QString NewEntryDialog::text() const
{
    return textEdit->text();
}

void NewEntryDialog::reject()
{
    // Esc and the close box: nothing is created, as with "gar nichts".
    done(EntryCreator::Nothing);
}

void NewEntryDialog::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    textEdit->clear();
    onTextChanged(QString()); // also when the text was empty already
    activateWindow();
    textEdit->setFocus();
}

void NewEntryDialog::keyPressEvent(QKeyEvent *e)
{
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses the button that has the focus, as a button press with the
        // space bar would; in the text field the default one, once there is text.
        if (auto *button = qobject_cast<QPushButton *>(focusWidget()); button && button->isEnabled())
            button->click();
        else if (focusWidget() == textEdit && taskButton->isEnabled())
            taskButton->click();
        e->accept();
        return;
    default:
        QDialog::keyPressEvent(e);
    }
}

void NewEntryDialog::onTextChanged(const QString &text)
{
    // A single blank is text too.
    const bool hasText = !text.isEmpty();
    topicBesideButton->setEnabled(hasText);
    topicInsideButton->setEnabled(hasText && m_topicInside);
    taskButton->setEnabled(hasText);
}
