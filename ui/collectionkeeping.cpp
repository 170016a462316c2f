#include "ui/collectionkeeping.h"

#include "collection/collectiontree.h"
#include "collection/fulltextsearch.h"
#include "session/collectionsession.h"
#include "ui/fulltextpanel.h"
#include "ui/icons.h"
#include "ui/linktargetchooser.h"
#include "ui/newentrydialog.h"
#include "ui/placement.h"
#include "ui/treeeditactions.h"
#include "ui/treemodel.h"
#include "ui/treepanel.h"
#include "util/texts.h"

#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScreen>
#include <QTreeView>

CollectionKeeping::CollectionKeeping(QWidget *window, TreePanel &panel, CollectionSession &session)
    : QObject(window)
    , m_window(window)
    , m_treePanel(panel)
    , m_session(session)
    , m_view(panel.treeView())
    , m_model(panel.model())
    , m_actions(new TreeEditActions(session, window))
    , m_fullTextAction(new QAction(Texts::FullTextTitle, this))
    , m_newEntryDialog(new NewEntryDialog(window))
    , m_linkChooser(new LinkTargetChooser(session.tree(), window))
{
    m_model->setLinkIcon(LinkTaskIcon());

    m_actions->setCurrentNode([this] { return m_model->nodeOf(m_view->currentIndex()); });
    // The editor lets go of its file first: the operation may move it.
    m_actions->setBeforeChange([this] { return m_treePanel.selectNode(nullptr); });
    m_actions->addTo(m_treePanel.contextMenu(), m_view);
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { m_actions->updateFor(m_model->nodeOf(current)); });
    connect(m_treePanel.contextMenu(), &QMenu::aboutToShow, this,
            [this] { m_actions->updateFor(m_model->nodeOf(m_view->currentIndex())); });
    connect(&m_session, &CollectionSession::entriesChanged, this, &CollectionKeeping::onChanged);
    // Hits name files of the collection searched: another one starts without them.
    connect(&m_session, &CollectionSession::rootChanged, this, [this] {
        delete m_panel;
        m_panel = nullptr;
    });

    // Shift+F10 opens the context menu at the current row, as the menu key does.
    auto *menuKey = new QAction(this);
    menuKey->setObjectName(QStringLiteral("contextMenuKey"));
    menuKey->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10));
    menuKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    m_view->addAction(menuKey);
    connect(menuKey, &QAction::triggered, this, [this] {
        const QRect row = m_view->visualRect(m_view->currentIndex());
        emit m_view->customContextMenuRequested(row.isValid() ? row.center() : QPoint(1, 1));
    });

    m_model->setMoveHandler([this](TreeNode *node, TreeNode *target) { m_actions->moveNode(node, target); });
    m_view->setDragDropMode(QAbstractItemView::DragDrop);
    m_view->setDefaultDropAction(Qt::MoveAction);
    m_view->setDropIndicatorShown(true);

    m_fullTextAction->setObjectName(QStringLiteral("fullTextAction"));
    m_fullTextAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    m_fullTextAction->setShortcutContext(Qt::WindowShortcut);
    m_window->addAction(m_fullTextAction);
    connect(m_fullTextAction, &QAction::triggered, this, [this] { openFullTextSearch(QString()); });
    connect(&m_treePanel, &TreePanel::fullTextRequested, this, &CollectionKeeping::openFullTextSearch);
}

CollectionKeeping::~CollectionKeeping()
{
    delete m_panel;
}

void CollectionKeeping::newEntry()
{
    TreeNode *selected = m_treePanel.selectedNode();
    // A task selected: the new entry goes beside it.
    const int kind = m_newEntryDialog->ask(!IsTaskNode(selected));
    m_session.noteCreated(m_treePanel.createEntry(selected, kind, m_newEntryDialog->text(), *m_linkChooser));
}

void CollectionKeeping::openFullTextSearch(const QString &text)
{
    if (!m_panel) {
        // A window of its own, not one kept above the main window: a hit opened in the
        // editor must be able to come to the front.
        m_panel = new FullTextPanel([this] { return FullTextSearch::SourcesOf(m_session.tree()); });
        m_panel->setAttribute(Qt::WA_QuitOnClose, false);
        m_panel->setRootDir(m_session.tree().rootDir());
        // The shortcut raises the panel from the panel itself too.
        m_panel->addAction(m_fullTextAction);
        connect(m_panel, &FullTextPanel::hitActivated, this, &CollectionKeeping::onHitActivated);
        // Over the main window, not at the screen's corner, and wholly inside the work
        // area (at 1024x768 or a scale of 2 the panel's wish does not fit).
        QRect place = CentredOver(m_window->frameGeometry(), m_panel->size());
        if (const QScreen *screen = m_window->screen())
            place = FittedInto(place, screen->availableGeometry() - FrameMargins(*m_window));
        m_panel->setGeometry(place);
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
        m_view->expand(m_model->indexOf(p));
    if (m_treePanel.selectNode(node) && node)
        m_view->scrollTo(m_model->indexOf(node));
}

void CollectionKeeping::onChanged(TreeNode *select)
{
    emit collectionChanged();
    selectShowing(select);
}

void CollectionKeeping::onHitActivated(const FullTextHit &hit)
{
    // The source below the task itself rather than below a link to it.
    TreeNode *source = m_session.tree().sourceAt(hit.file);
    if (!source)
        return;
    selectShowing(source);
    if (m_model->nodeOf(m_view->currentIndex()) != source)
        return;
    m_window->raise();
    m_window->activateWindow();
    emit sourceLineWanted(hit.line, hit.matchStart, hit.matchLength);
}
