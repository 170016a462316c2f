#include "collection/treenode.h"

TreeNode::TreeNode(QString label_, QString path_, int imageIndex_, TreeNode *parent)
    : label(std::move(label_))
    , path(std::move(path_))
    , imageIndex(imageIndex_)
    , m_parent(parent)
{
}

int TreeNode::level() const
{
    int n = 0;
    for (const TreeNode *p = m_parent; p; p = p->m_parent)
        ++n;
    return n;
}

TreeNode *TreeNode::next() const
{
    if (!m_children.empty())
        return m_children.front().get();
    for (const TreeNode *n = this; n; n = n->m_parent) {
        if (n->m_nextSibling)
            return n->m_nextSibling;
    }
    return nullptr;
}
