#pragma once

#include <QDateTime>
#include <QFileSystemWatcher>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

class CollectionTree;

// What the tree can show of one folder, as sorted marks: the entries shown as nodes
// (sub-folders, LaTeX sources) and, for a task folder, its label and where its link
// leads. Anything else in a folder (PDFs, typesetting scratch, backups, files the
// program writes for itself) does not change it.
using FolderLook = QStringList;
// Every folder the tree shows, with its look as the tree has it.
QHash<QString, FolderLook> FolderLooksOfTree(const CollectionTree &tree);
// The same read from the disk. "_" folders without a description are not shown; they
// are added to *undescribed, since one may become a task.
FolderLook FolderLookOnDisk(const QString &rootDir, const QString &folder, QStringList *undescribed = nullptr);

// Tells when folders of the collection change on disk in a way the tree shows
// (entries added, removed or renamed by a file manager, a colleague on a shared drive,
// a synchronised folder; a description or link file rewritten), or a watched file is
// rewritten.
// A burst of changes is reported once, after it settled.
// Where the system cannot watch a folder (no file watching, or its watch limit is
// reached) the folder's modification time is compared periodically instead.
class FolderWatcher : public QObject
{
    Q_OBJECT
public:
    // pollInterval: how often the folders the system does not watch are looked at.
    explicit FolderWatcher(QObject *parent = nullptr, int settleMs = 200, int pollIntervalMs = 1500);

    // Watches exactly the tree's folders from now on, against what the tree shows.
    void watch(const CollectionTree &tree);
    // Watches this file (besides the folders) instead of the last one; empty: none.
    void watchFile(const QString &path);
    void stop();
    // Looks at every folder by its time only, as where watching is not available.
    void setPollingOnly(bool pollingOnly) { m_pollingOnly = pollingOnly; }
    // Folders currently looked at by time.
    int polledCount() const { return int(m_polled.size()); }

signals:
    // Folders whose look changed (each named once) after the burst settled.
    void foldersChanged(const QStringList &folders);
    void fileChanged(const QString &path);

private:
    void addFolders(const QStringList &folders);
    // A description and a link file are rewritten in place without a word from their
    // folder: they are watched (or polled) themselves.
    void addLabelFiles(const QString &folder, const FolderLook &look);
    void onFolderChanged(const QString &folder);
    void onFileChanged(const QString &path);
    void poll();
    void report();

    QFileSystemWatcher *m_watcher = nullptr;
    QTimer m_settle;
    QTimer m_fileSettle; // a file is written in several steps: told once, when whole
    QTimer m_poll;
    bool m_pollingOnly = false;
    struct Seen {
        QDateTime time;     // the folder's modification time
        QDateTime lookedAt; // when it was read
    };
    QHash<QString, Seen> m_polled; // folders and label files
    QHash<QString, QString> m_labelFiles; // the folder of each
    QSet<QString> m_rewritten;            // label files told as changed since the last report
    QSet<QString> m_pending;
    QString m_file;
    QString m_rootDir;
    QHash<QString, FolderLook> m_looks; // as last reported (at first: as the tree shows)
    QSet<QString> m_undescribed;        // "_" folders watched until they get a description
};
