#pragma once

#include "collection/treeobserver.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>

#include <functional>

class CollectionTree;
class TreeNode;

// Shows a CollectionTree in a QTreeView without copying its nodes.
class TreeModel : public QAbstractItemModel, public TreeObserver
{
    Q_OBJECT
public:
    TreeModel(CollectionTree &tree, QList<QIcon> icons, QObject *parent = nullptr);
    ~TreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    // Task nodes can be dragged (onto the worksheet): their paths as mimeType.
    QStringList mimeTypes() const override;
    QMimeData *mimeData(const QModelIndexList &indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction; }
    void setDragMimeType(const QString &type) { m_dragMimeType = type; }

    // Extra tooltip lines for a node (where a task was used); shown below its path.
    using ToolTipSource = std::function<QString(const TreeNode *)>;
    void setToolTipSource(ToolTipSource source) { m_toolTipSource = std::move(source); }

    TreeNode *nodeOf(const QModelIndex &index) const;
    QModelIndex indexOf(const TreeNode *node) const;

    // Bulk loads go around the per-node notifications: one reset for the whole load.
    void beginBulkChange();
    void endBulkChange();

    void treeAboutToReset() override;
    void treeReset() override;
    void nodeAboutToBeAppended(TreeNode *parent, int row) override;
    void nodeAppended() override;
    void treeAboutToBeSorted() override;
    void treeSorted() override;
    void nodeChanged(TreeNode *node) override;

private:
    CollectionTree &m_tree;
    QList<QIcon> m_icons;
    QString m_dragMimeType;
    ToolTipSource m_toolTipSource;
    int m_bulk = 0;
    QModelIndexList m_persistentFrom;
    QList<TreeNode *> m_persistentNodes;
};
