/*
 * Runs the collection's tree view together with its search row, context menu and view-state
 * saving. The model maps between nodes and indexes; selections go through the view's current
 * index, so the guarded selection model can refuse them, and callers learn the outcome by reading
 * the selection back. Expansions made row by row are reported to the model by signal, while
 * opening or closing everything tells model and view separately. Search hits and the menu's node
 * are kept as persistent indexes, which follow their rows but turn invalid on a model reset. Bulk
 * expansions run with the column's automatic width switched off.
 */
#include "ui/treepanel.h"

#include "collection/collectiontree.h"
#include "collection/entrycreator.h"
#include "collection/layout.h"
#include "typeset/desktopopener.h"
#include "ui/guardedselectionmodel.h"
#include "ui/icons.h"
#include "ui/linktargetchooser.h"
#include "ui/selectionstate.h"
#include "ui/treemodel.h"
#include "collection/treesearch.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

TreePanel::TreePanel(CollectionTree &tree, TreeModel *model, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_tree(tree)
    , m_model(model)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("treePanel"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    auto *searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(4, 4, 0, 0);
    m_openCloseAll = new QPushButton(Texts::TreeOpen, this);
    m_openCloseAll->setObjectName(QStringLiteral("openCloseAllButton"));
    m_searchEdit = new QLineEdit(this);
    m_searchEdit->setObjectName(QStringLiteral("searchEdit"));
    m_searchEdit->setAccessibleName(QStringLiteral("Suchen"));
    m_searchButton = new QToolButton(this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setIcon(SearchIcon());
    m_searchButton->setAccessibleName(QStringLiteral("Suchen"));
    m_fullTextButton = new QToolButton(this);
    m_fullTextButton->setObjectName(QStringLiteral("fullTextButton"));
    m_fullTextButton->setText(QStringLiteral("T"));
    m_fullTextButton->setAccessibleName(Texts::FullTextInSources);
    m_fullTextButton->setToolTip(Texts::FullTextInSources + QStringLiteral(" (Strg+Umschalt+F)"));
    searchRow->addWidget(m_openCloseAll);
    searchRow->addWidget(m_searchEdit, 1);
    searchRow->addWidget(m_searchButton);
    searchRow->addWidget(m_fullTextButton);
    m_hitsLabel = new QLabel(this);
    m_hitsLabel->setObjectName(QStringLiteral("searchHitsLabel"));
    m_hitsLabel->hide();
    searchRow->addWidget(m_hitsLabel);
    column->addLayout(searchRow);

    m_view = new QTreeView(this);
    m_view->setObjectName(QStringLiteral("treeView"));
    m_view->setHeaderHidden(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    // Lets the view measure one row and use that height for the rest, which holds only while every
    // row is equally high.
    m_view->setUniformRowHeights(true);
    // Long labels get a horizontal scroll bar instead of being cut short.
    m_view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_view->header()->setStretchLastSection(false);
    // Has to come before the selection model is replaced: setModel installs a selection model of
    // its own and would displace one set earlier.
    m_view->setModel(m_model);
    // The view made a plain selection model in setModel; ours asks before changes.
    QItemSelectionModel *plain = m_view->selectionModel();
    m_selection = new GuardedSelectionModel(m_model, this);
    m_view->setSelectionModel(m_selection);
    // The view does not delete a selection model it is made to give up, so it is freed here, after
    // the new one is in place.
    delete plain;
    column->addWidget(m_view, 1);

    // A child of the viewport and in no layout, so it lies over the rows; that is why position and
    // size are set by hand.
    m_loadingLabel = new QLabel(Texts::TreeLoading, m_view->viewport());
    m_loadingLabel->setObjectName(QStringLiteral("treeLoadingLabel"));
    m_loadingLabel->move(6, 4);
    m_loadingLabel->adjustSize();
    m_loadingLabel->hide();
    // F3 also finds in the editor: here only while the tree or its field has the focus.
    auto *nextHit = new QAction(Texts::NextHit, this);
    nextHit->setObjectName(QStringLiteral("nextHitAction"));
    nextHit->setShortcut(QKeySequence(Qt::Key_F3));
    nextHit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(nextHit, &QAction::triggered, this, [this] { stepToHit(1); });
    auto *previousHit = new QAction(Texts::PreviousHit, this);
    previousHit->setObjectName(QStringLiteral("previousHitAction"));
    previousHit->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));
    previousHit->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(previousHit, &QAction::triggered, this, [this] { stepToHit(-1); });
    // A shortcut's context is judged from the widget that holds the action, so both must be added
    // to the panel to work in the tree and in the search field alike.
    addActions({nextHit, previousHit});

    m_menu = new QMenu(m_view);
    m_menu->setObjectName(QStringLiteral("treeContextMenu"));
    // The text is only a start value: openContextMenu replaces it with the path at each opening.
    m_openFolder = m_menu->addAction(Texts::PopupInitial);
    m_openFolder->setObjectName(QStringLiteral("openFolderAction"));

    // Keeps the model's set of open nodes in step with single rows, whether opened by the user or
    // by expand() in this class.
    connect(m_view, &QTreeView::expanded, this,
            [this](const QModelIndex &index) { m_model->setOpen(index, true); });
    connect(m_view, &QTreeView::collapsed, this,
            [this](const QModelIndex &index) { m_model->setOpen(index, false); });
    connect(m_selection, &QItemSelectionModel::currentChanged, this, &TreePanel::onCurrentChanged);
    connect(m_view, &QWidget::customContextMenuRequested, this, &TreePanel::openContextMenu);
    // Mouse presses over the rows arrive at the viewport, not at the view itself, so the filter
    // has to sit there.
    m_view->viewport()->installEventFilter(this);
    connect(m_openFolder, &QAction::triggered, this, &TreePanel::onOpenFolderTriggered);
    connect(m_openCloseAll, &QPushButton::clicked, this, &TreePanel::openCloseAll);
    connect(m_searchButton, &QToolButton::clicked, this, [this] { stepToHit(1); });
    connect(m_searchEdit, &QLineEdit::returnPressed, this, [this] { stepToHit(1); });
    connect(m_fullTextButton, &QToolButton::clicked, this, [this] { emit fullTextRequested(m_searchEdit->text()); });
}

void TreePanel::setSelectionGuard(std::function<bool()> guard)
{
    // The selection model passes the index it is asked about; callers' guards take no argument, so
    // the wrapper drops it.
    m_selection->setGuard([guard = std::move(guard)](const QModelIndex &) { return guard(); });
}

TreeNode *TreePanel::selectedNode() const
{
    return m_model->nodeOf(m_view->currentIndex());
}

bool TreePanel::selectNode(TreeNode *node)
{
    m_view->setCurrentIndex(m_model->indexOf(node));
    // The guard may have kept the old row, so the result is read back from the view instead of
    // being assumed.
    return selectedNode() == node;
}

bool TreePanel::selectTaskByDir(const QString &dir)
{
    return selectAndShow(m_tree.taskAt(dir));
}

bool TreePanel::selectSourceByPath(const QString &path)
{
    return selectAndShow(m_tree.sourceAt(path));
}

bool TreePanel::selectAndShow(TreeNode *node)
{
    if (!node)
        return false;
    const bool selected = selectNode(node);
    scrollToNode(node);
    return selected;
}

// Works in a fixed order: open the surroundings, select the new node, sort, and scroll last, since
// sorting can move the row that scrolling has to find.
TreeNode *TreePanel::createEntry(TreeNode *selected, int kind, const QString &text, LinkTargetChooser &chooser)
{
    EntryCreator creator(m_tree, m_dialogs);
    EntryCreator::Outcome outcome;
    switch (kind) {
    case EntryCreator::TopicBeside:
        outcome = creator.topicBeside(selected, text);
        break;
    case EntryCreator::TopicInside:
        outcome = creator.topicInside(selected, text);
        break;
    case EntryCreator::Task:
        outcome = creator.task(selected, text);
        break;
    case EntryCreator::Link:
        // The chooser is asked in this case only; the other kinds never call on it.
        outcome = creator.link(selected, text, chooser.chooseTarget());
        break;
    default:
        return nullptr; // "gar nichts"
    }
    if (outcome.openSelected)
        expandWithAllBelow(selected);
    if (outcome.created) {
        selectNode(outcome.created);
        if (outcome.openCreated)
            expandWithAllBelow(outcome.created);
    }
    if (outcome.sort)
        m_tree.sortAll();
    if (outcome.created)
        scrollToNode(outcome.created);
    return outcome.created;
}

void TreePanel::scrollToNode(const TreeNode *node)
{
    m_view->scrollTo(m_model->indexOf(node));
}

void TreePanel::onCurrentChanged(const QModelIndex &current)
{
    // A click first moves the current row and selects afterwards; the highlight
    // follows the current row at once so the two never disagree.
    if (current.isValid() && !m_selection->isSelected(current))
        m_selection->select(current, QItemSelectionModel::ClearAndSelect);
    emit nodeChanged(m_model->nodeOf(current));
}

// change runs to its end before the mode is set back, so callers may capture locals by reference.
// Calls must not be nested: the inner one would turn automatic fitting on again while the outer is
// still expanding.
void TreePanel::withColumnWidthOnHold(const std::function<void()> &change)
{
    // Fitting the column to its labels after every single expansion makes opening
    // thousands of nodes take seconds; fit once afterwards.
    QHeaderView *header = m_view->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    change();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void TreePanel::expandWithAllBelow(const TreeNode *node)
{
    if (!node)
        return;
    withColumnWidthOnHold([&] {
        // A std::function rather than auto, because the lambda has to call itself. Each node is
        // expanded before its children, and leaves end the descent.
        std::function<void(const TreeNode *)> open = [&](const TreeNode *n) {
            if (!n->hasChildren())
                return;
            m_view->expand(m_model->indexOf(n));
            for (const auto &child : n->children())
                open(child.get());
        };
        open(node);
    });
}

void TreePanel::collapseWholeTree()
{
    withColumnWidthOnHold([this] {
        // The model is told directly because the view's collapseAll does not report the rows one
        // by one through collapsed.
        m_model->setAllOpen(false);
        m_view->collapseAll();
    });
    m_fullCollapsed = true;
    m_openCloseAll->setText(Texts::TreeOpen);
}

void TreePanel::openCloseAll()
{
    // The flag follows the button and the bulk changes, not each row: after a full collapse, a few
    // nodes opened by hand leave it true, and the next click opens everything.
    if (!m_fullCollapsed) {
        collapseWholeTree();
        return;
    }
    withColumnWidthOnHold([this] {
        m_model->setAllOpen(true);
        m_view->expandAll();
    });
    m_fullCollapsed = false;
    m_openCloseAll->setText(Texts::TreeClose);
}

void TreePanel::search(const QString &text)
{
    m_model->setMarked({});
    m_hitsLabel->hide();
    // Remembered before the early returns, so that stepToHit can tell a changed text from one
    // already searched, even if that found nothing.
    m_hitText = text;
    m_hits.clear();
    m_hit = -1;
    if (m_tree.isEmpty() || text.isEmpty())
        return;
    const QList<TreeNode *> matches = SearchMatches(m_tree, text);
    m_model->setMarked(QSet<const TreeNode *>(matches.cbegin(), matches.cend()));
    if (matches.isEmpty()) {
        m_hitsLabel->setText(Texts::NoHits);
        m_hitsLabel->show();
        return;
    }
    withColumnWidthOnHold([&] {
        for (const TreeNode *node : matches) {
            // Open the path down to the match; the match itself stays closed.
            for (const TreeNode *p = node->parent(); p; p = p->parent())
                m_view->expand(m_model->indexOf(p));
        }
    });
    // Persistent indexes keep pointing at the same nodes when rows are inserted or sorted; a model
    // reset invalidates them, which stepToHit checks.
    for (const TreeNode *node : matches)
        m_hits.append(QPersistentModelIndex(m_model->indexOf(node)));
    showHit(0);
}

void TreePanel::stepToHit(int step)
{
    // A reload lets go of the hits (their indexes are invalid then): search again.
    const bool stale = m_hits.isEmpty() || !m_hits.constFirst().isValid();
    if (m_searchEdit->text() != m_hitText || stale) {
        search(m_searchEdit->text());
        return;
    }
    const int count = int(m_hits.size());
    // Adding count before the second remainder keeps the result from going negative. With 12 hits,
    // stepping back from 0 gives -1, then 11; stepping on from 11 gives 12, then 0.
    showHit(((m_hit + step) % count + count) % count);
}

void TreePanel::showHit(int hit)
{
    // hit must lie within m_hits. It is stored before the selection is tried, so if the guard
    // keeps the old row, the next step still goes on from this hit.
    m_hit = hit;
    const QModelIndex index = m_hits.at(hit);
    // The selection moves as a click would move it: leaving an edited source asks.
    m_view->setCurrentIndex(index);
    m_view->scrollTo(index);
    // Hits count from 0 but are shown from 1: hit 0 of 12 appears as 1 of 12.
    m_hitsLabel->setText(Texts::SearchHitOf(hit + 1, int(m_hits.size())));
    m_hitsLabel->show();
}

bool TreePanel::openContextMenu(const QPoint &pos)
{
    const QModelIndex index = m_view->indexAt(pos);
    const TreeNode *node = m_model->nodeOf(index);
    if (!node) {
        // Beside the rows: the menu of the whole collection, whose root is no row. The
        // selection stays.
        if (m_loading || m_tree.isEmpty())
            return false;
        // Both indexes are emptied so that popupNode() does not return the node of an earlier
        // menu.
        m_rightPressed = QPersistentModelIndex();
        m_popupIndex = QPersistentModelIndex();
        m_popupPath = IncludeBackslash(m_tree.rootDir());
        // replace() changes the string in place, so it works on a copy: a menu would take a single
        // & as a mnemonic mark, while m_popupPath must stay the real path for opening the folder.
        QString caption = m_popupPath;
        m_openFolder->setText(caption.replace(u'&', QStringLiteral("&&")));
        emit contextMenuAboutToShow(nullptr);
        m_menu->popup(m_view->viewport()->mapToGlobal(pos));
        return true;
    }
    // Runs the discard check; the entry names the node under the mouse either way. A
    // right mouse press has already tried to select this row (and asked, when there
    // were unsaved edits): one answer per click is enough.
    const bool pressedHere = m_rightPressed.isValid() && m_rightPressed == index;
    // Used up by this opening: a later one from the keyboard, with no press before it, selects the
    // row and runs the guard itself.
    m_rightPressed = QPersistentModelIndex();
    if (!pressedHere)
        m_view->setCurrentIndex(index);
    m_popupIndex = index;
    m_popupPath = NodePath(node);
    QString caption = m_popupPath;
    m_openFolder->setText(caption.replace(u'&', QStringLiteral("&&")));
    // Sent before popup() so that entries are set up when the menu appears. popup() returns at
    // once, so the entries later rely on m_popupIndex and m_popupPath, not on locals here.
    emit contextMenuAboutToShow(node);
    m_menu->popup(m_view->viewport()->mapToGlobal(pos));
    return true;
}

const TreeNode *TreePanel::popupNode() const
{
    return m_model->nodeOf(m_popupIndex);
}

bool TreePanel::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == m_view->viewport() && e->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(e);
        // Any other button clears the note, so an old right press cannot suppress the selection in
        // openContextMenu. The event is only observed here and still reaches the view, which does
        // the selecting.
        m_rightPressed = press->button() == Qt::RightButton
            ? QPersistentModelIndex(m_view->indexAt(press->position().toPoint()))
            : QPersistentModelIndex();
    }
    return QWidget::eventFilter(watched, e);
}

