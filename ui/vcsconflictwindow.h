#pragma once

#include "vcs/vcssync.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QLabel;
class QListWidget;
class QPushButton;

// The tasks that a sync found changed on both sides, by label. For each the teacher
// keeps "Meine Fassung", "Fassung von <Name>" or both texts to edit; "Abgleich
// abschließen" saves the merge and pushes once all are settled; "Abbrechen" returns
// the collection to where it was before the sync. Closing the window only hides it: the
// merge stays open (nothing pushed) and the next sync shows it again.
class VcsConflictWindow : public QDialog
{
    Q_OBJECT
public:
    VcsConflictWindow(VcsSync &sync, Dialogs &dialogs, QWidget *parent = nullptr);

    // Settles the task in row with the choice, as the buttons do.
    void settle(int row, VcsSync::Choice choice);
    void finish();
    void cancel();
    VcsSync::Outcome outcome() const { return m_outcome; }

signals:
    // Sources settled with both texts: the editor should show them.
    void editRequested(const QStringList &files);
    // The collection changed on disk (a settlement, the end or the abort).
    void collectionChanged();

private:
    void updateButtons();
    void showRow(int row);
    // The open conflicts as the sync sees them now.
    void listConflicts();

    VcsSync &m_sync;
    Dialogs &m_dialogs;
    QList<SyncConflict> m_conflicts;
    QStringList m_states; // per row: empty while open, else the choice's words
    VcsSync::Outcome m_outcome = VcsSync::Outcome::Conflicts;
    QListWidget *m_conflictList;
    QPushButton *m_mineButton;
    QPushButton *m_theirsButton;
    QPushButton *m_bothButton;
    QPushButton *m_finishButton;
    QPushButton *m_cancelButton;
};
