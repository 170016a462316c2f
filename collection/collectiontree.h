#pragma once

#include "collection/treenode.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class TreeObserver;

// The collection in memory: top-level nodes with their subtrees, in display order.
// Loading is done by LoadDirTree (treeloader.h); sorting uses the label collation.
class CollectionTree
{
public:
    CollectionTree() = default;
    CollectionTree(const CollectionTree &) = delete;
    CollectionTree &operator=(const CollectionTree &) = delete;

    // The collection root with trailing delimiter; NodeRelPath cuts it off.
    const QString &rootDir() const { return m_rootDir; }
    void setRootDir(const QString &root) { m_rootDir = root; }

    void setObserver(TreeObserver *observer) { m_observer = observer; }
    bool hasObserver() const { return m_observer != nullptr; }

    // Counts structural changes (appends, clearing, sorting): a copy taken at one
    // revision still matches the tree node for node while the revision is the same.
    quint64 revision() const { return m_revision.load(std::memory_order_relaxed); }

    const std::vector<std::unique_ptr<TreeNode>> &topLevel() const { return m_top; }
    TreeNode *first() const { return m_top.empty() ? nullptr : m_top.front().get(); }
    bool isEmpty() const { return m_top.empty(); }

    // Appends a node at the end of parent's children (nullptr: the top level). A path in
    // the parent's directory is kept as its last component only.
    TreeNode *append(TreeNode *parent, const QString &label, const QString &path, NodeKind kind);
    // Appends below parent (not nullptr) a node named name in the parent's directory:
    // the loader's way, which never builds the path.
    TreeNode *appendNamed(TreeNode *parent, const QString &label, const QString &name, NodeKind kind);
    // Appends below parent a copy of original (its children not included); parent stands
    // for original's parent in a copy of the same collection.
    TreeNode *appendCopy(TreeNode *parent, const TreeNode &original);
    void clear();
    // Takes over every node of other in one reset; other gets the nodes this tree had.
    void takeNodes(CollectionTree &other);

    // Position in the pre-order walk of the whole tree, from 0; -1 for nullptr.
    int absoluteIndex(const TreeNode *node) const;
    // The node at a pre-order position, or nullptr.
    TreeNode *nodeAt(int index) const;
    int count() const;

    // Sorts every sibling list by label (stable: equal labels keep their order).
    void sortAll();

    // A deep copy with labels, paths, kinds, links and the same root.
    std::unique_ptr<CollectionTree> clone() const;

    // Calls f for every node in pre-order.
    void forEach(const std::function<void(TreeNode *)> &f) const;

    // The node showing a path (with or without trailing delimiter), or nullptr. One rule
    // for a link task and its target, which show the same directory: the task itself
    // (and its sources) before any link to it, else the first in the walk. For the GUI
    // thread once the tree is loaded: the index is rebuilt on the first lookup after a
    // change (appends, moves, removals, new paths, links).
    TreeNode *nodeShowing(const QString &path) const;
    // The same for a task directory and for a task's source file.
    TreeNode *taskAt(const QString &dir) const;
    TreeNode *sourceAt(const QString &path) const;

    // A link task's node carries its target's path; the name of the link's own
    // directory in its parent's ("_004") is kept here. Empty for every other node.
    // The loader sets it from several threads at once.
    QString linkDirName(const TreeNode *node) const;
    void setLinkDirName(const TreeNode *node, const QString &name);
    bool isLink(const TreeNode *node) const { return !linkDirName(node).isEmpty(); }
    // Every link task of the tree, in no particular order.
    QList<TreeNode *> links() const;

    // Changes after an operation on disk; the view follows each of them.
    void setLabel(TreeNode *node, const QString &label);
    // The node now lives at path; everything below it follows.
    void setPath(TreeNode *node, const QString &path);
    // Makes node the last child of newParent (nullptr: the top level). newParent must
    // not be node or lie below it.
    void moveNode(TreeNode *node, TreeNode *newParent);
    // Removes node with everything below it.
    void remove(TreeNode *node);

    // When the tree was read from disk: an operation refuses to work on a directory
    // that changed since, unless the change was the program's own (noteOwnChange).
    QDateTime loadedAt() const { return m_loadedAt; }
    void setLoadedAt(const QDateTime &at);
    void noteOwnChange(const QString &path);
    bool changedOnDisk(const QString &path) const;

private:
    TreeNode *appendNode(TreeNode *parent, std::unique_ptr<TreeNode> node);
    TreeNode *lookUp(const QString &path, bool (*fits)(const TreeNode *)) const;
    void relink(std::vector<std::unique_ptr<TreeNode>> &list);

    QString m_rootDir;
    std::vector<std::unique_ptr<TreeNode>> m_top;
    TreeObserver *m_observer = nullptr;
    // The loader appends below different nodes from several threads at once.
    std::atomic<quint64> m_revision{0};
    mutable std::mutex m_linkMutex;
    QHash<const TreeNode *, QString> m_linkDirs;
    QDateTime m_loadedAt;
    // Path changes that keep the structure (setPath, links): with the revision they say
    // whether the path index still holds.
    std::atomic<quint64> m_pathStamp{0};
    mutable QMultiHash<QString, TreeNode *> m_pathIndex; // path without delimiter, in walk order
    mutable quint64 m_indexRevision = ~quint64(0);
    mutable quint64 m_indexStamp = 0;
    QHash<QString, QDateTime> m_ownChanges; // path -> its time after the program's change
};

// The node's path with a trailing delimiter; empty for nullptr.
QString NodePath(const TreeNode *node);
// NodePath relative to the tree's root: the first rootDir().size() characters cut off.
QString NodeRelPath(const CollectionTree &tree, const TreeNode *node);
// The directory a task node lives in itself: a link task's own directory, for every
// other node its path. Without trailing delimiter.
QString OwnDir(const CollectionTree &tree, const TreeNode *node);
// True for tasks and link tasks.
bool IsTaskNode(const TreeNode *node);
// A task node or any node below one (a task's sources, a picture folder inside a task):
// what the books and the web page never make a topic heading of.
bool IsInTask(const TreeNode *node);
// Whether both trees hold the same nodes in the same order: labels, paths, kinds and
// link folders. Tells a load after an outside change from the tree already shown.
bool SameNodes(const CollectionTree &a, const CollectionTree &b);
// Whether a label names a LaTeX source: ".tex" anywhere, case-sensitive. The loader
// makes sources by it; the books, the web page and the selection test labels with it,
// so that a directory named like a source is treated as one there too.
bool IsSourceLabel(const QString &label);
