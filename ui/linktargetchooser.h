#pragma once

#include "collection/linktargetcopy.h"

#include <QDialog>
#include <QPersistentModelIndex>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeView;
class TreeModel;

// Shows a copy of the collection tree, topics open and tasks closed, and hands back
// the task the user double-clicks or chooses with OK. The search field shows only the
// tasks whose label holds its text (umlauts folded as in the label search) and the
// topics on the way to them. Made once at start and shown again for every link;
// between showings it keeps what the user opened, closed and selected. When the main
// tree has changed since the copy was taken (a new entry, a reload), the copy is
// taken afresh before the next showing, so the choice always names a node of the
// main tree as it is now.
class LinkTargetChooser : public QDialog
{
    Q_OBJECT
public:
    explicit LinkTargetChooser(const CollectionTree &mainTree, QWidget *parent = nullptr);
    ~LinkTargetChooser() override;

    // Shows the chooser modally; the main tree's node that was double-clicked or chosen
    // with OK, or nullptr when the chooser was closed without a choice.
    TreeNode *chooseTarget();

    // The close box, Esc and "Abbrechen": no choice (result 2).
    void reject() override;

    LinkTargetCopy &copy() { return m_copy; }
    TreeModel *model() const { return m_model; }
    QTreeView *treeView = nullptr;
    QLineEdit *searchEdit = nullptr;
    QLabel *noHitsLabel = nullptr;
    QPushButton *okButton = nullptr;
    QPushButton *cancelButton = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void renewCopy();
    // The chooser's first-start place on a large screen, moved and shrunk to fit a smaller
    // work area.
    void fitToWorkArea();
    void showOpenState(const LinkTargetCopy::OpenNodes &open);
    void choose();
    // Shows only the tasks whose label holds text and the topics above them; empty text
    // shows the whole tree again as the user left it.
    void filter(const QString &text);
    void onCurrentChanged();

    LinkTargetCopy m_copy;
    TreeModel *m_model = nullptr;
    const TreeNode *m_chosen = nullptr;
    bool m_showingState = false;
    QList<QPersistentModelIndex> m_hidden; // rows the search hides
};
