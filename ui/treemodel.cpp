#include "ui/treemodel.h"

#include "collection/collectiontree.h"

#include <QMimeData>

TreeModel::TreeModel(CollectionTree &tree, QList<QIcon> icons, QObject *parent)
    : QAbstractItemModel(parent)
    , m_tree(tree)
    , m_icons(std::move(icons))
{
    m_tree.setObserver(this);
}

TreeModel::~TreeModel()
{
    m_tree.setObserver(nullptr);
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const auto &list = parent.isValid() ? nodeOf(parent)->children() : m_tree.topLevel();
    if (row >= int(list.size()))
        return {};
    return createIndex(row, 0, list[size_t(row)].get());
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    const TreeNode *node = nodeOf(child);
    if (!node || !node->parent())
        return {};
    return createIndex(node->parent()->row(), 0, node->parent());
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    if (m_bulk > 0)
        return 0;
    if (!parent.isValid())
        return int(m_tree.topLevel().size());
    if (parent.column() != 0)
        return 0;
    return int(nodeOf(parent)->children().size());
}

int TreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TreeModel::data(const QModelIndex &index, int role) const
{
    const TreeNode *node = nodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return node->label;
    case Qt::DecorationRole:
        if (node->imageIndex >= 0 && node->imageIndex < m_icons.size())
            return m_icons.at(node->imageIndex);
        return {};
    case Qt::ToolTipRole:
        if (m_toolTipSource) {
            const QString extra = m_toolTipSource(node);
            if (!extra.isEmpty())
                return node->path() + u'\n' + extra;
        }
        return node->path();
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable; // labels are not edited in place
    if (!m_dragMimeType.isEmpty() && IsTaskNode(nodeOf(index)))
        flags |= Qt::ItemIsDragEnabled;
    return flags;
}

QStringList TreeModel::mimeTypes() const
{
    return m_dragMimeType.isEmpty() ? QStringList() : QStringList{m_dragMimeType};
}

QMimeData *TreeModel::mimeData(const QModelIndexList &indexes) const
{
    QStringList paths;
    for (const QModelIndex &index : indexes) {
        const TreeNode *node = nodeOf(index);
        if (node && IsTaskNode(node))
            paths.append(NodePath(node));
    }
    if (paths.isEmpty() || m_dragMimeType.isEmpty())
        return nullptr;
    auto *mime = new QMimeData;
    // NUL between paths: a folder name may hold a line break, never a NUL.
    mime->setData(m_dragMimeType, paths.join(QChar(0)).toUtf8());
    return mime;
}

TreeNode *TreeModel::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid())
        return nullptr;
    return static_cast<TreeNode *>(index.internalPointer());
}

QModelIndex TreeModel::indexOf(const TreeNode *node) const
{
    if (!node)
        return {};
    return createIndex(node->row(), 0, const_cast<TreeNode *>(node));
}

void TreeModel::beginBulkChange()
{
    if (m_bulk++ == 0)
        beginResetModel();
}

void TreeModel::endBulkChange()
{
    if (--m_bulk == 0)
        endResetModel();
}

void TreeModel::treeAboutToReset()
{
    if (m_bulk == 0)
        beginResetModel();
}

void TreeModel::treeReset()
{
    if (m_bulk == 0)
        endResetModel();
}

void TreeModel::nodeAboutToBeAppended(TreeNode *parent, int row)
{
    if (m_bulk == 0)
        beginInsertRows(indexOf(parent), row, row);
}

void TreeModel::nodeAppended()
{
    if (m_bulk == 0)
        endInsertRows();
}

void TreeModel::treeAboutToBeSorted()
{
    if (m_bulk > 0)
        return;
    emit layoutAboutToBeChanged();
    m_persistentFrom = persistentIndexList();
    m_persistentNodes.clear();
    for (const QModelIndex &i : m_persistentFrom)
        m_persistentNodes.append(nodeOf(i));
}

void TreeModel::treeSorted()
{
    if (m_bulk > 0)
        return;
    QModelIndexList to;
    for (TreeNode *n : m_persistentNodes)
        to.append(indexOf(n));
    changePersistentIndexList(m_persistentFrom, to);
    m_persistentFrom.clear();
    m_persistentNodes.clear();
    emit layoutChanged();
}

void TreeModel::nodeChanged(TreeNode *node)
{
    if (m_bulk > 0)
        return;
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i, {Qt::DecorationRole, Qt::DisplayRole});
}
