#pragma once

#include <QList>
#include <QString>

class CollectionTree;
class Dialogs;
class EntryMoveListener;
class TreeNode;

// Renames, moves, copies and deletes tasks and topics on disk and brings the tree and
// every link file pointing into what moved along. Each operation first checks that the
// directories it works on still look as they did when the tree was loaded, and never
// touches anything outside the root. Refusals and failures are told through Dialogs.
class CollectionEditor
{
public:
    CollectionEditor(CollectionTree &tree, Dialogs &dialogs, EntryMoveListener *listener = nullptr);

    static bool isTopic(const TreeNode *node);
    static bool isTask(const TreeNode *node);

    // A task's label (its description's first line) or a topic's folder name.
    bool rename(TreeNode *node, const QString &text);
    // Moves a task (it takes the next free number there, or dirName when given, which
    // must be free: taking a move back) or a topic into newParent, a topic, or with
    // nullptr into the root.
    bool move(TreeNode *node, TreeNode *newParent, const QString &dirName = {});
    // A copy of the task beside it with every file and the label followed by " (Kopie)";
    // the new node, or nullptr.
    TreeNode *copyTask(TreeNode *task);
    // The same into another topic (nullptr: the root), the label as it is.
    TreeNode *copyTaskInto(TreeNode *task, TreeNode *topic);
    // An entry's directory and where the trash keeps it.
    struct Trashed {
        QString original;
        QString inTrash;
    };
    // Asks, then moves the task or topic to the desktop's trash. Link tasks elsewhere
    // that point into it are named and, when the user wants it, trashed as well; each
    // directory trashed is added to trashed when given.
    bool moveToTrash(TreeNode *node, QList<Trashed> *trashed = nullptr);

    // A link file whose line leads to an entry or into it, followed as the loader follows
    // it: "A\_001", ".\A\_001" and "B\..\A\_001" (B a folder) lead to A\_001.
    struct LinkInto {
        QString dir;             // the link task's own directory, every link resolved
        bool inside = false;     // that directory lies in the entry and goes with it
        QString dirBelow;        // when inside: its part below the entry ("/Teil/_002")
        QString targetBelow;     // the target's part below the entry ("" or "/_001")
        QList<TreeNode *> nodes; // every node showing it; a link to a topic shows its links again
    };
    // Each link file once, ordered by its directory.
    QList<LinkInto> linksInto(const TreeNode *node) const;

private:
    bool renameTask(TreeNode *task, const QString &label);
    bool renameTopic(TreeNode *topic, const QString &name);
    // The directory that entries below node live in, without trailing delimiter.
    QString dirOf(const TreeNode *node) const;
    QString relPath(const QString &dir) const;
    // False (after the reload hint) when dir's entries differ from node's children
    // (nullptr: the top level).
    bool checkUnchanged(const TreeNode *parent);
    bool checkFileUnchanged(const QString &path);
    bool checkInside(const QString &dir);
    // Moves a directory inside the collection and brings tree, links and lists along.
    bool moveDirectory(TreeNode *node, TreeNode *newParent, const QString &to, const QString &label);
    // The collection-relative path of a resolved path, with the platform's delimiters.
    QString relPathOfCanonical(const QString &canonical) const;
    // Rewrites the links found into a directory before it moved to newDir.
    void followLinks(const QList<LinkInto> &links, const QString &newDir);

    CollectionTree &m_tree;
    Dialogs &m_dialogs;
    EntryMoveListener *m_listener;
};
