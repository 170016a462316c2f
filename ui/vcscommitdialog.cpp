/*
 * Builds one dialog for two jobs: describing a version of the listed entries, or, with an empty
 * list, asking only for the author. The constructor picks the visible fields from the entries and
 * the given identity. After that each edit runs updateOk, which reads the same trimmed message()
 * and identity() that a caller reads once the dialog is accepted.
 */
#include "ui/vcscommitdialog.h"

#include "util/texts.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VcsCommitDialog::VcsCommitDialog(const QStringList &entries, const Identity &identity, const QString &message,
                                 QWidget *parent, const QString &title)
    : QDialog(parent)
    , m_asksIdentity(!identity.complete())
{
    // A given title wins; without one, an empty list means setting up and a filled one means
    // saving.
    setWindowTitle(!title.isEmpty() ? title : entries.isEmpty() ? Texts::VersionsSetUp : Texts::VersionsSave);
    auto *layout = new QVBoxLayout(this);
    m_changedList = new QListWidget(this);
    m_changedList->setObjectName(QStringLiteral("changedList"));
    m_changedList->setAccessibleName(Texts::ChangedTasks);
    m_changedList->addItems(entries);
    auto *listLabel = new QLabel(Texts::ChangedTasks, this);
    listLabel->setBuddy(m_changedList);
    layout->addWidget(listLabel);
    layout->addWidget(m_changedList);
    listLabel->setVisible(!entries.isEmpty());
    m_changedList->setVisible(!entries.isEmpty());

    auto *form = new QFormLayout;
    m_messageEdit = new QLineEdit(message, this);
    m_messageEdit->setObjectName(QStringLiteral("messageEdit"));
    m_messageEdit->setAccessibleName(Texts::VersionMessage);
    form->addRow(Texts::VersionMessage, m_messageEdit);
    m_nameEdit = new QLineEdit(identity.name, this);
    m_nameEdit->setObjectName(QStringLiteral("nameEdit"));
    m_nameEdit->setAccessibleName(Texts::AuthorName);
    m_emailEdit = new QLineEdit(identity.email, this);
    m_emailEdit->setObjectName(QStringLiteral("emailEdit"));
    m_emailEdit->setAccessibleName(Texts::AuthorEmail);
    if (m_asksIdentity) {
        // Asked once: git keeps the answer in the repository's settings.
        auto *why = new QLabel(Texts::IdentityMissing, this);
        why->setWordWrap(true);
        form->addRow(why);
        form->addRow(Texts::AuthorName, m_nameEdit);
        form->addRow(Texts::AuthorEmail, m_emailEdit);
    } else {
        // The fields exist even when they are not asked for, so identity() can read them without a
        // null check. They are in no layout then and would show in the dialog's corner if not
        // hidden.
        m_nameEdit->hide();
        m_emailEdit->hide();
    }
    layout->addLayout(form);
    // Hidden, not emptied: the message passed in still counts in updateOk. With no entries it must
    // not be blank, or the button stays off with no field in view to fill.
    m_messageEdit->setVisible(!entries.isEmpty());
    if (entries.isEmpty())
        form->labelForField(m_messageEdit)->hide();

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_okButton = buttons->button(QDialogButtonBox::Ok);
    m_okButton->setText(Texts::SaveVersionButton);
    m_okButton->setObjectName(QStringLiteral("saveButton"));
    m_okButton->setAccessibleName(Texts::SaveVersionButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    for (QLineEdit *edit : {m_messageEdit, m_nameEdit, m_emailEdit})
        connect(edit, &QLineEdit::textChanged, this, &VcsCommitDialog::updateOk);
    // The signals report later edits only, so the prefilled texts are judged here.
    updateOk();
    // Typing starts in the first field asked for, not in the list.
    if (!entries.isEmpty())
        m_messageEdit->setFocus();
    else if (m_asksIdentity)
        m_nameEdit->setFocus();
    // Without the list only the questions: no empty space above the buttons.
    resize(480, entries.isEmpty() ? sizeHint().height() : 400);
}

QString VcsCommitDialog::message() const
{
    return m_messageEdit->text().trimmed();
}

Identity VcsCommitDialog::identity() const
{
    return {m_nameEdit->text().trimmed(), m_emailEdit->text().trimmed()};
}

void VcsCommitDialog::updateOk()
{
    // Blanks alone do not count: "  " trims to "" and keeps the button off.
    m_okButton->setEnabled(!message().isEmpty() && (!m_asksIdentity || identity().complete()));
}
