#pragma once

#include <QString>

class CollectionTree;
class TreeNode;

// Appends below parent (nullptr: the top level) the nodes for the entries of dir,
// recursively: topics, tasks (labelled by their description, links resolved against
// the tree's root) and, below the top level, LaTeX sources. Hidden (dot) entries and
// "_" directories without a description are left out. A directory that is already
// being listed higher up the same branch is not entered again, and a link never leads
// outside the root.
void LoadDirTree(CollectionTree &tree, const QString &dir, TreeNode *parent);

// Discards every node, loads the whole collection from the tree's root, sorts every
// level by label and collapses all nodes.
void LoadCollection(CollectionTree &tree);
