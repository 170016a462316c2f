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

} // namespace

LinkTargetCopy::LinkTargetCopy(const CollectionTree &source)
    : m_source(source)
{
    take();
}

LinkTargetCopy::Taken LinkTargetCopy::take(const TreeNode *keepSelected, const OpenNodes &open)
{
    QHash<size_t, bool> wasOpen;
    m_copy.forEach([&](TreeNode *n) { wasOpen.insert(nodeKey(n), open.contains(n)); });
    const size_t selectedKey = nodeKey(keepSelected);

    m_origin.clear();
    m_copy.clear();
    m_copy.setRootDir(m_source.rootDir());
    // Links stay links: a link to a topic shows as a link, not as the topic.
    QSet<const TreeNode *> links;
    for (const TreeNode *l : m_source.links())
        links.insert(l);
    const auto copyNode = [&](TreeNode *to, TreeNode *from) {
        TreeNode *n = m_copy.appendCopy(to, *from);
        m_origin.insert(n, from);
        if (links.contains(from))
            m_copy.setLinkDirName(n, m_source.linkDirName(from));
        return n;
    };
    std::function<void(const TreeNode *, TreeNode *)> copyChildren = [&](const TreeNode *from,
                                                                        TreeNode *to) {
        for (const auto &c : from->children())
            copyChildren(c.get(), copyNode(to, c.get()));
    };
    for (const auto &t : m_source.topLevel())
        copyChildren(t.get(), copyNode(nullptr, t.get()));
    m_copy.sortAll();

    Taken out;
    out.open = firstOpen();
    m_copy.forEach([&](TreeNode *n) {
        const size_t key = nodeKey(n);
        const auto before = wasOpen.constFind(key);
        if (before != wasOpen.constEnd()) {
            if (*before)
                out.open.insert(n);
            else
                out.open.remove(n);
        }
        if (!out.selected && keepSelected && key == selectedKey)
            out.selected = n;
    });
    m_takenAt = m_source.revision();
    return out;
}

LinkTargetCopy::OpenNodes LinkTargetCopy::firstOpen() const
{
    OpenNodes open;
    for (TreeNode *n = m_copy.first(); n;) {
        if (IsTaskNode(n)) {
            // Closed, and everything below it.
            while (n && !n->nextSibling() && n->parent())
                n = n->parent();
            n = n ? n->nextSibling() : nullptr;
            continue;
        }
        if (n->hasChildren())
            open.insert(n);
        n = n->next();
    }
    return open;
}

TreeNode *LinkTargetCopy::resolve(const TreeNode *chosen) const
{
    if (!chosen || !isCurrent())
        return nullptr;
    return m_origin.value(chosen, nullptr);
}
