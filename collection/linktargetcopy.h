#pragma once

#include "collection/collectiontree.h"

#include <QHash>

// The link chooser's own copy of the collection tree. It is taken from the main tree
// and knows, node for node, where each copied node came from; a node chosen in the
// copy is handed back as the main tree's node, never by a position that may name
// another node once the main tree has changed.
class LinkTargetCopy
{
public:
    explicit LinkTargetCopy(const CollectionTree &source);

    CollectionTree &tree() { return m_copy; }
    const CollectionTree &tree() const { return m_copy; }

    // True while the main tree has not changed since the copy was taken.
    bool isCurrent() const { return m_takenAt == m_source.revision(); }

    // Copies the main tree afresh: sorted by label, every topic open, every task
    // closed. Nodes that were in the old copy keep the open or closed state the user
    // gave them. Returns the new copy's node for keepSelected (a node of the old
    // copy), or nullptr when it is gone.
    TreeNode *take(const TreeNode *keepSelected = nullptr);

    // The main tree's node that a node of the copy stands for; nullptr when the copy
    // is out of date or the node is not one of the copy.
    TreeNode *resolve(const TreeNode *chosen) const;

private:
    const CollectionTree &m_source;
    CollectionTree m_copy;
    QHash<const TreeNode *, TreeNode *> m_origin; // copy node -> main tree node
    quint64 m_takenAt = 0;
};

// Closes every task node of a tree (its path's last component starts with "_")
// together with everything below it, so topics show open and tasks closed. Only the
// open state changes, never an icon.
void CollapseTasks(CollectionTree &tree);
