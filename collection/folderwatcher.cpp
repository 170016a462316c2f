#include "collection/folderwatcher.h"

#include "collection/collectiontree.h"
#include "collection/dirlisting.h"
#include "collection/layout.h"
#include "collection/loadrules.h"
#include "util/stringutil.h"

#include <QFileInfo>

namespace {

constexpr int RacyMs = 1000;

// Marks of a look; the first character tells what the rest is.
constexpr QChar FolderMark = u'd';
constexpr QChar SourceMark = u'f';
constexpr QChar LabelMark = u'l';
constexpr QChar LinkMark = u'k';
const QString GoneMark = QStringLiteral("-");

// An invalid time stands for a folder that is gone.
QDateTime FolderTime(const QString &folder)
{
    const QFileInfo info(folder);
    return info.exists() ? info.lastModified() : QDateTime();
}

QString LastName(const QString &path)
{
    const QString dir = ExcludeBackslash(path);
    return dir.mid(dir.lastIndexOf(PathDelim) + 1);
}

QString EntryMark(const CollectionTree &tree, const TreeNode *node)
{
    if (node->kind() == NodeKind::Source)
        return SourceMark + node->name();
    return FolderMark + LastName(OwnDir(tree, node));
}

} // namespace

QHash<QString, FolderLook> FolderLooksOfTree(const CollectionTree &tree)
{
    QHash<QString, FolderLook> looks;
    const QString root = ExcludeBackslash(tree.rootDir());
    FolderLook top;
    for (const auto &node : tree.topLevel())
        top.append(EntryMark(tree, node.get()));
    top.sort();
    looks.insert(root, top);
    tree.forEach([&](TreeNode *node) {
        if (node->kind() != NodeKind::Topic && !IsTaskNode(node))
            return;
        const QString dir = OwnDir(tree, node);
        if (looks.contains(dir))
            return; // a folder shown twice (through a symlink) looks the same
        FolderLook look;
        if (IsTaskName(LastName(dir)))
            look.append(LabelMark + node->label);
        if (tree.isLink(node)) {
            // The entries below are the target's, watched there.
            look.append(LinkMark + ExcludeBackslash(node->path()));
        } else {
            for (const auto &child : node->children())
                look.append(EntryMark(tree, child.get()));
        }
        look.sort();
        looks.insert(dir, look);
    });
    return looks;
}

FolderLook FolderLookOnDisk(const QString &rootDir, const QString &folder, QStringList *undescribed)
{
    // The rules of the tree's load, in short: a folder that reads differently from
    // the tree's look costs one load more, never a change missed.
    const QString dir = ExcludeBackslash(folder);
    const NativePath native = ToNativePath(dir + PathDelim);
    std::vector<DirEntry> entries;
    if (!ListDirectory({native}, entries, nullptr))
        return {GoneMark};
    const bool isRoot = dir == ExcludeBackslash(rootDir);
    FolderLook look;
    for (const DirEntry &e : entries) {
        EntryType type = e.type;
        if (type == EntryType::Symlink)
            type = ResolveLink(native + ToNativeName(e.name)).type;
        if (type == EntryType::Dir) {
            const QString sub = dir + PathDelim + e.name;
            if (!IsTaskName(e.name) || IsTaskDir(sub))
                look.append(FolderMark + e.name);
            else if (undescribed)
                undescribed->append(sub);
        } else if (type == EntryType::File && !isRoot && IsSourceLabel(e.name)) {
            look.append(SourceMark + e.name);
        }
    }
    const QString name = LastName(dir);
    if (!isRoot && IsTaskName(name)) {
        const QString label = ReadFirstLineQuickly(native, ToNativeName(Layout::DescriptionFile));
        look.append(LabelMark + (label.isEmpty() ? name : label));
        const QString line = ReadFirstLineQuickly(native, ToNativeName(Layout::LinkFile));
        if (!line.isEmpty()) {
            const QString target = LinkTargetInRoot(rootDir, line);
            look.append(LinkMark + (target.isEmpty() ? dir : ExcludeBackslash(target)));
        }
    }
    look.sort();
    return look;
}

FolderWatcher::FolderWatcher(QObject *parent, int settleMs, int pollIntervalMs)
    : QObject(parent)
{
    m_settle.setSingleShot(true);
    m_settle.setInterval(settleMs);
    m_fileSettle.setSingleShot(true);
    m_fileSettle.setInterval(settleMs);
    connect(&m_fileSettle, &QTimer::timeout, this, [this] {
        if (m_file.isEmpty())
            return;
        // An editor that saves by renaming replaces the file: watch the new one.
        if (m_watcher && QFileInfo::exists(m_file) && !m_watcher->files().contains(m_file))
            m_watcher->addPath(m_file);
        emit fileChanged(m_file);
    });
    m_poll.setInterval(pollIntervalMs);
    connect(&m_settle, &QTimer::timeout, this, &FolderWatcher::report);
    connect(&m_poll, &QTimer::timeout, this, &FolderWatcher::poll);
}