void TreePanel::onOpenFolderTriggered()
{
    // Empty until the menu has been opened once.
    if (m_popupPath.isEmpty())
        return;
    OpenWithDesktop(m_desktopOpener, ExcludeBackslash(m_popupPath), Show, m_dialogs);
}

void TreePanel::setLoading(bool loading)
{
    // Also read by openContextMenu, which offers no menu for the whole collection during a load.
    m_loading = loading;
    m_loadingLabel->setVisible(loading);
    for (QWidget *w : {static_cast<QWidget *>(m_openCloseAll), static_cast<QWidget *>(m_searchEdit),
                       static_cast<QWidget *>(m_searchButton)})
        w->setEnabled(!loading);
}

void TreePanel::resetView()
{
    m_model->setMarked({});
    // With no hits left, the next step searches again even though the text in the field is the
    // same.
    m_hits.clear();
    m_hitsLabel->hide();
    m_model->setAllOpen(false);
    m_view->collapseAll();
    m_view->scrollToTop();
    m_fullCollapsed = true;
    m_openCloseAll->setText(Texts::TreeOpen);
}

TreePanel::ViewState TreePanel::viewState() const
{
    ViewState state;
    m_tree.forEach([&](TreeNode *node) {
        // Open nodes beneath a closed one are recorded too, as isExpanded looks at the node alone;
        // they show open again once their parent is opened.
        if (node->hasChildren() && m_view->isExpanded(m_model->indexOf(node)))
            state.expanded.append(ownPath(node));
    });
    const TreeNode *selected = selectedNode();
    state.selected = selected ? ownPath(selected) : QString();
    state.scroll = m_view->verticalScrollBar()->value();
    return state;
}

