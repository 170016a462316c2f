#pragma once

#include <QList>
#include <QObject>


class CollectionSession;
class CollectionTree;
class FullTextPanel;
class LinkTargetChooser;
class NewEntryDialog;
class QAction;
class QMenu;
class QTreeView;
class QWidget;
class TreeEditActions;
class TreeModel;
class TreeNode;
class TreePanel;
struct FullTextHit;

// What the main window gives the tree for keeping a collection in order: the edit
// entries of the context menu with their keys, moving by drag and drop, the link mark,
// and the full-text search window (Ctrl+Shift+F).
class CollectionKeeping : public QObject
{
    Q_OBJECT
public:
    // window: the parent of the search window; the tree panel shows the session's tree.
    CollectionKeeping(QWidget *window, TreePanel &panel, CollectionSession &session);
    ~CollectionKeeping() override;

    // Asks for a new topic, task or link and makes it beside or below the selection.
    void newEntry();
    // Opens the full-text search window with text and starts searching when not empty.
    void openFullTextSearch(const QString &text);

    TreeEditActions *editActions() const { return m_actions; }
    FullTextPanel *fullTextPanel() const { return m_panel; }
    QAction *fullTextAction() const { return m_fullTextAction; }

signals:
    // A full-text hit: the selected source in the editor at a line (from 1), with the
    // given characters of it marked.
    void sourceLineWanted(int line, int start, int length);
    // An operation changed the collection (lists to read again).
    void collectionChanged();

private:
    void onChanged(TreeNode *select);
    void onHitActivated(const FullTextHit &hit);
    void selectShowing(TreeNode *node);

    QWidget *m_window;
    TreePanel &m_treePanel;
    CollectionSession &m_session;
    QTreeView *m_view;
    TreeModel *m_model;
    TreeEditActions *m_actions;
    FullTextPanel *m_panel = nullptr;
    QAction *m_fullTextAction;
    // Made once and shown again for every new entry.
    NewEntryDialog *m_newEntryDialog;
    LinkTargetChooser *m_linkChooser;
};
