#pragma once

#include <QObject>
#include <QString>

#include <functional>

class CollectionSession;
class CollectionTree;
class QAction;
class QMenu;
class QWidget;
class TreeNode;

// The tree's entries for keeping a collection in order: Umbenennen (F2), Ausschneiden
// or Kopieren and Einfügen (moving, or copying a task into another topic), Aufgabe
// kopieren, Löschen (to the trash), Rückgängig and Wiederholen. The actions work on the
// current node through the session, whose entriesChanged() names the node to select.
// Their keys work while the tree has the focus: the editor keeps its own.
class TreeEditActions : public QObject
{
    Q_OBJECT
public:
    TreeEditActions(CollectionSession &session, QWidget *window);
    ~TreeEditActions() override;

    // The current node, and a check that may refuse before anything changes (unsaved
    // edits of the source in the editor).
    void setCurrentNode(std::function<TreeNode *()> current) { m_current = std::move(current); }
    void setBeforeChange(std::function<bool()> check) { m_beforeChange = std::move(check); }
    // Asked for the new name of an entry; empty: nothing happens. Tests answer here.
    void setNameAsker(std::function<QString(const QString &prompt, const QString &current)> ask)
    {
        m_askName = std::move(ask);
    }

    // Adds the actions to the menu, and their keys to the tree view.
    void addTo(QMenu *menu, QWidget *treeView);
    // The menu bar's "Bearbeiten": the same actions, undo and redo first.
    void addToEditMenu(QMenu *menu);
    // Enables the entries that fit node, or the current node.
    void updateFor(const TreeNode *node);
    void updateForCurrent() { updateFor(current()); }
    // Moves node into target (nullptr: the root), as a drop or Einfügen does.
    void moveNode(TreeNode *node, TreeNode *target);

    QAction *renameAction;
    QAction *cutAction;
    QAction *copyAction;
    QAction *pasteAction;
    QAction *copyTaskAction;
    QAction *deleteAction;
    QAction *undoAction;
    QAction *redoAction;

private:
    void onRename();
    void onCut();
    void onCopy();
    void onUndo();
    void onRedo();
    void followUndo();
    void onPaste();
    void onCopyTask();
    void onDelete();
    TreeNode *current() const { return m_current ? m_current() : nullptr; }
    bool mayChange() const { return !m_beforeChange || m_beforeChange(); }
    TreeNode *cutNode() const;
    // Where Einfügen puts an entry: the current topic, a task's topic, or the root.
    TreeNode *pasteTarget() const;

    CollectionSession &m_session;
    CollectionTree &m_tree;
    QWidget *m_window;
    std::function<TreeNode *()> m_current;
    std::function<bool()> m_beforeChange;
    std::function<QString(const QString &, const QString &)> m_askName;
    // What Ausschneiden or Kopieren took: its place in the walk, trusted while the tree
    // is unchanged.
    int m_cutIndex = -1;
    bool m_copying = false;
    quint64 m_cutRevision = 0;
};
