/*
 * Derives a node's path, name, depth and pre-order successor from its own fields and links. A node
 * holds either a whole path or one component, and buildPath() joins components below the nearest
 * ancestor with a whole one. A path therefore follows whatever m_parent points to.
 */
#include "collection/treenode.h"

#include "util/stringutil.h"

#include <QVarLengthArray>

TreeNode::TreeNode(QString label_, QString path, NodeKind kind)
    : TreeNode(std::move(label_), std::move(path), true, kind, nullptr)
{
}

// A node without parent is made whole whatever the caller passes; buildPath() relies on that to
// stop before a null parent.
TreeNode::TreeNode(QString label_, QString place, bool wholePath, NodeKind kind, TreeNode *parent)
    : label(std::move(label_))
    , m_kind(kind)
    , m_wholePath(wholePath || !parent)
    , m_place(std::move(place))
    , m_parent(parent)
{
}

QString TreeNode::path() const
{
    return m_wholePath ? m_place : buildPath(false);
}

QString TreeNode::buildPath(bool withDelimiter) const
{
    // Up to the nearest node that keeps its path whole, then joined in one buffer.
    QVarLengthArray<const TreeNode *, 16> steps;
    const TreeNode *n = this;
    qsizetype size = withDelimiter ? 1 : 0;
    for (; !n->m_wholePath; n = n->m_parent) {
        steps.append(n);
        size += n->m_place.size() + 1;
    }
    QString out;
    out.reserve(size + n->m_place.size());
    out += n->m_place;
    // A link's target may end with a delimiter already.
    if (out.endsWith(PathDelim))
        out.chop(1);
    for (qsizetype i = steps.size() - 1; i >= 0; --i) {
        out += PathDelim;
        out += steps[i]->m_place;
    }
    if (withDelimiter && !out.endsWith(PathDelim))
        out += PathDelim;
    return out;
}

QString TreeNode::name() const
{
    if (!m_wholePath)
        return m_place;
    // A trailing delimiter would leave an empty name. With no delimiter, lastIndexOf() gives -1
    // and the whole text is returned.
    const QStringView whole = QStringView(m_place).chopped(m_place.endsWith(PathDelim) ? 1 : 0);
    return whole.mid(whole.lastIndexOf(PathDelim) + 1).toString();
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
    // Starts at the node itself, then climbs to the closest ancestor with a next sibling.
    for (const TreeNode *n = this; n; n = n->m_parent) {
        if (n->m_nextSibling)
            return n->m_nextSibling;
    }
    return nullptr;
}
