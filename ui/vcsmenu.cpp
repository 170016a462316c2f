/*
 * Adds the versions menu to the main window and ties repository, sync, change marks and the two
 * extra windows to the open collection. onTreeLoaded creates m_repo and m_sync for a new root and
 * keeps them when the same one is read again. The entries lead through dialogs to repository
 * calls. A restore, and a sync that is done or stops at conflicts, go on to collectionChanged,
 * which reloads the tree and puts its look back. m_sync works on m_repo and the conflict window on
 * m_sync, so each has to outlive the one that uses it.
 */
#include "ui/vcsmenu.h"

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "collection/treenode.h"
#include "session/collectionsession.h"
#include "ui/mainmenu.h"
#include "ui/mainwindow.h"
#include "ui/sourcepane.h"
#include "ui/treemodel.h"
#include "ui/treepanel.h"
#include "ui/vcscommitdialog.h"
#include "ui/vcsconflictwindow.h"
#include "ui/vcshistorywindow.h"
#include "util/texts.h"
#include "vcs/changemarks.h"
#include "vcs/gitrunner.h"
#include "vcs/vcsrepository.h"
#include "vcs/vcssync.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTreeView>

namespace {

// Expanded folders and the selection by their paths, so that a tree read again after
// a sync looks as before wherever the nodes are still there.
struct TreeLook {
    QSet<QString> expanded;
    QString selected;
};

// Goes down only into expanded folders, with a list of open indexes in place of recursion. A
// folder left open inside a closed one is therefore not recorded.
TreeLook lookOf(MainWindow &window)
{
    TreeLook look;
    QTreeView *view = window.treePanel().treeView();
    TreeModel *model = window.model();
    if (!model)
        return look;
    // The invalid index stands for the root of the model; its children are the top rows.
    QList<QModelIndex> open = {QModelIndex()};
    while (!open.isEmpty()) {
        const QModelIndex parent = open.takeLast();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            if (view->isExpanded(i)) {
                look.expanded.insert(NodePath(model->nodeOf(i)));
                open.append(i);
            }
        }
    }
    look.selected = NodePath(window.selectedNode());
    return look;
}

// Walks like lookOf, but goes down only into folders it has just expanded. Paths that no longer
// exist are simply not met. A selected node inside a folder that was closed is not found either,
// and the selection is then left as the window has it.
void restoreLook(MainWindow &window, const TreeLook &look)
{
    QTreeView *view = window.treePanel().treeView();
    TreeModel *model = window.model();
    if (!model)
        return;
    TreeNode *selected = nullptr;
    QList<QModelIndex> open = {QModelIndex()};
    while (!open.isEmpty()) {
        const QModelIndex parent = open.takeLast();
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex i = model->index(r, 0, parent);
            const QString path = NodePath(model->nodeOf(i));
            if (!selected && !look.selected.isEmpty() && path == look.selected)
                selected = model->nodeOf(i);
            if (look.expanded.contains(path)) {
                view->expand(i);
                open.append(i);
            }
        }
    }
    if (selected)
        window.selectNode(selected);
}

} // namespace

// Null when git is not available, so the caller must cope with having no menu. Otherwise the
// window is the parent and deletes it.
VcsMenu *AddVersionMenu(MainWindow &window)
{
    if (!GitRunner::Available())
        return nullptr;
    return new VcsMenu(window);
}

