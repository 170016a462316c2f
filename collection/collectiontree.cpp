#include "collection/collectiontree.h"

#include "collection/labelcollator.h"
#include "collection/treeobserver.h"
#include "util/stringutil.h"

#include <algorithm>

TreeNode *CollectionTree::append(TreeNode *parent, const QString &label, const QString &path,
                                 int image, NodeKind kind)
{
    if (parent) {
        const QString dir = NodePath(parent);
        if (path.size() > dir.size() && path.startsWith(dir)) {
            const QStringView name = QStringView(path).mid(dir.size());
            if (!name.contains(PathDelim))
                return appendNamed(parent, label, name.toString(), image, kind);
        }
    }
    return appendNode(parent, std::unique_ptr<TreeNode>(new TreeNode(label, path, true, image, kind, parent)));
}

TreeNode *CollectionTree::append(TreeNode *parent, const QString &label, const QString &path,
                                 int image)
{
    const NodeKind kind = image == IconTask ? NodeKind::Task
        : image == IconProblem || image == IconSolution ? NodeKind::Source
                                                         : NodeKind::Topic;
    return append(parent, label, path, image, kind);
}

TreeNode *CollectionTree::appendNamed(TreeNode *parent, const QString &label, const QString &name,
                                      int image, NodeKind kind)
{
    Q_ASSERT(parent);
    // The same text once: a topic's or source's name costs no memory beside its label.
    const QString &place = name == label ? label : name;
    return appendNode(parent, std::unique_ptr<TreeNode>(new TreeNode(label, place, false, image, kind, parent)));
}

TreeNode *CollectionTree::appendCopy(TreeNode *parent, const TreeNode &original)
{
    const bool whole = original.m_wholePath || !parent;
    return appendNode(parent, std::unique_ptr<TreeNode>(new TreeNode(
                                  original.label, whole ? original.path() : original.m_place, whole,
                                  original.imageIndex, original.m_kind, parent)));
}

TreeNode *CollectionTree::appendNode(TreeNode *parent, std::unique_ptr<TreeNode> node)
{
    m_revision.fetch_add(1, std::memory_order_relaxed);
    auto &list = parent ? parent->m_children : m_top;
    const int row = int(list.size());
    if (m_observer)
        m_observer->nodeAboutToBeAppended(parent, row);
    node->m_row = row;
    if (!list.empty())
        list.back()->m_nextSibling = node.get();
    list.push_back(std::move(node));
    if (m_observer)
        m_observer->nodeAppended();
    return list.back().get();
}

void CollectionTree::clear()
{
    ++m_revision;
    if (m_observer)
        m_observer->treeAboutToReset();
    m_top.clear();
    if (m_observer)
        m_observer->treeReset();
}

void CollectionTree::takeNodes(CollectionTree &other)
{
    ++m_revision;
    ++other.m_revision;
    if (m_observer)
        m_observer->treeAboutToReset();
    m_top.swap(other.m_top);
    if (m_observer)
        m_observer->treeReset();
}

int CollectionTree::absoluteIndex(const TreeNode *node) const
{
    if (!node)
        return -1;
    int i = 0;
    for (const TreeNode *n = first(); n; n = n->next(), ++i) {
        if (n == node)
            return i;
    }
    return -1;
}

TreeNode *CollectionTree::nodeAt(int index) const
{
    if (index < 0)
        return nullptr;
    TreeNode *n = first();
    for (int i = 0; n && i < index; ++i)
        n = n->next();
    return n;
}

int CollectionTree::count() const
{
    int n = 0;
    for (const TreeNode *p = first(); p; p = p->next())
        ++n;
    return n;
}

void CollectionTree::relink(std::vector<std::unique_ptr<TreeNode>> &list)
{
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->m_row = int(i);
        list[i]->m_nextSibling = i + 1 < list.size() ? list[i + 1].get() : nullptr;
    }
}

void CollectionTree::sortAll()
{
    ++m_revision;
    if (m_observer)
        m_observer->treeAboutToBeSorted();
    const LabelCollator collator;
    // Compare by precomputed keys: one key per node instead of one per comparison.
    std::function<void(std::vector<std::unique_ptr<TreeNode>> &)> sortList =
        [&](std::vector<std::unique_ptr<TreeNode>> &list) {
            // Most lists (a task's two sources) are in order already: one compare each.
            bool sorted = true;
            for (size_t i = 1; i < list.size() && sorted; ++i)
                sorted = collator.compare(list[i - 1]->label, list[i]->label) <= 0;
            if (!sorted) {
                std::vector<std::pair<QCollatorSortKey, std::unique_ptr<TreeNode>>> keyed;
                keyed.reserve(list.size());
                for (auto &n : list)
                    keyed.emplace_back(collator.sortKey(n->label), std::move(n));
                std::stable_sort(keyed.begin(), keyed.end(),
                                 [](const auto &a, const auto &b) { return a.first.compare(b.first) < 0; });
                for (size_t i = 0; i < list.size(); ++i)
                    list[i] = std::move(keyed[i].second);
                relink(list);
            }
            for (auto &n : list)
                sortList(n->m_children);
        };
    sortList(m_top);
    if (m_observer)
        m_observer->treeSorted();
}

void CollectionTree::setExpanded(TreeNode *node, bool expanded)
{
    if (!node)
        return;
    node->expanded = expanded;
    const int before = node->imageIndex;
    if (expanded && node->imageIndex == IconTopicClosed)
        node->setImage(IconTopicOpen);
    else if (!expanded && node->imageIndex == IconTopicOpen)
        node->setImage(IconTopicClosed);
    if (m_observer && before != node->imageIndex)
        m_observer->nodeChanged(node);
}

void CollectionTree::collapseAll()
{
    forEach([this](TreeNode *n) { setExpanded(n, false); });
}

void CollectionTree::expandAll()
{
    forEach([this](TreeNode *n) {
        if (n->hasChildren())
            setExpanded(n, true);
    });
}

std::unique_ptr<CollectionTree> CollectionTree::clone() const
{
    auto copy = std::make_unique<CollectionTree>();
    copy->m_rootDir = m_rootDir;
    std::function<void(const TreeNode *, TreeNode *)> copyChildren = [&](const TreeNode *from,
                                                                        TreeNode *to) {
        for (const auto &c : from->children()) {
            TreeNode *n = copy->appendCopy(to, *c);
            copyChildren(c.get(), n);
        }
    };
    for (const auto &t : m_top) {
        TreeNode *n = copy->appendCopy(nullptr, *t);
        copyChildren(t.get(), n);
    }
    return copy;
}

void CollectionTree::forEach(const std::function<void(TreeNode *)> &f) const
{
    for (TreeNode *n = first(); n; n = n->next())
        f(n);
}

QString NodePath(const TreeNode *node)
{
    if (!node)
        return {};
    return node->m_wholePath ? IncludeBackslash(node->m_place) : node->buildPath(true);
}

QString NodeRelPath(const CollectionTree &tree, const TreeNode *node)
{
    if (!node)
        return {};
    return NodePath(node).mid(tree.rootDir().size());
}

bool IsTaskNode(const TreeNode *node)
{
    return node && (node->kind() == NodeKind::Task || node->kind() == NodeKind::LinkTask);
}

bool IsSourceLabel(const QString &label)
{
    return label.contains(QLatin1String(".tex"), Qt::CaseSensitive);
}
