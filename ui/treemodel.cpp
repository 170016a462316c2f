/*
 * Shows the collection tree to Qt views without copying it: an index carries a pointer to its
 * node, and rows, labels and icons are read on demand. The tree reports to this model as its
 * observer; structural changes come as a call before and a call after, which become Qt's begin and
 * end calls. During a bulk change one model reset stands for all of them. Open and marked nodes
 * are sets of pointers, so they must be emptied before nodes go away. A drag carries a position
 * and revision, and a drop reaches the move handler only later.
 */
#include "ui/treemodel.h"

#include "collection/collectiontree.h"
#include "util/texts.h"

#include <QColor>
#include <QFont>
#include <QMimeData>
#include <QPalette>
#include <QTimer>

const QString TreeModel::NodeMimeType = QStringLiteral("application/x-zettora-tree-node");

TreeModel::TreeModel(CollectionTree &tree, QList<QIcon> icons, QObject *parent)
    : QAbstractItemModel(parent)
    , m_tree(tree)
    , m_icons(std::move(icons))
{
    m_tree.setObserver(this);
}

TreeModel::~TreeModel()
{
    // The tree must outlive the model, since it is told here to stop reporting to an object that
    // is going away.
    m_tree.setObserver(nullptr);
}

QModelIndex TreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0)
        return {};
    const auto &list = parent.isValid() ? nodeOf(parent)->children() : m_tree.topLevel();
    if (row >= int(list.size()))
        return {};
    // The node's address goes into the index, so an index may be used only while its node exists.
    return createIndex(row, 0, list[size_t(row)].get());
}

QModelIndex TreeModel::parent(const QModelIndex &child) const
{
    const TreeNode *node = nodeOf(child);
    // A top-level node has no parent node; its parent is the invalid index that stands for the
    // root.
    if (!node || !node->parent())
        return {};
    return createIndex(node->parent()->row(), 0, node->parent());
}

int TreeModel::rowCount(const QModelIndex &parent) const
{
    // The tree may be half built during a bulk change, so a view that asks in between sees an
    // empty model.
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

void TreeModel::changeMarksChanged()
{
    // The marks are not stored here: data() asks the source each time, so views only need telling
    // to ask again.
    everyRowChanged({Qt::ForegroundRole, Qt::ToolTipRole});
}

void TreeModel::everyRowChanged(const QList<int> &roles)
{
    // Walks the tree with a list instead of recursion. One dataChanged covers just the rows of a
    // single parent, so every parent with children needs its own signal.
    QList<QModelIndex> parents = {QModelIndex()};
    while (!parents.isEmpty()) {
        const QModelIndex parent = parents.takeLast();
        const int rows = rowCount(parent);
        if (rows == 0)
            continue;
        emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), roles);
        for (int r = 0; r < rows; ++r)
            parents.append(index(r, 0, parent));
    }
}

TreeIcon TreeModel::iconOf(const TreeNode *node) const
{
    switch (node->kind()) {
    case NodeKind::Task:
    case NodeKind::LinkTask:
        return IconTask;
    case NodeKind::Source:
        // The first letter decides, and case counts: a label starting with "A" gets IconProblem,
        // one starting with "a" gets IconSolution.
        return node->label.startsWith(u'A') ? IconProblem : IconSolution;
    case NodeKind::Topic:
        break;
    }
    // Reached by topics only. One that is a link looks like a task and never shows as open or
    // closed.
    if (m_tree.isLink(node))
        return IconTask;
    return m_open.contains(node) ? IconTopicOpen : IconTopicClosed;
}

void TreeModel::setOpen(const QModelIndex &index, bool open)
{
    const TreeNode *node = nodeOf(index);
    // A repeated report changes nothing, so it causes no repaint.
    if (!node || open == m_open.contains(node))
        return;
    if (open)
        m_open.insert(node);
    else
        m_open.remove(node);
    emit dataChanged(index, index, {Qt::DecorationRole});
}

void TreeModel::setAllOpen(bool open)
{
    m_open.clear();
    if (open) {
        m_tree.forEach([this](TreeNode *n) {
            // Nodes without children cannot be expanded, so they keep the closed icon.
            if (n->hasChildren())
                m_open.insert(n);
        });
    }
    everyRowChanged({Qt::DecorationRole});
}

