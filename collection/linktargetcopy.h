#pragma once

#include "collection/collectiontree.h"

#include <QHash>
#include <QSet>

// The link chooser's own copy of the collection tree. It is taken from the main tree
// and knows, node for node, where each copied node came from; a node chosen in the
// copy is handed back as the main tree's node, never by a position that may name
// another node once the main tree has changed. Which nodes show open is the view's
// to keep; the copy only says how a fresh copy shows first.
class LinkTargetCopy
{
public:
    // Nodes of the copy shown open.
    using OpenNodes = QSet<const TreeNode *>;
    struct Taken {
        TreeNode *selected = nullptr;
        OpenNodes open;
    };

    explicit LinkTargetCopy(const CollectionTree &source);

    CollectionTree &tree() { return m_copy; }
    const CollectionTree &tree() const { return m_copy; }

    // True while the main tree has not changed since the copy was taken.
    bool isCurrent() const { return m_takenAt == m_source.revision(); }

    // Copies the main tree afresh, sorted by label. Returns the new copy's node for
    // keepSelected (a node of the old copy; nullptr when it is gone) and the new copy's
    // open nodes: as firstOpen(), except that nodes of the old copy keep the state that
    // open (nodes of the old copy) gave them.
    Taken take(const TreeNode *keepSelected = nullptr, const OpenNodes &open = {});
    // How the copy shows first: every topic open, every task (link tasks too) closed
    // together with everything below it.
    OpenNodes firstOpen() const;

    // The main tree's node that a node of the copy stands for; nullptr when the copy
    // is out of date or the node is not one of the copy.
    TreeNode *resolve(const TreeNode *chosen) const;

private:
    const CollectionTree &m_source;
    CollectionTree m_copy;
    QHash<const TreeNode *, TreeNode *> m_origin; // copy node -> main tree node
    quint64 m_takenAt = 0;
};
