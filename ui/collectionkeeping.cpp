#include "ui/collectionkeeping.h"

#include "collection/collectiontree.h"
#include "collection/fulltextsearch.h"
#include "ui/fulltextpanel.h"
#include "ui/icons.h"
#include "ui/treeeditactions.h"
#include "ui/treemodel.h"
#include "util/texts.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QTreeView>

CollectionKeeping::CollectionKeeping(Window window)
    : QObject(window.window)
    , m_w(std::move(window))
    , m_actions(new TreeEditActions(*m_w.tree, *m_w.dialogs, m_w.window))
    , m_fullTextAction(new QAction(Texts::FullTextTitle, this))
{
    m_w.model->setLinkIcon(LinkTaskIcon());

    m_actions->setCurrentNode([this] { return m_w.model->nodeOf(m_w.treeView->currentIndex()); });
    // The editor lets go of its file first: the operation may move it.
    m_actions->setBeforeChange([this] { return m_w.select(nullptr); });
    m_actions->addTo(m_w.contextMenu, m_w.treeView);
    connect(m_w.treeView->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { m_actions->updateFor(m_w.model->nodeOf(current)); });
    connect(m_w.contextMenu, &QMenu::aboutToShow, this,
            [this] { m_actions->updateFor(m_w.model->nodeOf(m_w.treeView->currentIndex())); });
    connect(m_actions, &TreeEditActions::changed, this, &CollectionKeeping::onChanged);

    m_w.model->setMoveHandler([this](TreeNode *node, TreeNode *target) { m_actions->moveNode(node, target); });
    m_w.treeView->setDragDropMode(QAbstractItemView::DragDrop);
    m_w.treeView->setDefaultDropAction(Qt::MoveAction);
    m_w.treeView->setDropIndicatorShown(true);

    m_fullTextAction->setObjectName(QStringLiteral("fullTextAction"));
    m_fullTextAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    m_fullTextAction->setShortcutContext(Qt::WindowShortcut);
    m_w.window->addAction(m_fullTextAction);
    connect(m_fullTextAction, &QAction::triggered, this, [this] { openFullTextSearch(QString()); });
}

CollectionKeeping::~CollectionKeeping()
{
    delete m_panel;
}

void CollectionKeeping::openFullTextSearch(const QString &text)
{
    if (!m_panel) {
        // A window of its own, not one kept above the main window: a hit opened in the
        // editor must be able to come to the front.
        m_panel = new FullTextPanel([this] { return FullTextSearch::SourcesOf(*m_w.tree); });
        m_panel->setAttribute(Qt::WA_QuitOnClose, false);
        connect(m_panel, &FullTextPanel::hitActivated, this, &CollectionKeeping::onHitActivated);
        // Over the main window, not at the screen's corner.
        const QRect area = m_w.window->geometry();
        m_panel->move(area.center() - QPoint(m_panel->width() / 2, m_panel->height() / 2));
    }
    m_panel->show();
    m_panel->raise();
    m_panel->activateWindow();
    if (!text.isEmpty()) {
        m_panel->setQuery(text);
        m_panel->startSearch();
    }
}

void CollectionKeeping::selectShowing(TreeNode *node)
{
    for (TreeNode *p = node ? node->parent() : nullptr; p; p = p->parent())
        m_w.treeView->expand(m_w.model->indexOf(p));
    if (m_w.select(node) && node)
        m_w.treeView->scrollTo(m_w.model->indexOf(node));
}

void CollectionKeeping::onChanged(TreeNode *select)
{
    if (m_w.changed)
        m_w.changed();
    selectShowing(select);
}

void CollectionKeeping::onHitActivated(const FullTextHit &hit)
{
    // The source below the task itself rather than below a link to it.
    TreeNode *source = nullptr;
    m_w.tree->forEach([&](TreeNode *n) {
        if (n->path() != hit.file || !n->parent() || !IsTaskNode(n->parent()))
            return;
        if (!source || (m_w.tree->isLink(source->parent()) && !m_w.tree->isLink(n->parent())))
            source = n;
    });
    if (!source)
        return;
    selectShowing(source);
    if (m_w.model->nodeOf(m_w.treeView->currentIndex()) != source)
        return;
    m_w.window->raise();
    m_w.window->activateWindow();
    m_w.showSourceLine(hit.line, hit.matchStart, hit.matchLength);
}
