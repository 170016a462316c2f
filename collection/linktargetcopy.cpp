#include "collection/linktargetcopy.h"

#include <functional>

namespace {

// Names a node by the labels and names from the top down to it, so that the same
// entry is found again in a new copy. A hash, not the text: large trees are copied
// often, and a clash would only carry one node's open state over to another.
size_t nodeKey(const TreeNode *node)
{
    return node ? qHashMulti(nodeKey(node->parent()), node->label, node->name()) : 0;
}

void setSubtreeOpen(TreeNode *node, bool open)
{
    node->expanded = open;
    for (const auto &child : node->children())
        setSubtreeOpen(child.get(), open);
}

} // namespace

LinkTargetCopy::LinkTargetCopy(const CollectionTree &source)
    : m_source(source)
{
    take();
}

TreeNode *LinkTargetCopy::take(const TreeNode *keepSelected)
{
    QHash<size_t, bool> wasOpen;
    m_copy.forEach([&](TreeNode *n) { wasOpen.insert(nodeKey(n), n->expanded); });
    const size_t selectedKey = nodeKey(keepSelected);

    m_origin.clear();
    m_copy.clear();
    m_copy.setRootDir(m_source.rootDir());
    std::function<void(const TreeNode *, TreeNode *)> copyChildren = [&](const TreeNode *from,
                                                                        TreeNode *to) {
        for (const auto &c : from->children()) {
            TreeNode *n = m_copy.appendCopy(to, *c);
            m_origin.insert(n, c.get());
            copyChildren(c.get(), n);
        }
    };
    for (const auto &t : m_source.topLevel()) {
        TreeNode *n = m_copy.appendCopy(nullptr, *t);
        m_origin.insert(n, t.get());
        copyChildren(t.get(), n);
    }
    m_copy.sortAll();
    m_copy.forEach([](TreeNode *n) { n->expanded = n->hasChildren(); });
    CollapseTasks(m_copy);

    TreeNode *selected = nullptr;
    m_copy.forEach([&](TreeNode *n) {
        const size_t key = nodeKey(n);
        const auto open = wasOpen.constFind(key);
        if (open != wasOpen.constEnd())
            n->expanded = *open;
        if (!selected && keepSelected && key == selectedKey)
            selected = n;
    });
    m_takenAt = m_source.revision();
    return selected;
}

TreeNode *LinkTargetCopy::resolve(const TreeNode *chosen) const
{
    if (!chosen || !isCurrent())
        return nullptr;
    return m_origin.value(chosen, nullptr);
}

void CollapseTasks(CollectionTree &tree)
{
    for (TreeNode *n = tree.first(); n; n = n->next()) {
        if (IsTaskNode(n))
            setSubtreeOpen(n, false);
    }
}
