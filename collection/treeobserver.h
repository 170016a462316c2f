#pragma once

class TreeNode;

// Told about structural changes of a CollectionTree, so that a view can follow.
class TreeObserver
{
public:
    virtual ~TreeObserver() = default;
    virtual void treeAboutToReset() = 0;
    virtual void treeReset() = 0;
    // A child is about to be appended below parent (nullptr: top level) at row.
    virtual void nodeAboutToBeAppended(TreeNode *parent, int row) = 0;
    virtual void nodeAppended() = 0;
    virtual void treeAboutToBeSorted() = 0;
    virtual void treeSorted() = 0;
    // Label or icon of a node changed.
    virtual void nodeChanged(TreeNode *node) = 0;
    // node is about to become the last child of newParent (nullptr: top level), at newRow.
    virtual void nodeAboutToBeMoved(TreeNode *node, TreeNode *newParent, int newRow) = 0;
    virtual void nodeMoved() = 0;
    virtual void nodeAboutToBeRemoved(TreeNode *node) = 0;
    virtual void nodeRemoved() = 0;
};
