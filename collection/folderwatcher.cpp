#include "collection/folderwatcher.h"

#include <QFileInfo>

namespace {

constexpr int RacyMs = 1000;

// An invalid time stands for a folder that is gone.
QDateTime FolderTime(const QString &folder)
{
    const QFileInfo info(folder);
    return info.exists() ? info.lastModified() : QDateTime();
}

} // namespace

FolderWatcher::FolderWatcher(QObject *parent, int settleMs, int pollIntervalMs)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    m_poll.setInterval(pollIntervalMs);
    connect(&m_settle, &QTimer::timeout, this, &FolderWatcher::report);
    connect(&m_poll, &QTimer::timeout, this, &FolderWatcher::poll);
}

void FolderWatcher::watch(const QStringList &folders)
{
    stop();
    // A fresh watcher: removing thousands of paths one by one costs more.
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::onFolderChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::onFileChanged);
    QStringList unwatched = folders;
    if (!m_pollingOnly && !folders.isEmpty())
        unwatched = m_watcher->addPaths(folders);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &folder : std::as_const(unwatched))
        m_polled.insert(folder, {FolderTime(folder), now});
    if (!m_polled.isEmpty())
        m_poll.start();
    if (!m_file.isEmpty())
        m_watcher->addPath(m_file); // a file that cannot be watched is checked on saving
}

void FolderWatcher::watchFile(const QString &path)
{
    if (m_watcher && !m_file.isEmpty())
        m_watcher->removePath(m_file);
    m_file = path;
    if (m_watcher && !m_file.isEmpty())
        m_watcher->addPath(m_file);
}

void FolderWatcher::stop()
{
    delete m_watcher;
    m_watcher = nullptr;
    m_polled.clear();
    m_poll.stop();
    m_settle.stop();
    m_pending.clear();
}

void FolderWatcher::onFolderChanged(const QString &folder)
{
    m_pending.insert(folder);
    m_settle.start();
}

void FolderWatcher::onFileChanged(const QString &path)
{
    if (path != m_file)
        return;
    // An editor that saves by renaming replaces the file: watch the new one.
    if (m_watcher && QFileInfo::exists(path) && !m_watcher->files().contains(path))
        m_watcher->addPath(path);
    emit fileChanged(path);
}

void FolderWatcher::poll()
{
    const QDateTime now = QDateTime::currentDateTime();
    for (auto it = m_polled.begin(); it != m_polled.end(); ++it) {
        const QDateTime time = FolderTime(it.key());
        // The system's clock for file times is coarse: a change in the same tick as
        // the one read last leaves the time as it was. A time that close to the
        // reading counts as a change until the reading is later.
        const bool racy = time.isValid() && time.addMSecs(RacyMs) > it->lookedAt;
        if (time != it->time || racy) {
            *it = {time, now};
            onFolderChanged(it.key());
        }
    }
}

void FolderWatcher::report()
{
    QStringList folders(m_pending.cbegin(), m_pending.cend());
    m_pending.clear();
    folders.sort();
    emit foldersChanged(folders);
}
