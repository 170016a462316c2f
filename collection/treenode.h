#pragma once

#include <QString>

#include <memory>
#include <vector>

// Icon indexes of the tree's pictures, in the order of the image list.
enum TreeIcon : int {
    IconTopicOpen = 0,   // "outopen"
    IconTopicClosed = 1, // "outclos"
    IconTask = 2,        // "acrobat"
    IconProblem = 3,     // "aufgabe": source whose label begins with "A"
    IconSolution = 4,    // "loesung": any other source
};

// One row of the collection tree: a topic, a task (or link task) or a source file.
class TreeNode
{
public:
    TreeNode(QString label, QString path, int imageIndex, TreeNode *parent);

    QString label;
    // Absolute path without trailing delimiter; for a link task the target's directory.
    QString path;
    int imageIndex = 0;
    bool expanded = false;
    // The picture of a selected row: the same as the plain one.
    int selectedIndex() const { return imageIndex; }

    TreeNode *parent() const { return m_parent; }
    const std::vector<std::unique_ptr<TreeNode>> &children() const { return m_children; }
    bool hasChildren() const { return !m_children.empty(); }
    TreeNode *firstChild() const { return m_children.empty() ? nullptr : m_children.front().get(); }
    // Position among the siblings (top-level nodes count among themselves).
    int row() const { return m_row; }

    // Number of ancestors; 0 for a top-level node.
    int level() const;
    // Pre-order successor, independent of the expanded state; nullptr at the end.
    // Top-level nodes are siblings of one another, which the tree links up.
    TreeNode *nextSibling() const { return m_nextSibling; }
    TreeNode *next() const;

    void setImage(int index) { imageIndex = index; }

private:
    friend class CollectionTree;
    int m_row = 0; // beside imageIndex and expanded: no padding of its own
    TreeNode *m_parent = nullptr;
    TreeNode *m_nextSibling = nullptr;
    std::vector<std::unique_ptr<TreeNode>> m_children;
};
