#pragma once

#include <QString>
#include <QStringList>

class CollectionTree;
class Dialogs;
class TreeNode;

// Makes new topics, tasks and link tasks on disk and adds their nodes to the tree.
// An entry made with no node selected, and a topic beside a top-level node, goes into
// the collection root; with a task selected, every new entry goes beside it. Nothing is ever created outside the root. The window selects,
// opens and sorts afterwards as the outcome says.
class EntryCreator
{
public:
    // The answers of the creation dialog.
    enum Result { Nothing = 2, TopicBeside = 11, TopicInside = 12, Task = 13, Link = 14 };

    struct Outcome {
        TreeNode *created = nullptr; // to be selected
        bool openSelected = false;   // open the selected node with everything below it
        bool openCreated = false;    // open the new node with everything below it
        bool sort = false;           // sort the whole tree by label
    };

    EntryCreator(CollectionTree &tree, Dialogs &dialogs);

    Outcome topicBeside(TreeNode *selected, const QString &text);
    Outcome topicInside(TreeNode *selected, const QString &text);
    Outcome task(TreeNode *selected, const QString &text);
    // target: the task chosen in the link chooser, a node of this tree, or nullptr
    // when nothing (or no task) was chosen.
    Outcome link(TreeNode *selected, const QString &text, const TreeNode *target);

private:
    // The topic new tasks and links go into: a selected task's own topic (nullptr: the root).
    static TreeNode *topicOf(TreeNode *selected);
    // The directory that entries below node go into, with trailing delimiter.
    QString dirBelow(const TreeNode *node) const;
    Outcome topic(TreeNode *parent, const QString &text);
    // Creates the single directory path in the collection; warns with failure and returns
    // false when it cannot be made.
    bool makeDirectory(const QString &path, const QString &failure);
    // The next task folder below the selected topic, made; empty when it could not be
    // (the reason was shown).
    QString makeTaskDirectory(const TreeNode *selected);
    // Writes a description (or, with link set, a link file); reports a failure.
    bool writeLine(const QString &path, const QString &line, bool link = false);
    // Whether every file a new task in dir gets may be written; else names the refused
    // ones and removes the still empty dir.
    bool mayWrite(const QString &dir, const QStringList &paths);
    void addSources(TreeNode *task, const QString &dir);

    CollectionTree &m_tree;
    Dialogs &m_dialogs;
};
