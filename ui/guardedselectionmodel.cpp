#include "ui/guardedselectionmodel.h"

GuardedSelectionModel::GuardedSelectionModel(QAbstractItemModel *model, QObject *parent)
    : QItemSelectionModel(model, parent)
{
}

bool GuardedSelectionModel::allowed(const QModelIndex &to)
{
    // While the question is open, nothing else may move the selection underneath it.
    if (m_asking)
        return false;
    if (!m_guard)
        return true;
    m_asking = true;
    const bool ok = m_guard(to);
    m_asking = false;
    return ok;
}

void GuardedSelectionModel::setCurrentIndex(const QModelIndex &index,
                                            QItemSelectionModel::SelectionFlags command)
{
    if (index != currentIndex() && !allowed(index))
        return;
    // The base class selects before it moves the current index; select() must let
    // that through.
    m_pending = index;
    QItemSelectionModel::setCurrentIndex(index, command);
    m_pending = QPersistentModelIndex();
}

void GuardedSelectionModel::select(const QItemSelection &selection,
                                   QItemSelectionModel::SelectionFlags command)
{
    const QModelIndex target = selection.isEmpty() ? QModelIndex() : selection.indexes().constFirst();
    if (target.isValid() && command.testFlag(Select)) {
        // Only the current row is ever selected: a refused change must not leave
        // another row highlighted.
        if (target != currentIndex() && target != m_pending)
            return;
        QItemSelectionModel::select(selection, command);
        return;
    }
    // Deselecting, toggling or clearing would leave the shown node unselected.
    if (command & (Clear | Deselect | Toggle) && currentIndex().isValid())
        return;
    QItemSelectionModel::select(selection, command);
}

void GuardedSelectionModel::clearCurrentIndex()
{
    if (currentIndex().isValid() && !allowed(QModelIndex()))
        return;
    QItemSelectionModel::clearCurrentIndex();
}
