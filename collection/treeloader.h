#pragma once

#include <QString>
#include <QStringList>

#include <atomic>

class CollectionTree;
class TreeNode;

// What a load could not show and the user should hear about.
struct LoadReport {
    // Entries left out because their names are not valid UTF-8: the path relative to
    // the root, with the raw bytes of the bad name escaped as \xHH.
    QStringList skippedNames;
    bool canceled = false;
};

// Appends below parent (nullptr: the top level) the nodes for the entries of dir and
// everything below: topics, tasks (labelled by their description, links resolved against
// the tree's root) and, below the top level, LaTeX sources.
// Collections come from outside, so the load is bounded and stays inside the root:
// - hidden (dot) entries and "_" directories without a description are left out;
// - only regular files and directories are listed, only regular files are read;
// - a symlink or link whose target lies outside the root is neither listed nor read
//   (a topic symlink out of the root shows as a topic with nothing below it, like a
//   link task whose target is out of reach);
// - a directory already being listed further up the same branch is not entered again;
// - below a link (link task or directory symlink) the target's own entries are listed,
//   but links found there are not followed again;
// - names that are not valid UTF-8 are left out and reported.
// The walk keeps its own stack, so a deep or long-chained collection cannot overflow.
void LoadDirTree(CollectionTree &tree, const QString &dir, TreeNode *parent,
                 LoadReport *report = nullptr, const std::atomic<bool> *cancel = nullptr);

// Discards every node, loads the whole collection from the tree's root, sorts every
// level by label and collapses all nodes.
LoadReport LoadCollection(CollectionTree &tree, const std::atomic<bool> *cancel = nullptr);
