#pragma once

#include "collection/collectiontree.h"
#include "collection/treeloader.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class QThread;

// Loads a whole collection on a worker thread into a tree of its own, so the window
// stays responsive; the owner takes the finished tree over in one step. Destroying the
// job gives up a load that is still running and waits for the worker to stop.
class TreeLoadJob : public QObject
{
    Q_OBJECT
public:
    explicit TreeLoadJob(const QString &rootDir, QObject *parent = nullptr);
    ~TreeLoadJob() override;

    void start();
    void cancel();

    // After finished(): the loaded, sorted and collapsed tree, and what the load reported.
    std::unique_ptr<CollectionTree> takeTree();
    const LoadReport &report() const { return m_report; }

signals:
    // Delivered on the thread that owns the job.
    void finished();

private:
    void onThreadFinished();

    std::unique_ptr<CollectionTree> m_tree;
    LoadReport m_report;
    std::atomic<bool> m_cancel{false};
    QThread *m_thread = nullptr;
};