void TreeModel::setOpenNodes(const QSet<const TreeNode *> &nodes)
{
    m_open = nodes;
    everyRowChanged({Qt::DecorationRole});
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
    case Qt::DecorationRole: {
        const TreeIcon icon = iconOf(node);
        // iconOf() gives links the task icon; the separate link icon replaces it here if one was
        // set.
        if (icon == IconTask && !m_linkIcon.isNull() && m_tree.isLink(node))
            return m_linkIcon;
        if (icon < m_icons.size())
            return m_icons.at(icon);
        return {};
    }
    case Qt::ToolTipRole: {
        // A link names where it leads: its own folder shows nothing of the task.
        const QString where = m_tree.isLink(node) ? Texts::LinkTarget(node->path()) : node->path();
        // Up to three parts, each on its own line: the path or link target, the extra text and the
        // change text. Empty parts add no line.
        QString tip = where;
        if (m_toolTipSource) {
            const QString extra = m_toolTipSource(node);
            if (!extra.isEmpty())
                tip += u'\n' + extra;
        }
        if (m_changeMarkSource) {
            const QString change = m_changeMarkSource(node);
            if (!change.isEmpty())
                tip += u'\n' + change;
        }
        return tip;
    }
    case Qt::ForegroundRole:
        // An empty text from the source means unchanged, so the text colour and the tooltip line
        // appear together.
        if (m_changeMarkSource && !m_changeMarkSource(node).isEmpty())
            return QColor(0xb0, 0x50, 0x00);
        return {};
    case Qt::FontRole:
        if (m_marked.contains(node)) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    case Qt::BackgroundRole:
        if (m_marked.contains(node))
            return QPalette().brush(QPalette::Inactive, QPalette::Highlight).color().lighter(160);
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TreeModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable; // labels are not edited in place
    const TreeNode *node = nodeOf(index);
    // A child of a task is a source file; it stays with its task and can be neither moved nor
    // dropped on.
    const bool source = node->parent() && IsTaskNode(node->parent());
    // Two separate reasons to allow a drag: tasks can go out under the outside format, and with a
    // move handler topics can be dragged as well.
    if ((!m_dragMimeType.isEmpty() && IsTaskNode(node)) || (m_moveHandler && !source))
        flags |= Qt::ItemIsDragEnabled;
    if (m_moveHandler && !source && !IsTaskNode(node))
        flags |= Qt::ItemIsDropEnabled;
    return flags;
}

QStringList TreeModel::mimeTypes() const
{
    QStringList types;
    if (!m_dragMimeType.isEmpty())
        types.append(m_dragMimeType);
    if (m_moveHandler)
        types.append(NodeMimeType);
    return types;
}

Qt::DropActions TreeModel::supportedDragActions() const
{
    return m_moveHandler ? Qt::CopyAction | Qt::MoveAction : Qt::CopyAction;
}

Qt::DropActions TreeModel::supportedDropActions() const
{
    return m_moveHandler ? Qt::MoveAction : Qt::IgnoreAction;
}

TreeNode *TreeModel::draggedNode(const QMimeData *data) const
{
    if (!data || !data->hasFormat(NodeMimeType))
        return nullptr;
    // The position in the walk is only trusted while the tree is unchanged.
    const QList<QByteArray> parts = data->data(NodeMimeType).split(' ');
    // The data reads "12 7" for position 12 at revision 7. At any other revision the position
    // could name a different node, so the drag is refused.
    if (parts.size() != 2 || parts.at(1).toULongLong() != m_tree.revision())
        return nullptr;
    return m_tree.nodeAt(parts.at(0).toInt());
}

bool TreeModel::canDropMimeData(const QMimeData *data, Qt::DropAction action, int, int,
                                const QModelIndex &parent) const
{
    const TreeNode *target = nodeOf(parent);
    // No target means the root, which is accepted. Row and column are ignored: a drop chooses the
    // parent, not the place among its children.
    return m_moveHandler && action == Qt::MoveAction && draggedNode(data)
        && (!target || (!IsTaskNode(target) && !(target->parent() && IsTaskNode(target->parent()))));
}

bool TreeModel::dropMimeData(const QMimeData *data, Qt::DropAction action, int row, int column,
                             const QModelIndex &parent)
{
    if (!canDropMimeData(data, action, row, column, parent))
        return false;
    TreeNode *node = draggedNode(data);
    TreeNode *target = nodeOf(parent);
    const quint64 revision = m_tree.revision();
    // After the drag has ended: the move may ask and warn. Reporting no drop keeps the
    // view from removing rows of its own.
    QTimer::singleShot(0, this, [this, node, target, revision] {
        // The captured pointers are good only for the tree they were taken from; if it changed
        // before the timer fired, the drop is discarded.
        if (m_tree.revision() == revision)
            m_moveHandler(node, target);
    });
    return false;
}

