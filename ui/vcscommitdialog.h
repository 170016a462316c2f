#pragma once

#include "vcs/vcsrepository.h"

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

// "Version sichern…": the changed tasks by label, what was changed, and the author's
// name and e-mail when git does not know them yet.
class VcsCommitDialog : public QDialog
{
    Q_OBJECT
public:
    // entries: the changed tasks' labels; empty for a version the program names itself
    // (no list, a fixed message), as the first one or the one before a sync; title
    // names that job.
    VcsCommitDialog(const QStringList &entries, const Identity &identity, const QString &message,
                    QWidget *parent = nullptr, const QString &title = QString());

    QString message() const;
    Identity identity() const;
    bool asksIdentity() const { return m_asksIdentity; }

private:
    void updateOk();

    bool m_asksIdentity;
    QListWidget *m_changedList;
    QLineEdit *m_messageEdit;
    QLineEdit *m_nameEdit;
    QLineEdit *m_emailEdit;
    QPushButton *m_okButton;
};
