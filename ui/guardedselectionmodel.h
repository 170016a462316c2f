#pragma once

#include <QItemSelectionModel>

#include <functional>

// A selection model that asks before the current row changes and keeps the selection
// on the current row. QTreeView has no veto on a selection change; every way of
// changing it (click, key, right-click, code) ends up here, so the question is asked
// in one place and a refused change leaves everything as it was.
class GuardedSelectionModel : public QItemSelectionModel
{
    Q_OBJECT
public:
    // Returns true when the current row may change to the given index.
    using Guard = std::function<bool(const QModelIndex &to)>;

    explicit GuardedSelectionModel(QAbstractItemModel *model, QObject *parent = nullptr);
    void setGuard(Guard guard) { m_guard = std::move(guard); }

    using QItemSelectionModel::select;
    void setCurrentIndex(const QModelIndex &index, QItemSelectionModel::SelectionFlags command) override;
    void select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command) override;
    void clearCurrentIndex() override;

private:
    bool allowed(const QModelIndex &to);

    Guard m_guard;
    QPersistentModelIndex m_pending; // the index being made current
    bool m_asking = false;
};
