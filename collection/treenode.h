#pragma once

#include <QString>

#include <memory>
#include <vector>

// What a node stands for, settled when it is made, so that no one has to guess it
// from its label or path again.
enum class NodeKind : unsigned char {
    Topic,    // a directory (also a link whose target is not a task)
    Task,     // a "_" directory with a description
    LinkTask, // a task whose link file names another task; its path is the target's
    Source,   // a LaTeX source below a task
};

// One row of the collection tree: a topic, a task (or link task) or a source file.
class TreeNode
{
public:
    // A node of its own, without parent: path is kept whole.
    TreeNode(QString label, QString path, NodeKind kind);

    QString label;

    NodeKind kind() const { return m_kind; }
    // Absolute path without trailing delimiter; for a link task the target's directory.
    // Built from the parent's: only top-level nodes and link tasks keep theirs whole.
    QString path() const;
    // The last component of the path: the directory or file name.
    QString name() const;

    TreeNode *parent() const { return m_parent; }
    const std::vector<std::unique_ptr<TreeNode>> &children() const { return m_children; }
    bool hasChildren() const { return !m_children.empty(); }
    TreeNode *firstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    // Position among the siblings (top-level nodes count among themselves).
    int row() const { return m_row; }

    // Number of ancestors; 0 for a top-level node.
    int level() const;
    // Pre-order successor, whatever a view shows open; nullptr at the end.
    // Top-level nodes are siblings of one another, which the tree links up.
    TreeNode *nextSibling() const { return m_nextSibling; }
    TreeNode *next() const;

private:
    friend class CollectionTree;
    friend QString NodePath(const TreeNode *node);
    TreeNode(QString label, QString place, bool wholePath, NodeKind kind, TreeNode *parent);
    // path() with room for one more character (NodePath adds the delimiter).
    QString buildPath(bool withDelimiter) const;

    // Packed together: no padding of their own.
    NodeKind m_kind = NodeKind::Topic;
    bool m_wholePath = true;
    int m_row = 0;
    // The whole path when m_wholePath, else the name below the parent's directory (sharing
    // the label's text where both are the same: topics and sources cost nothing here).
    QString m_place;
    TreeNode *m_parent = nullptr;
    TreeNode *m_nextSibling = nullptr;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};