void FolderWatcher::watch(const CollectionTree &tree)
{
    stop();
    // A fresh watcher: removing thousands of paths one by one costs more.
    m_watcher = new QFileSystemWatcher(this);
    connect(m_watcher, &QFileSystemWatcher::directoryChanged, this, &FolderWatcher::onFolderChanged);
    connect(m_watcher, &QFileSystemWatcher::fileChanged, this, &FolderWatcher::onFileChanged);
    m_rootDir = tree.rootDir();
    m_looks = FolderLooksOfTree(tree);
    addFolders(m_looks.keys());
    for (auto it = m_looks.cbegin(); it != m_looks.cend(); ++it)
        addLabelFiles(it.key(), it.value());
    // "_" folders seen before that still wait for their description.
    QStringList waiting;
    for (const QString &folder : std::as_const(m_undescribed)) {
        if (!m_looks.contains(folder) && QFileInfo(folder).isDir())
            waiting.append(folder);
    }
    m_undescribed.clear();
    for (const QString &folder : std::as_const(waiting)) {
        m_undescribed.insert(folder);
        m_looks.insert(folder, FolderLookOnDisk(m_rootDir, folder));
    }
    addFolders(waiting);
    if (!m_file.isEmpty())
        m_watcher->addPath(m_file); // a file that cannot be watched is checked on saving
}

void FolderWatcher::addFolders(const QStringList &folders)
{
    if (folders.isEmpty())
        return;
    const QStringList unwatched = m_pollingOnly ? folders : m_watcher->addPaths(folders);
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString &folder : unwatched)
        m_polled.insert(folder, {FolderTime(folder), now});
    if (!m_polled.isEmpty())
        m_poll.start();
}

void FolderWatcher::addLabelFiles(const QString &folder, const FolderLook &look)
{
    if (!m_watcher || !IsTaskName(LastName(folder)))
        return;
    QStringList files{folder + PathDelim + Layout::DescriptionFile};
    if (std::any_of(look.cbegin(), look.cend(), [](const QString &mark) { return mark.startsWith(LinkMark); }))
        files.append(folder + PathDelim + Layout::LinkFile);
    QStringList added;
    for (const QString &file : std::as_const(files)) {
        if (!m_labelFiles.contains(file)) {
            m_labelFiles.insert(file, folder);
            added.append(file);
        }
    }
    addFolders(added);
}

void FolderWatcher::watchFile(const QString &path)
{
    m_fileSettle.stop();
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
    m_looks.clear();
    m_labelFiles.clear();
    m_rewritten.clear();
}

void FolderWatcher::onFolderChanged(const QString &folder)
{
    m_pending.insert(m_labelFiles.value(folder, folder));
    m_settle.start();
}

void FolderWatcher::onFileChanged(const QString &path)
{
    if (m_labelFiles.contains(path)) {
        m_rewritten.insert(path);
        onFolderChanged(path);
    }
    if (path != m_file)
        return;
    m_fileSettle.start();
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
    QStringList folders;
    QStringList undescribed;
    for (const QString &folder : std::as_const(m_pending)) {
        FolderLook look = FolderLookOnDisk(m_rootDir, folder, &undescribed);
        auto seen = m_looks.find(folder);
        if (seen == m_looks.end() || *seen != look) {
            folders.append(folder);
            addLabelFiles(folder, look); // a link file made
            m_looks.insert(folder, std::move(look));
        }
    }
    m_pending.clear();
    // A label file replaced by renaming is watched no more.
    if (m_watcher && !m_rewritten.isEmpty()) {
        const QStringList watched = m_watcher->files();
        for (const QString &file : std::as_const(m_rewritten)) {
            if (!m_polled.contains(file) && !watched.contains(file) && QFileInfo::exists(file))
                m_watcher->addPath(file);
        }
    }
    m_rewritten.clear();
    // A "_" folder made outside becomes a task when its description is written into
    // it, which its parent folder does not tell.
    QStringList added;
    for (const QString &folder : std::as_const(undescribed)) {
        if (m_looks.contains(folder) || !m_watcher)
            continue;
        m_undescribed.insert(folder);
        m_looks.insert(folder, FolderLookOnDisk(m_rootDir, folder));
        added.append(folder);
    }
    addFolders(added);
    if (folders.isEmpty())
        return;
    folders.sort();
    emit foldersChanged(folders);
}
