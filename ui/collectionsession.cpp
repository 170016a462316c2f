#include "ui/collectionsession.h"

#include "collection/treeloader.h"
#include "collection/treeloadjob.h"
#include "ui/icons.h"
#include "ui/treemodel.h"
#include "util/dialogs.h"
#include "collection/helppage.h"
#include "util/texts.h"

#include <utility>

CollectionSession::CollectionSession(Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_dialogs(dialogs)
{
    m_model = new TreeModel(m_tree, TreeIcons(), this);
}

CollectionSession::~CollectionSession()
{
    // The model reads m_tree, which dies with the members: let go of it first.
    m_loadJob.reset();
    delete m_model;
    m_model = nullptr;
}

void CollectionSession::start(StartSequence::Environment env, StartSequence::ToolSearch *toolSearch,
                              StartSequence::ScriptWriter *scriptWriter, bool loadInBackground)
{
    m_programDir = env.programDir;
    StartSequence start(std::move(env), m_dialogs);
    start.setToolSearch(toolSearch);
    start.setScriptWriter(scriptWriter);
    m_values = start.run();
    m_tree.setRootDir(m_values.RootDir);
    m_model->setToolTipSource([this](const TreeNode *node) { return m_usage.text(m_tree, node); });
    m_backgroundLoad = loadInBackground;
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
    // One reset for the whole tree: the view is redrawn once.
    m_model->beginBulkChange();
    m_tree.takeNodes(loaded);
    m_usage.load(m_values.RootDir);
    m_model->endBulkChange();
    m_treeLoaded = true;
    emit treeTaken();
    if (!report.skippedNames.isEmpty())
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
