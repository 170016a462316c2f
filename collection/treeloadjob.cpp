#include "collection/treeloadjob.h"

#include <QThread>

TreeLoadJob::TreeLoadJob(const QString &rootDir, QObject *parent)
    : QObject(parent)
    , m_tree(std::make_unique<CollectionTree>())
{
    m_tree->setRootDir(rootDir);
}

TreeLoadJob::~TreeLoadJob()
{
    cancel();
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void TreeLoadJob::start()
{
    if (m_thread)
        return;
    // The worker touches only its own tree and report until it ends; the owner reads
    // them after finished(), which the thread's end orders after the writes.
    m_thread = QThread::create([this] { m_report = LoadCollection(*m_tree, &m_cancel); });
    m_thread->setObjectName(QStringLiteral("TreeLoad"));
    connect(m_thread, &QThread::finished, this, &TreeLoadJob::onThreadFinished);
    m_thread->start();
}

void TreeLoadJob::cancel()
{
    m_cancel.store(true, std::memory_order_relaxed);
}

std::unique_ptr<CollectionTree> TreeLoadJob::takeTree()
{
    return std::move(m_tree);
}

void TreeLoadJob::onThreadFinished()
{
    if (!m_report.canceled)
        emit finished();
}