QString TreePanel::ownPath(const TreeNode *node) const
{
    // A link task and the sources below it carry their target's paths.
    const TreeNode *parent = node->parent();
    // Built from the link's own folder and the source's label, so a source below a link and the
    // same source below its target get different keys in the saved state.
    if (node->kind() == NodeKind::Source && parent && m_tree.isLink(parent))
        return IncludeBackslash(OwnDir(m_tree, parent)) + node->label;
    return OwnDir(m_tree, node);
}

// Only opens nodes and closes none, so the result matches the saved state when the tree starts out
// closed.
void TreePanel::restoreViewState(const ViewState &state)
{
    // Paths that are gone are passed over: a task that is gone leaves nothing selected
    // (its topic would be a guess).
    const QSet<QString> open(state.expanded.cbegin(), state.expanded.cend());
    TreeNode *selected = nullptr;
    int opened = 0;
    withColumnWidthOnHold([&] {
        m_tree.forEach([&](TreeNode *node) {
            // Working out a path is needed for a node that could be open or could be the selected
            // one. A leaf is skipped once the selection is found, or when none was saved.
            if (!node->hasChildren() && (selected || state.selected.isEmpty()))
                return;
            const QString own = ownPath(node);
            if (node->hasChildren() && open.contains(own)) {
                m_view->expand(m_model->indexOf(node));
                ++opened;
            }
            if (!selected && own == state.selected)
                selected = node;
        });
    });
    // One restored open node is enough for the button to offer closing.
    m_fullCollapsed = opened == 0;
    m_openCloseAll->setText(m_fullCollapsed ? Texts::TreeOpen : Texts::TreeClose);
    if (selected)
        selectNode(selected);
    // Set after selecting, because changing the current row can scroll the view by itself and
    // would override the saved position.
    if (state.scroll >= 0)
        m_view->verticalScrollBar()->setValue(state.scroll);
    else if (selected)
        scrollToNode(selected);
}