QMimeData *TreeModel::mimeData(const QModelIndexList &indexes) const
{
    auto *mime = new QMimeData;
    // The internal format names one node, so a drag of several entries carries only the task
    // paths.
    if (m_moveHandler && indexes.size() == 1) {
        mime->setData(NodeMimeType, QByteArray::number(m_tree.absoluteIndex(nodeOf(indexes.first()))) + ' '
                          + QByteArray::number(m_tree.revision()));
    }
    QStringList paths;
    for (const QModelIndex &index : indexes) {
        const TreeNode *node = nodeOf(index);
        if (node && IsTaskNode(node))
            paths.append(NodePath(node));
    }
    // NUL between paths: a folder name may hold a line break, never a NUL.
    if (!paths.isEmpty() && !m_dragMimeType.isEmpty())
        mime->setData(m_dragMimeType, paths.join(QChar(0)).toUtf8());
    // Without any format there is nothing to drag, and a null result keeps the view from starting
    // one. Otherwise the caller owns the object.
    if (mime->formats().isEmpty()) {
        delete mime;
        return nullptr;
    }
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
    // The row is looked up at the time of the call, so an index made before a sort or move may
    // name an old row.
    return createIndex(node->row(), 0, const_cast<TreeNode *>(node));
}

void TreeModel::beginBulkChange()
{
    // Runs on nested calls too, because nodes may vanish inside the bulk change and the sets would
    // keep their addresses.
    m_marked.clear();
    m_open.clear();
    // Only the outermost call opens the reset: with two nested calls the counter goes 0, 1, 2, 1,
    // 0 and Qt sees one begin and one end.
    if (m_bulk++ == 0)
        beginResetModel();
}

void TreeModel::endBulkChange()
{
    // Counted down before the reset ends, because views ask rowCount() in answer to it and would
    // get 0 while the counter is above zero.
    if (--m_bulk == 0)
        endResetModel();
}

void TreeModel::treeAboutToReset()
{
    m_marked.clear();
    m_open.clear();
    // Inside a bulk change the model is already resetting. Each pair of reports tests the counter
    // twice, so a bulk change must not start or end between the two.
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
    // A null parent becomes the invalid index, the root. Qt needs this call before the tree takes
    // in the node.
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
    // Selection and expanded rows in views hang on persistent indexes, which hold row numbers. The
    // nodes are noted before the sort so that treeSorted() can find their new rows.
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
    // Both lists must match entry by entry: a node that went from row 3 to row 0 has its old index
    // and its new one at the same place.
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

void TreeModel::setMarked(const QSet<const TreeNode *> &nodes)
{
    const QSet<const TreeNode *> before = m_marked;
    m_marked = nodes;
    // Takes old and new together, so rows that lose their mark are repainted too: {A, B} followed
    // by {B, C} signals A, B and C. Nodes of the old set are read here and must still exist.
    for (const TreeNode *n : before + nodes) {
        const QModelIndex i = indexOf(n);
        emit dataChanged(i, i, {Qt::FontRole, Qt::BackgroundRole});
    }
}

void TreeModel::nodeAboutToBeMoved(TreeNode *node, TreeNode *newParent, int newRow)
{
    if (m_bulk > 0)
        return;
    // Qt refuses a move that leads nowhere, such as row 1 to row 1 or 2 under the same parent. The
    // move is then reported as a reset, and m_moving tells nodeMoved() which of the two to end.
    m_moving = beginMoveRows(indexOf(node->parent()), node->row(), node->row(), indexOf(newParent), newRow);
    if (!m_moving)
        beginResetModel();
}

void TreeModel::nodeMoved()
{
    if (m_bulk > 0)
        return;
    if (m_moving)
        endMoveRows();
    else
        endResetModel();
    m_moving = false;
}

void TreeModel::nodeAboutToBeRemoved(TreeNode *node)
{
    // A later node at the same address must not show marked or open.
    m_marked.clear();
    // Removing a node takes its whole subtree along, so descendants are forgotten too. This needs
    // the children still in place and is done in bulk changes as well.
    const std::function<void(const TreeNode *)> forget = [&](const TreeNode *n) {
        m_open.remove(n);
        for (const auto &c : n->children())
            forget(c.get());
    };
    if (!m_open.isEmpty())
        forget(node);
    // Comes after the clean-up, so views that react to the signal no longer find the node among
    // the open or marked ones.
    if (m_bulk == 0)
        beginRemoveRows(indexOf(node->parent()), node->row(), node->row());
}

void TreeModel::nodeRemoved()
{
    if (m_bulk == 0)
        endRemoveRows();
}
