#pragma once

#include <QList>
#include <QObject>

#include <functional>

class CollectionTree;
class Dialogs;
class FullTextPanel;
class QAction;
class QMenu;
class QTreeView;
class QWidget;
class TreeEditActions;
class TreeModel;
class TreeNode;
struct FullTextHit;

// What the main window gives the tree for keeping a collection in order: the edit
// entries of the context menu with their keys, moving by drag and drop, the link mark,
// and the full-text search window (Ctrl+Shift+F).
class CollectionKeeping : public QObject
{
    Q_OBJECT
public:
    struct Window {
        QWidget *window = nullptr;
        QTreeView *treeView = nullptr; // with its model and selection model set
        TreeModel *model = nullptr;
        CollectionTree *tree = nullptr;
        Dialogs *dialogs = nullptr;
        QMenu *contextMenu = nullptr;
        // Selects a node (nullptr: none) as a click would, with the discard check;
        // false when the user kept the old selection.
        std::function<bool(TreeNode *)> select;
        // Shows a source selected in the tree in the built-in editor at a line (from 1)
        // with the given characters of it marked.
        std::function<void(int line, int start, int length)> showSourceLine;
        // Called after an operation changed the collection (lists to read again).
        std::function<void()> changed;
    };

    explicit CollectionKeeping(Window window);
    ~CollectionKeeping() override;

    // Opens the full-text search window with text and starts searching when not empty.
    void openFullTextSearch(const QString &text);

    TreeEditActions *editActions() const { return m_actions; }
    FullTextPanel *fullTextPanel() const { return m_panel; }
    QAction *fullTextAction() const { return m_fullTextAction; }

private:
    void onChanged(TreeNode *select);
    void onHitActivated(const FullTextHit &hit);
    void selectShowing(TreeNode *node);

    Window m_w;
    TreeEditActions *m_actions;
    FullTextPanel *m_panel = nullptr;
    QAction *m_fullTextAction;
};
