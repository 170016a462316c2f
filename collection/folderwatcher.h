#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

// Tells when folders of the collection change on disk (entries added, removed or
// renamed by a file manager, a colleague on a shared drive, a synchronised folder) or a
// watched file is rewritten. A burst of changes is reported once, after it settled.
// Where the system cannot watch a folder (no file watching, or its watch limit is
// reached) the folder's modification time is compared periodically instead.
class FolderWatcher : public QObject
{
    Q_OBJECT
public:
    // pollInterval: how often the folders the system does not watch are looked at.
    explicit FolderWatcher(QObject *parent = nullptr, int settleMs = 200, int pollIntervalMs = 1500);

    // Watches exactly these folders from now on.
    void watch(const QStringList &folders);
    // Watches this file (besides the folders) instead of the last one; empty: none.
    void watchFile(const QString &path);
    void stop();
    // Looks at every folder by its time only, as where watching is not available.
    void setPollingOnly(bool pollingOnly) { m_pollingOnly = pollingOnly; }
    // Folders currently looked at by time.
    int polledCount() const { return int(m_polled.size()); }

signals:
    // Folders changed (each named once) after the burst settled.
    void foldersChanged(const QStringList &folders);
    void fileChanged(const QString &path);

private:
    void onFolderChanged(const QString &folder);
    void onFileChanged(const QString &path);
    void poll();
    void report();

    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_settle;
    QTimer m_poll;
    bool m_pollingOnly = false;
    struct Seen {
        QDateTime time;     // the folder's modification time
        QDateTime lookedAt; // when it was read
    };
    QHash<QString, Seen> m_polled;
    QSet<QString> m_pending;
    QString m_file;
};
