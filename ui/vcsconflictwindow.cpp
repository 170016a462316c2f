/*
 * Lets the user settle the conflicts of a merge row by row and then finish or cancel it.
 * m_conflicts, m_states and the rows of the list share one index, and listConflicts rebuilds all
 * three together. A button leads to settle, which marks the row only after the sync has done the
 * work; updateButtons then derives from the states what can be pressed. finish and cancel store
 * the outcome before they emit collectionChanged, so a listener can already read it.
 */
#include "ui/vcsconflictwindow.h"

#include "util/texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

VcsConflictWindow::VcsConflictWindow(VcsSync &sync, Dialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_sync(sync)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("conflictWindow"));
    setWindowTitle(Texts::ConflictsTitle);
    auto *layout = new QVBoxLayout(this);
    auto *explained = new QLabel(Texts::ConflictsExplained, this);
    explained->setWordWrap(true);
    layout->addWidget(explained);
    m_conflictList = new QListWidget(this);
    m_conflictList->setObjectName(QStringLiteral("conflictList"));
    m_conflictList->setAccessibleName(Texts::ConflictsTitle);
    layout->addWidget(m_conflictList, 1);

    auto *choices = new QHBoxLayout;
    m_mineButton = new QPushButton(Texts::KeepMine, this);
    m_mineButton->setObjectName(QStringLiteral("mineButton"));
    m_theirsButton = new QPushButton(this);
    m_theirsButton->setObjectName(QStringLiteral("theirsButton"));
    m_bothButton = new QPushButton(Texts::EditBoth, this);
    m_bothButton->setObjectName(QStringLiteral("bothButton"));
    for (QPushButton *b : {m_mineButton, m_theirsButton, m_bothButton})
        choices->addWidget(b);
    layout->addLayout(choices);
    auto *end = new QHBoxLayout;
    m_finishButton = new QPushButton(Texts::SyncFinish, this);
    m_finishButton->setObjectName(QStringLiteral("finishButton"));
    m_cancelButton = new QPushButton(Texts::SyncCancel, this);
    m_cancelButton->setObjectName(QStringLiteral("cancelButton"));
    end->addStretch(1);
    end->addWidget(m_finishButton);
    end->addWidget(m_cancelButton);
    layout->addLayout(end);

    // Read at the moment of the click; -1 without a current row, which settle turns away.
    const auto row = [this] { return m_conflictList->currentRow(); };
    connect(m_mineButton, &QPushButton::clicked, this, [this, row] { settle(row(), VcsSync::Choice::Mine); });
    connect(m_theirsButton, &QPushButton::clicked, this, [this, row] { settle(row(), VcsSync::Choice::Theirs); });
    connect(m_bothButton, &QPushButton::clicked, this, [this, row] { settle(row(), VcsSync::Choice::Both); });
    connect(m_finishButton, &QPushButton::clicked, this, &VcsConflictWindow::finish);
    connect(m_cancelButton, &QPushButton::clicked, this, &VcsConflictWindow::cancel);
    connect(m_conflictList, &QListWidget::currentRowChanged, this, &VcsConflictWindow::updateButtons);
    listConflicts();
    resize(640, 420);
}

void VcsConflictWindow::listConflicts()
{
    m_conflicts = m_sync.conflicts();
    m_states = QStringList(m_conflicts.size(), QString());
    m_conflictList->clear();
    for (int i = 0; i < m_conflicts.size(); ++i) {
        // showRow writes into an existing item, so an empty one is added first.
        m_conflictList->addItem(QString());
        showRow(i);
    }
    m_conflictList->setCurrentRow(0);
    // With no conflicts there is no row to move to and no signal from it, so the buttons are set
    // here in any case.
    updateButtons();
}

void VcsConflictWindow::showRow(int row)
{
    const SyncConflict &c = m_conflicts.at(row);
    m_conflictList->item(row)->setText(
        Texts::ConflictRow(c.label, m_states.at(row).isEmpty() ? Texts::SettleOpen : m_states.at(row)));
}

void VcsConflictWindow::updateButtons()
{
    const int row = m_conflictList->currentRow();
    const bool open = row >= 0 && row < m_conflicts.size() && m_states.at(row).isEmpty();
    m_theirsButton->setText(Texts::KeepTheirs(row >= 0 && row < m_conflicts.size() ? m_conflicts.at(row).otherName
                                                                                     : Texts::OtherSide));
    for (QPushButton *b : {m_mineButton, m_theirsButton, m_bothButton}) {
        b->setEnabled(open);
        // Copied after the text is set above, because the other side's name changes with the row.
        b->setAccessibleName(b->text());
    }
    // One open row is enough to block finishing; an empty list has none and allows it.
    m_finishButton->setEnabled(!m_states.contains(QString()));
}

void VcsConflictWindow::settle(int row, VcsSync::Choice choice)
{
    // Callers other than the buttons come through here too: a row out of range or already settled
    // changes nothing.
    if (row < 0 || row >= m_conflicts.size() || !m_states.at(row).isEmpty())
        return;
    // Taken before the settlement, so that the comparison below finds only what this choice added:
    // a before, a and b after, gives b.
    const QStringList before = m_sync.editedBoth();
    // After a failure the row stays open and can be tried again.
    if (!m_sync.settle(m_conflicts.at(row), choice))
        return;
    m_states[row] = choice == VcsSync::Choice::Mine     ? Texts::KeepMine
                    : choice == VcsSync::Choice::Theirs ? Texts::KeepTheirs(m_conflicts.at(row).otherName)
                                                        : Texts::EditBoth;
    showRow(row);
    emit collectionChanged();
    if (choice == VcsSync::Choice::Both) {
        QStringList added;
        for (const QString &f : m_sync.editedBoth())
            if (!before.contains(f))
                added.append(f);
        if (!added.isEmpty()) {
            m_dialogs.message(Texts::BothInEditor);
            emit editRequested(added);
        }
    }
    // On to the next open one.
    const int next = m_states.indexOf(QString());
    // The search starts at the top, so this may jump back: with rows 0 and 2 open, settling row 1
    // goes to row 0.
    if (next >= 0)
        m_conflictList->setCurrentRow(next);
    // Settling the last open row moves nothing in the list, so no signal would enable the finish
    // button.
    updateButtons();
}

void VcsConflictWindow::finish()
{
    const auto progress = m_dialogs.progress(Texts::SyncTitle);
    m_outcome = m_sync.finish(progress.get());
    emit collectionChanged();
    // Any other outcome leaves the window open with its settled rows, so finishing can be tried
    // again.
    if (m_outcome == VcsSync::Outcome::Done)
        QDialog::accept();
    else if (m_outcome == VcsSync::Outcome::Conflicts)
        listConflicts(); // a colleague was quicker again, with changes to the same tasks
}

void VcsConflictWindow::cancel()
{
    // If the abort fails, the window and its outcome stay as they were.
    if (m_sync.abort()) {
        m_outcome = VcsSync::Outcome::Canceled;
        emit collectionChanged();
        QDialog::reject();
    }
}