VcsMenu::VcsMenu(MainWindow &window)
    : QObject(&window)
    , m_window(window)
    , m_marks(new ChangeMarksJob(this))
{
    setObjectName(QStringLiteral("versionMenu"));
    // Before "Hilfe", which stays the last menu.
    QMenuBar *bar = window.menu().bar();
    m_menu = new QMenu(Texts::VersionsMenu, bar);
    const QList<QAction *> menus = bar->actions();
    // Whatever is last at this moment is taken for the help menu, so the other menus must already
    // be in the bar. On an empty bar the null position appends.
    bar->insertMenu(menus.isEmpty() ? nullptr : menus.last(), m_menu);
    m_menu->setObjectName(QStringLiteral("versionsMenu"));
    // The menu belongs to the bar, not to this object; with this as receiver no entry can call a
    // job after the object is gone.
    const auto add = [this](const QString &text, const char *name, auto job) {
        QAction *a = m_menu->addAction(text, this, job);
        a->setObjectName(QLatin1String(name));
        return a;
    };
    m_setUpEntry = add(Texts::VersionsSetUp, "setUpVersionsEntry", [this] { setUp(); });
    m_connectEntry = add(Texts::VersionsConnect, "connectServerEntry", [this] { connectToServer(); });
    m_cloneEntry = add(Texts::VersionsClone, "cloneEntry", [this] { cloneFromServer(); });
    m_menu->addSeparator();
    m_saveEntry = add(Texts::VersionsSave, "saveVersionEntry", [this] { saveVersion(); });
    m_historyEntry = add(Texts::VersionsHistory, "historyEntry", [this] { showHistory(); });
    m_syncEntry = add(Texts::VersionsSync, "syncEntry", [this] { sync(); });
    // Visibility is worked out each time the menu opens, so the jobs need not update the entries
    // themselves.
    connect(m_menu, &QMenu::aboutToShow, this, &VcsMenu::updateEntries);

    QMenu *context = window.treePanel().contextMenu();
    m_contextHistory = context->addAction(Texts::VersionsHistory, this, [this] { showHistory(m_contextNode); });
    m_contextHistory->setObjectName(QStringLiteral("contextHistoryEntry"));
    connect(&window.treePanel(), &TreePanel::contextMenuAboutToShow, this, [this](const TreeNode *node) {
        // Kept for the click that may follow: the node the menu was opened on need not be the
        // selected one.
        m_contextNode = node;
        m_contextHistory->setVisible(node && m_repo && m_repo->isRepository());
    });

    connect(m_marks, &ChangeMarksJob::marksReady, this, [this] {
        // Asked for when the marks arrive, since there may be no model at that moment.
        if (TreeModel *model = m_window.model())
            model->changeMarksChanged();
    });
    connect(&window, &MainWindow::treeLoaded, this, &VcsMenu::onTreeLoaded);
    connect(&window.session(), &CollectionSession::rootChanged, this, &VcsMenu::onRootChanged);
    // A tree loaded before this object existed sends it no signal, so that load is made up for
    // here.
    if (window.isTreeLoaded())
        onTreeLoaded();
    // A saved source changes the marks.
    connect(&window.sourcePane(), &SourcePane::modifiedChanged, this, [this](bool modified) {
        if (!modified)
            refreshMarks();
    });
}

// Defined here, where VcsRepository and VcsSync are complete types, which deleting them through a
// unique_ptr requires.
VcsMenu::~VcsMenu() = default;

// Runs on each load. The root is compared by way of a temporary VcsRepository, so both sides have
// passed through the same constructor and a mere difference in spelling that it evens out does not
// count as a new collection.
void VcsMenu::onTreeLoaded()
{
    // The conflict window works on the sync: both stay across reloads of one collection.
    if (!m_repo || m_repo->root() != VcsRepository(root(), m_window.dialogs()).root()) {
        // The sync refers to the repository, so it goes before the repository is replaced.
        m_sync.reset();
        m_repo = std::make_unique<VcsRepository>(root(), m_window.dialogs());
        m_sync = std::make_unique<VcsSync>(*m_repo);
        // A function and not a value: whether the editor holds unsaved text matters at the time of
        // the sync, not now.
        m_sync->setUnsavedCheck([this] { return m_window.sourcePane().isModified(); });
    }
    // Outside the block above, so that a reload which keeps the repository still gives the model
    // its source.
    if (TreeModel *model = m_window.model()) {
        model->setChangeMarkSource([this](const TreeNode *node) {
            const QString rel = relDirOf(node);
            // An empty path means no node or the root itself, and neither gets a mark.
            return rel.isEmpty() ? QString() : m_marks->marks().tipFor(rel);
        });
    }
    refreshMarks();
}

void VcsMenu::onRootChanged()
{
    // Both show the collection that is gone; an open merge waits in it for the next sync.
    if (m_history)
        m_history->close();
    if (m_conflicts)
        m_conflicts->close();
}

VcsHistoryWindow *VcsMenu::historyWindow() const
{
    return m_history;
}

VcsConflictWindow *VcsMenu::conflictWindow() const
{
    return m_conflicts;
}

QString VcsMenu::root() const
{
    return m_window.tree().rootDir();
}

