#pragma once

#include <QPersistentModelIndex>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <utility>

class CollectionTree;
class Dialogs;
class GuardedSelectionModel;
class LinkTargetChooser;
class QAction;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QToolButton;
class QTreeView;
class TreeModel;
class TreeNode;

// The left column: the search row over the collection tree, and the tree's context
// menu. Other parts add their entries to contextMenu() and set them up in
// contextMenuAboutToShow().
class TreePanel : public QWidget
{
    Q_OBJECT
public:
    TreePanel(CollectionTree &tree, TreeModel *model, Dialogs &dialogs, QWidget *parent = nullptr);

    QTreeView *treeView() const { return m_view; }
    TreeModel *model() const { return m_model; }
    QPushButton *openCloseAllButton() const { return m_openCloseAll; }
    QLineEdit *searchEdit() const { return m_searchEdit; }
    QMenu *contextMenu() const { return m_menu; }
    // Asked before the current row changes (a click, a key, code); false keeps it.
    void setSelectionGuard(std::function<bool()> guard);

    TreeNode *selectedNode() const;
    // Selects a node as a click would: the guard runs first. True when the node is
    // selected afterwards.
    bool selectNode(TreeNode *node);
    // Selects the task node showing this directory, or the source node of the file at
    // path, as the tree's index finds it (CollectionTree::taskAt, sourceAt), and scrolls
    // to it.
    bool selectTaskByDir(const QString &dir);
    bool selectSourceByPath(const QString &path);
    // Selects node (nullptr: false) and scrolls to it.
    bool selectAndShow(TreeNode *node);
    void scrollToNode(const TreeNode *node);
    // Makes a new entry of kind (EntryCreator's results; anything else: none) with text
    // beside or below selected, then selects, opens and shows it as the creation says.
    // The entry made, or nullptr.
    TreeNode *createEntry(TreeNode *selected, int kind, const QString &text, LinkTargetChooser &chooser);
    void expandWithAllBelow(const TreeNode *node);

    // "Baum öffnen" / "Baum schließen"
    void openCloseAll();
    bool isFullyCollapsed() const { return m_fullCollapsed; }
    // Marks every node whose label holds text (umlauts and their spellings folded),
    // opens the way down to each (what was open stays open) and selects the first;
    // beside the field "1 von 12", or "Keine Treffer".
    void search(const QString &text);
    // The next (step 1) or previous (-1) hit of the text in the field, after the last
    // one the first again; a text not searched yet is searched first (Enter, F3).
    void stepToHit(int step);
    QLabel *hitsLabel() const { return m_hitsLabel; }

    // Selects the node under pos (viewport coordinates) and opens the menu for it.
    // Beside the rows it opens the menu for the whole collection (node nullptr, the
    // root's path), unless the tree is empty or loading; false then.
    bool openContextMenu(const QPoint &pos);
    // NodePath of the node the context menu was last opened for; the root's path
    // (trailing delimiter) when it was opened beside the rows.
    QString popupPath() const { return m_popupPath; }
    // nullptr for the menu of the whole collection.
    const TreeNode *popupNode() const;

    void setDesktopOpener(const QString &program) { m_desktopOpener = program; }
    QString desktopOpener() const { return m_desktopOpener; }

    // While the tree loads: a placeholder, and no search or opening.
    void setLoading(bool loading);
    // After a (re)load: everything closed, at the top.
    void resetView();

    // What the tree shows, so that a tree loaded anew can show it again: the open nodes
    // and the selected one by their own paths (a link task's folder, not its target's),
    // and the scroll position (-1: just so that the selected node is in view).
    struct ViewState {
        QStringList expanded;
        QString selected;
        int scroll = 0;
    };
    ViewState viewState() const;
    void restoreViewState(const ViewState &state);
    // Around a tree loaded after an outside change: the view is kept meanwhile.
    void holdViewState() { m_heldView = viewState(); }
    void restoreHeldViewState() { restoreViewState(std::exchange(m_heldView, {})); }

signals:
    // The current row changed to node (nullptr: none).
    void nodeChanged(TreeNode *node);
    // The menu is about to open for node (nullptr: the whole collection): entries of
    // other parts set their state.
    void contextMenuAboutToShow(const TreeNode *node);
    // The button beside the search field: search the sources for text instead.
    void fullTextRequested(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    QString ownPath(const TreeNode *node) const;
    void collapseWholeTree();
    void showHit(int hit);
    void withColumnWidthOnHold(const std::function<void()> &change);
    void onCurrentChanged(const QModelIndex &current);
    void onOpenFolderTriggered();

    CollectionTree &m_tree;
    TreeModel *m_model;
    Dialogs &m_dialogs;
    GuardedSelectionModel *m_selection = nullptr;
    QPushButton *m_openCloseAll = nullptr;
    QLineEdit *m_searchEdit = nullptr;
    QToolButton *m_searchButton = nullptr;
    QToolButton *m_fullTextButton = nullptr;
    QLabel *m_hitsLabel = nullptr;
    QString m_hitText; // what m_hits were found for
    QList<QPersistentModelIndex> m_hits;
    int m_hit = -1;
    QTreeView *m_view = nullptr;
    QLabel *m_loadingLabel = nullptr;
    QMenu *m_menu = nullptr;
    QAction *m_openFolder = nullptr;
    bool m_fullCollapsed = true;
    bool m_loading = false;
    ViewState m_heldView;
    QString m_popupPath;
    QPersistentModelIndex m_popupIndex; // the node the menu was opened for; none beside the rows
    QString m_desktopOpener = QStringLiteral("xdg-open");
    QPersistentModelIndex m_rightPressed; // row under the last right mouse press
};
