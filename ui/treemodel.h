#pragma once

#include "collection/treeobserver.h"
#include "ui/icons.h"

#include <QAbstractItemModel>
#include <QIcon>
#include <QList>
#include <QSet>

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
    Qt::DropActions supportedDragActions() const override;
    Qt::DropActions supportedDropActions() const override;
    bool canDropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                         const QModelIndex &parent) const override;
    bool dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                      const QModelIndex &parent) override;
    void setDragMimeType(const QString &type) { m_dragMimeType = type; }

    // Dropping a task or topic of this tree onto a topic (or beside the top level)
    // moves it: the handler gets the node and the topic (nullptr: the root). It runs
    // after the drop has ended, so it may ask and show messages.
    using MoveHandler = std::function<void(TreeNode *node, TreeNode *target)>;
    void setMoveHandler(MoveHandler handler) { m_moveHandler = std::move(handler); }

    // Link tasks show this picture instead of the plain task's.
    void setLinkIcon(const QIcon &icon) { m_linkIcon = icon; }
    // The picture a node shows: a plain topic an open or closed folder as its view shows
    // it, a task and every link (a link to a topic too) the task's, a source by its label.
    TreeIcon iconOf(const TreeNode *node) const;

    // The nodes the view shows open; it reports what it opens and closes. Kept here, not
    // in the tree, and forgotten with the nodes.
    void setOpen(const QModelIndex &index, bool open);
    // Every node with children open, or none.
    void setAllOpen(bool open);
    bool isOpen(const TreeNode *node) const { return m_open.contains(node); }
    const QSet<const TreeNode *> &openNodes() const { return m_open; }
    void setOpenNodes(const QSet<const TreeNode *> &nodes);
    // Nodes shown marked (the hits of a search); cleared with an empty set.
    void setMarked(const QSet<const TreeNode *> &nodes);
    bool isMarked(const TreeNode *node) const { return m_marked.contains(node); }

    // Extra tooltip lines for a node (where a task was used); shown below its path.
    using ToolTipSource = std::function<QString(const TreeNode *)>;
    void setToolTipSource(ToolTipSource source) { m_toolTipSource = std::move(source); }

    // A node's change since the last saved version, in words (empty: unchanged): shown
    // in the tooltip and as the text's colour.
    using ChangeMarkSource = std::function<QString(const TreeNode *)>;
    void setChangeMarkSource(ChangeMarkSource source) { m_changeMarkSource = std::move(source); }
    // The marks changed: every row is drawn again.
    void changeMarksChanged();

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
    void nodeAboutToBeMoved(TreeNode *node, TreeNode *newParent, int newRow) override;
    void nodeMoved() override;
    void nodeAboutToBeRemoved(TreeNode *node) override;
    void nodeRemoved() override;

    // The drag's own format: which node of which state of the tree is dragged.
    static const QString NodeMimeType;

private:
    TreeNode *draggedNode(const QMimeData *data) const;
    void everyRowChanged(const QList<int> &roles);

    CollectionTree &m_tree;
    QList<QIcon> m_icons;
    QString m_dragMimeType;
    ToolTipSource m_toolTipSource;
    ChangeMarkSource m_changeMarkSource;
    MoveHandler m_moveHandler;
    QIcon m_linkIcon;
    QSet<const TreeNode *> m_marked;
    QSet<const TreeNode *> m_open;
    bool m_moving = false; // a move the view follows row by row, else a reset
    int m_bulk = 0;
    QModelIndexList m_persistentFrom;
    QList<TreeNode *> m_persistentNodes;
};