QString VcsMenu::relDirOf(const TreeNode *node) const
{
    if (!node)
        return QString();
    // Cutting by length relies on OwnDir starting with root() and on root() ending in a slash.
    // With root /k/ and folder /k/A/b/, mid(3) leaves A/b/ and the loop makes it A/b, the form
    // without trailing delimiter that the history window asks for.
    QString rel = OwnDir(m_window.tree(), node).mid(root().size());
    while (rel.endsWith(u'/'))
        rel.chop(1);
    return rel;
}

void VcsMenu::updateEntries()
{
    // Without a collection this is false: the set-up entry then shows, but disabled, and the
    // others are hidden.
    const bool repo = m_repo && m_repo->isRepository();
    m_setUpEntry->setVisible(!repo);
    m_setUpEntry->setEnabled(m_repo != nullptr);
    for (QAction *a : {m_connectEntry, m_saveEntry, m_historyEntry, m_syncEntry})
        a->setVisible(repo);
    m_historyEntry->setEnabled(m_window.selectedNode() != nullptr);
    m_syncEntry->setEnabled(repo && !m_repo->serverAddress().isEmpty());
}

void VcsMenu::refreshMarks()
{
    if (m_repo)
        m_marks->refresh(root());
}

void VcsMenu::collectionChanged()
{
    // The look is taken and the connection made before the reload, because treeLoaded may come
    // while reloadTree still runs. Single shot, or this old look would return at every later load.
    // onTreeLoaded was connected earlier and so runs first.
    const TreeLook look = lookOf(m_window);
    // Read again: new, moved and deleted tasks show at once; links follow renames.
    connect(&m_window, &MainWindow::treeLoaded, this, [this, look] { restoreLook(m_window, look); },
            Qt::SingleShotConnection);
    m_window.reloadTree();
}

// True means that an author is stored and the caller may go on; a cancelled dialog or a failed
// write gives false. Needs m_repo, which sync has made sure of by checking m_sync.
bool VcsMenu::askIdentityIfMissing(const QString &message, const QString &title)
{
    const Identity who = m_repo->identity();
    if (who.complete())
        return true;
    VcsCommitDialog ask({}, who, message, &m_window, title);
    return ask.exec() == QDialog::Accepted && m_repo->setIdentity(ask.identity());
}

void VcsMenu::setUp()
{
    if (!m_repo)
        return;
    // Unlike askIdentityIfMissing this does not store the answer but hands it to setUp, as there
    // is no repository yet whose settings could take it.
    Identity who = m_repo->identity();
    if (!who.complete()) {
        VcsCommitDialog ask({}, who, Texts::FirstVersionMessage, &m_window);
        if (ask.exec() != QDialog::Accepted)
            return;
        who = ask.identity();
    }
    if (m_repo->setUp(who)) {
        m_window.dialogs().message(Texts::SetUpDone);
        refreshMarks();
    }
}

void VcsMenu::connectToServer()
{
    bool ok = false;
    const QString address = QInputDialog::getText(&m_window, Texts::VersionsConnect, Texts::ServerAddress,
                                                  QLineEdit::Normal, m_repo->serverAddress(), &ok);
    // Cancelling and blank text both leave the stored address alone, so it can be replaced here
    // but not removed.
    if (!ok || address.trimmed().isEmpty())
        return;
    bool done = false;
    {
        // Gone before the message: the progress window would stay behind it.
        const auto progress = m_window.dialogs().progress(Texts::VersionsConnect);
        done = m_repo->connectToServer(address, progress.get());
    }
    if (done)
        m_window.dialogs().message(Texts::ConnectDone);
}

void VcsMenu::cloneFromServer()
{
    bool ok = false;
    const QString address = QInputDialog::getText(&m_window, Texts::VersionsClone, Texts::ServerAddress,
                                                  QLineEdit::Normal, QString(), &ok);
    if (ok && !address.trimmed().isEmpty())
        cloneAndOpen(address);
}

// False when the text in the editor is kept, no folder is chosen or the clone fails; no collection
// is opened then.
bool VcsMenu::cloneAndOpen(const QString &address)
{
    // Asked before the clone, once: text kept in the editor would leave the clone unopened.
    if (!m_window.canLeaveSelection())
        return false;
    const QString folder = m_window.dialogs().chooseFolder(Texts::CloneFolderTitle);
    if (folder.isEmpty())
        return false;
    bool done = false;
    {
        // Ends with its block, as in connectToServer, before the closing message appears.
        const auto progress = m_window.dialogs().progress(Texts::VersionsClone);
        done = VcsRepository::Clone(address, folder, m_window.dialogs(), progress.get());
    }
    if (!done)
        return false;
    m_window.openCollection(folder, true);
    m_window.dialogs().message(Texts::CloneDone(folder));
    return true;
}

