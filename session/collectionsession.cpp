#include "session/collectionsession.h"

#include "collection/collectioneditor.h"
#include "collection/folderwatcher.h"
#include "collection/helppage.h"
#include "collection/treeloader.h"
#include "collection/treeloadjob.h"
#include "publish/latexencoding.h"
#include "publish/worksheetpathfollower.h"
#include "settings/pcsettings.h"
#include "typeset/pdfregeneration.h"
#include "util/dialogs.h"
#include "util/platform.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <memory>
#include <utility>

CollectionSession::CollectionSession(Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
{
    qRegisterMetaType<SourceRef>();
}

CollectionSession::~CollectionSession()
{
    m_loadJob.reset();
    m_diskJob.reset();
}

void CollectionSession::start(StartSequence::Environment env, StartSequence::ToolSearch *toolSearch,
                              StartSequence::ScriptWriter *scriptWriter, bool loadInBackground)
{
    m_programDir = env.programDir;
    m_pcName = env.pcName;
    StartSequence start(std::move(env), m_dialogs);
    start.setToolSearch(toolSearch);
    start.setScriptWriter(scriptWriter);
    m_values = start.run();
    m_backgroundLoad = loadInBackground;
    useRoot(m_values.RootDir);
    // The window is built before the first load; openRoot() reads it with its reload.
    m_latexEncoding = CollectionLatexEncoding(m_values.RootDir);
}

void CollectionSession::useRoot(const QString &root)
{
    m_values.RootDir = root;
    m_tree.setRootDir(root);
    m_editor.reset(); // it holds the follower
    m_follower = std::make_unique<WorksheetPathFollower>(m_tree.rootDir(), m_dialogs);
    m_editor = std::make_unique<CollectionEditor>(m_tree, m_dialogs, m_follower.get());
}

void CollectionSession::openRoot(const QString &root)
{
    m_loadJob.reset();
    m_diskJob.reset();
    m_diskChangePending = false;
    useRoot(IncludeBackslash(root));
    m_records = TypesetRecords();
    // Steps name folders of the other collection.
    m_undo.clear();
    emit undoChanged();
    watchFile(QString());
    m_watchedRevision = ~quint64(0);
    RememberPcRoot(m_programDir + SettingsFileName, m_pcName, m_values.RootDir, m_dialogs);
    emit rootChanged();
    reload();
}

QString CollectionSession::helpPage() const
{
    return HelpPagePath(m_values.RootDir, m_programDir);
}

void CollectionSession::reloadUsage()
{
    m_usage.load(m_values.RootDir);
}

void CollectionSession::reload()
{
    m_loadJob.reset(); // a load still running is given up
    m_diskJob.reset(); // this load sees the outside changes too
    m_diskChangePending = false;
    m_latexEncoding = CollectionLatexEncoding(m_values.RootDir);
    if (!m_backgroundLoad) {
        CollectionTree loaded;
        loaded.setRootDir(m_tree.rootDir());
        const LoadReport report = LoadCollection(loaded);
        takeLoadedTree(loaded, report);
        return;
    }
    m_treeLoaded = false;
    m_tree.clear(); // no node of the old tree stays reachable meanwhile
    emit loadStarted();
    m_loadJob = std::make_unique<TreeLoadJob>(m_tree.rootDir());
    connect(m_loadJob.get(), &TreeLoadJob::finished, this, &CollectionSession::onLoadFinished);
    if (m_painted)
        m_loadJob->start();
    else
        m_startLoadAfterPaint = true;
}

void CollectionSession::windowPainted()
{
    if (m_painted)
        return;
    m_painted = true;
    // Queued, so the worker does not compete with putting the window on the screen.
    if (std::exchange(m_startLoadAfterPaint, false))
        QMetaObject::invokeMethod(this, &CollectionSession::startLoadJob, Qt::QueuedConnection);
}

void CollectionSession::startLoadJob()
{
    if (m_loadJob)
        m_loadJob->start();
}

void CollectionSession::onLoadFinished()
{
    // The job is the sender and still on the call stack: let go of it afterwards.
    TreeLoadJob *job = m_loadJob.release();
    job->deleteLater();
    const std::unique_ptr<CollectionTree> loaded = job->takeTree();
    takeLoadedTree(*loaded, job->report());
}

void CollectionSession::takeLoadedTree(CollectionTree &loaded, const LoadReport &report)
{
    // One reset for the whole tree: the views are redrawn once.
    emit treeAboutToBeTaken();
    m_tree.takeNodes(loaded);
    m_usage.load(m_values.RootDir);
    m_treeLoaded = true;
    emit treeTaken();
    watchTree();
    // Told at the first load; an outside change does not repeat it.
    if (!m_takingDiskChange && !report.skippedNames.isEmpty())
        m_dialogs.warning(Texts::SkippedNonUtf8Names(report.skippedNames));
    emit treeLoaded();
    const QList<std::function<void()>> actions = std::exchange(m_afterLoad, {});
    for (const auto &action : actions)
        action();
}

void CollectionSession::whenTreeLoaded(std::function<void()> action)
{
    if (m_treeLoaded)
        action();
    else
        m_afterLoad.append(std::move(action));
}

bool CollectionSession::rebuildPdfs(const TreeNode *task)
{
    if (!IsTaskNode(task) || m_rebuilding)
        return false;
    m_errorsStopped = false;
    // For a link task the node's path is its target's directory.
    const QString dir = NodePath(task);
    PdfRegeneration regeneration(m_values, m_dialogs);
    emit pdfsAboutToChange(task);
    PdfRegeneration::Result result;
    {
        // The chains run in a nested event loop: a tree loaded after an outside change
        // waits, so that task still names a node afterwards.
        const QScopedValueRollback rebuilding(m_rebuilding, true);
        result = regeneration.run(dir);
    }
    m_records.keep(dir, regeneration.record());
    emit rebuildRan(task);
    if (result.solutionStarted)
        emit pdfsRebuilt(task);
    for (const PdfRegeneration::Message &m : std::as_const(result.messages)) {
        if (m.source.isEmpty()) {
            m_dialogs.message(m.text);
            continue;
        }
        emit latexError(task, SourceRef{m.source, m.line, m.text});
        if (m_errorsStopped)
            break; // the teacher is at this error; the next one shows after the fix
    }
    loadAfterDiskChange();
    return result.solutionStarted;
}

QString CollectionSession::protocolOf(const TreeNode *task) const
{
    return task ? m_records.of(NodePath(task)).text() : QString();
}

void CollectionSession::followDisk(std::function<bool()> mayTake)
{
    m_mayTakeDiskChange = std::move(mayTake);
    if (m_watcher)
        return;
    m_watcher = new FolderWatcher(this);
    m_watcher->watchFile(m_watchedFile);
    connect(m_watcher, &FolderWatcher::foldersChanged, this, &CollectionSession::onFoldersChanged);
    connect(m_watcher, &FolderWatcher::fileChanged, this, [this](const QString &path) {
        if (path == m_watchedFile)
            emit fileChangedOnDisk(path);
    });
    if (m_treeLoaded)
        watchTree();
}

void CollectionSession::watchFile(const QString &path)
{
    if (path == m_watchedFile)
        return;
    m_watchedFile = path;
    if (m_watcher)
        m_watcher->watchFile(path);
}

void CollectionSession::watchTree()
{
    if (!m_watcher || m_tree.revision() == m_watchedRevision)
        return;
    m_watchedRevision = m_tree.revision();
    m_watcher->watch(m_tree);
}

void CollectionSession::onFoldersChanged()
{
    m_diskChangePending = true;
    loadAfterDiskChange();
}

void CollectionSession::loadAfterDiskChange()
{
    // A load of the user's own sees the change as well; one after an outside change
    // that is still running takes the next change on when it ends.
    if (!m_diskChangePending || m_diskJob || m_loadJob || !m_treeLoaded || m_rebuilding)
        return;
    if (m_mayTakeDiskChange && !m_mayTakeDiskChange()) {
        QTimer::singleShot(500, this, &CollectionSession::loadAfterDiskChange);
        return;
    }
    m_diskChangePending = false;
    m_diskJob = std::make_unique<TreeLoadJob>(m_tree.rootDir());
    connect(m_diskJob.get(), &TreeLoadJob::finished, this, &CollectionSession::onDiskLoadFinished);
    m_diskJob->start();
}

void CollectionSession::onDiskLoadFinished()
{
    // The job is the sender and still on the call stack: let go of it afterwards.
    TreeLoadJob *job = m_diskJob.release();
    job->deleteLater();
    if (m_diskChangePending) {
        loadAfterDiskChange(); // changed again meanwhile: this load may be half of it
        return;
    }
    if (m_rebuilding || (m_mayTakeDiskChange && !m_mayTakeDiskChange())) {
        m_diskChangePending = true;
        loadAfterDiskChange();
        return;
    }
    const std::unique_ptr<CollectionTree> loaded = job->takeTree();
    if (job->report().canceled || SameNodes(m_tree, *loaded)) {
        watchTree(); // entries the program made itself are watched from now on
        return;
    }
    emit diskChangeAboutToBeTaken();
    m_takingDiskChange = true;
    takeLoadedTree(*loaded, job->report());
    m_takingDiskChange = false;
    emit diskChangeTaken();
}

TreeNode *CollectionSession::changed(TreeNode *select)
{
    // The tooltips name where tasks were used: a moved task keeps its uses.
    m_usage.load(m_values.RootDir);
    watchTree(); // a moved or copied folder is watched where it is now
    emit entriesChanged(select);
    return select;
}

void CollectionSession::pushStep(const QString &text, std::function<bool()> undo, std::function<bool()> redo)
{
    m_undo.push({text, std::move(undo), std::move(redo)});
    emit undoChanged();
}

TreeNode *CollectionSession::entryWithOwnDir(const QString &dir) const
{
    // A link task counts by its own folder, which the path index does not hold (it maps
    // the folder a node shows, the target's for a link).
    TreeNode *found = nullptr;
    m_tree.forEach([&](TreeNode *n) {
        if (!found && (CollectionEditor::isTask(n) || CollectionEditor::isTopic(n)) && OwnDir(m_tree, n) == dir)
            found = n;
    });
    return found;
}

TreeNode *CollectionSession::entryAt(const QString &dir)
{
    TreeNode *found = entryWithOwnDir(dir);
    if (!found)
        m_dialogs.warning(Texts::ChangedOnDisk(dir));
    return found;
}

bool CollectionSession::parentAt(const QString &dir, TreeNode **parent)
{
    const QString above = dir.section(PathDelim, 0, -2);
    *parent = nullptr;
    if (above == ExcludeBackslash(m_tree.rootDir()))
        return true;
    *parent = entryAt(above);
    return *parent != nullptr;
}

bool CollectionSession::renameAt(const QString &dir, const QString &text)
{
    TreeNode *node = entryAt(dir);
    if (!node || !m_editor->rename(node, text))
        return false;
    changed(node);
    return true;
}

bool CollectionSession::moveAt(const QString &dir, const QString &to)
{
    TreeNode *node = entryAt(dir);
    TreeNode *parent = nullptr;
    if (!node || !parentAt(to, &parent) || !m_editor->move(node, parent, to.section(PathDelim, -1)))
        return false;
    changed(node);
    return true;
}

void CollectionSession::reloadAndSelect(const QString &dir)
{
    reload();
    whenTreeLoaded([this, dir] {
        changed(entryWithOwnDir(dir));
    });
}

bool CollectionSession::trashAll(QList<CollectionEditor::Trashed> &entries, const QString &select)
{
    for (CollectionEditor::Trashed &entry : entries) {
        if (!MoveToTrash(entry.original, &entry.inTrash)) {
            m_dialogs.warning(Texts::CannotTrash(entry.original));
            reloadAndSelect(select);
            return false;
        }
    }
    reloadAndSelect(select);
    return true;
}

bool CollectionSession::restoreAll(const QList<CollectionEditor::Trashed> &entries, const QString &select)
{
    // The entry before the links that went with it, as they were trashed.
    for (const CollectionEditor::Trashed &entry : entries) {
        if (!RestoreFromTrash(entry.inTrash, entry.original)) {
            m_dialogs.warning(Texts::CannotRestoreFromTrash(entry.original));
            reloadAndSelect(select);
            return false;
        }
    }
    reloadAndSelect(select);
    return true;
}

bool CollectionSession::undo()
{
    const bool done = m_undo.undo();
    emit undoChanged();
    return done;
}

bool CollectionSession::redo()
{
    const bool done = m_undo.redo();
    emit undoChanged();
    return done;
}

bool CollectionSession::rename(TreeNode *node, const QString &text)
{
    const QString before = node ? OwnDir(m_tree, node) : QString();
    const QString oldText = node ? node->label : QString();
    const bool done = m_editor->rename(node, text);
    if (done) {
        const QString after = OwnDir(m_tree, node);
        pushStep(Texts::Rename, [this, after, oldText] { return renameAt(after, oldText); },
                 [this, before, text] { return renameAt(before, text); });
    }
    changed(node);
    return done;
}

bool CollectionSession::move(TreeNode *node, TreeNode *target)
{
    const QString from = node ? OwnDir(m_tree, node) : QString();
    const bool done = m_editor->move(node, target);
    if (done) {
        const QString to = OwnDir(m_tree, node);
        pushStep(Texts::MoveStep, [this, from, to] { return moveAt(to, from); },
                 [this, from, to] { return moveAt(from, to); });
    }
    changed(node);
    return done;
}

TreeNode *CollectionSession::copyTask(TreeNode *task)
{
    return copyTaskInto(task, task ? task->parent() : nullptr);
}

TreeNode *CollectionSession::copyTaskInto(TreeNode *task, TreeNode *topic)
{
    TreeNode *copy = m_editor->copyTaskInto(task, topic);
    if (copy)
        noteCreated(copy, Texts::CopyTask);
    changed(copy ? copy : task);
    return copy;
}

void CollectionSession::noteCreated(TreeNode *created, const QString &step)
{
    if (!created)
        return;
    const QString dir = OwnDir(m_tree, created);
    const QString parentDir = dir.section(PathDelim, 0, -2);
    auto entries = std::make_shared<QList<CollectionEditor::Trashed>>();
    entries->append({dir, QString()});
    pushStep(step, [this, entries, parentDir] { return trashAll(*entries, parentDir); },
             [this, entries, dir] { return restoreAll(*entries, dir); });
}

bool CollectionSession::moveToTrash(TreeNode *node)
{
    TreeNode *parent = node->parent();
    const QString dir = OwnDir(m_tree, node);
    const QString parentDir = dir.section(PathDelim, 0, -2);
    auto entries = std::make_shared<QList<CollectionEditor::Trashed>>();
    const bool done = m_editor->moveToTrash(node, entries.get());
    if (done) {
        pushStep(Texts::Delete, [this, entries, dir] { return restoreAll(*entries, dir); },
                 [this, entries, parentDir] { return trashAll(*entries, parentDir); });
    }
    changed(done ? parent : node);
    return done;
}