void VcsMenu::saveVersion()
{
    if (!m_repo)
        return;
    const ChangeMarks marks = m_repo->changes();
    // An invalid result says nothing about changes, so only a valid and empty one ends here.
    if (marks.valid && marks.isEmpty()) {
        m_window.dialogs().message(Texts::NothingToSave);
        return;
    }
    VcsCommitDialog dialog(m_repo->changedEntries(marks), m_repo->identity(), QString(), &m_window);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Stored before the version is made, which needs an author; if that fails, nothing is saved.
    if (dialog.asksIdentity() && !m_repo->setIdentity(dialog.identity()))
        return;
    m_repo->saveVersion(dialog.message());
    refreshMarks();
}

// Without a node the selected one is used: the menu bar's entry passes none, the context menu
// passes its own.
void VcsMenu::showHistory(const TreeNode *node)
{
    if (!node)
        node = m_window.selectedNode();
    if (!node || !m_repo)
        return;
    // An open window is reused for the next node. Its root is fixed when it is created, so it must
    // not live on into another collection.
    if (!m_history) {
        m_history = new VcsHistoryWindow(root(), m_window.dialogs(), &m_window);
        m_history->setAttribute(Qt::WA_DeleteOnClose);
        m_history->setDesktopOpener(m_window.desktopOpener());
        connect(m_history, &VcsHistoryWindow::restored, this, &VcsMenu::collectionChanged);
    }
    m_history->showHistory(relDirOf(node), IsTaskNode(node), node->label);
    m_history->show();
    m_history->raise();
}

void VcsMenu::sync()
{
    // m_sync is created right after m_repo, so this check covers both. The author is asked for
    // only in a repository without an open merge; in the other cases run is called at once.
    if (!m_sync)
        return;
    // Local changes and the merge become versions: they need an author.
    if (m_repo->isRepository() && !m_sync->mergeInProgress()
        && !askIdentityIfMissing(Texts::LocalChangesMessage, Texts::VersionsSync))
        return;
    VcsSync::Outcome outcome;
    {
        const auto progress = m_window.dialogs().progress(Texts::SyncTitle);
        outcome = m_sync->run(progress.get());
    }
    // Other outcomes leave the tree as it is; only the marks are refreshed below.
    if (outcome == VcsSync::Outcome::Done) {
        collectionChanged();
        m_window.dialogs().message(Texts::SyncDone);
    } else if (outcome == VcsSync::Outcome::Conflicts) {
        collectionChanged();
        showConflicts();
    }
    refreshMarks();
}

void VcsMenu::showConflicts()
{
    // Replaced rather than reused, because a window reads its conflicts from the sync when it is
    // built.
    if (m_conflicts)
        m_conflicts->deleteLater();
    m_conflicts = new VcsConflictWindow(*m_sync, m_window.dialogs(), &m_window);
    m_conflicts->setAttribute(Qt::WA_DeleteOnClose);
    // Not modal: texts kept from both sides are edited in the main window meanwhile.
    connect(m_conflicts, &VcsConflictWindow::editRequested, this, [this](const QStringList &files) {
        // The signal is sent only with at least one file, so first() has something to return. The
        // paths are relative to root(), and just the first is opened.
        m_window.openSourceAt(root() + files.first(), 1);
    });
    connect(m_conflicts, &VcsConflictWindow::collectionChanged, this, [this] {
        refreshMarks();
        // A settled row refreshes only the marks; the reload waits until finish or cancel has
        // moved the outcome away from Conflicts. The call below is this menu's own method, not the
        // window's signal.
        if (m_conflicts && m_conflicts->outcome() != VcsSync::Outcome::Conflicts)
            collectionChanged();
    });
    // finish accepts the dialog only after Done, and cancel rejects it, so this message never
    // follows an abort.
    connect(m_conflicts, &QDialog::accepted, this, [this] { m_window.dialogs().message(Texts::SyncDone); });
    m_conflicts->show();
}
