/*
 * Finds a file by name or wildcard by walking a directory tree, and lists the mounted volumes
 * worth such a walk. FindFileOnDrives picks the starting points and hands them to
 * FindFileRecursive, which identifies the start and lets a Search object do the walk. The start's
 * device number bounds that walk, and a set of visited directories stops repeats. An empty string
 * means not found at every level, so the first non-empty path goes straight up through the
 * recursion to the caller.
 */
#include "util/filesearch.h"

#include "util/stringutil.h"

#include <QDir>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

namespace {

// (device, inode) of a directory, so a directory reached twice (bind mounts) is
// searched once. Zero when it cannot be read.
struct DirId {
    quint64 device = 0;
    quint64 inode = 0;
    bool operator==(const DirId &o) const { return device == o.device && inode == o.inode; }
};

// QSet<DirId> finds this by argument-dependent lookup. It must use no field that operator==
// ignores, or equal ids could hash differently.
size_t qHash(const DirId &id, size_t seed = 0)
{
    // The :: is needed: within this namespace the overload above hides Qt's integer ones.
    return ::qHash(id.device, seed) ^ ::qHash(id.inode, seed);
}

// The start of a search may be reached through a link; the directories below it not.
bool dirId(const QString &path, DirId &id, bool followLink)
{
#ifdef Q_OS_UNIX
    struct stat st;
    const QByteArray native = QFile::encodeName(path);
    // lstat describes a link itself, so S_ISDIR refuses a link even if it replaced a directory
    // after the listing was made.
    const int rc = followLink ? ::stat(native.constData(), &st) : ::lstat(native.constData(), &st);
    if (rc != 0 || !S_ISDIR(st.st_mode))
        return false;
    id.device = quint64(st.st_dev);
    id.inode = quint64(st.st_ino);
    return true;
#else
    Q_UNUSED(followLink);
    // The cleaned, lower-cased path stands for the directory, so C:/Tmp and c:/tmp/ count as one.
    id = DirId{0, quint64(qHash(QDir::cleanPath(path).toLower()))};
    return true;
#endif
}

class Search
{
public:
    Search(const QString &name, const DirId &start)
        : m_name(name)
        , m_device(start.device)
    {
    }

    QString run(const QString &dir, bool isStart = false)
    {
        DirId id;
        if (!dirId(dir, id, isStart) || id.device != m_device || m_seen.contains(id))
            return {};
        // Entered before descending, so a directory that turns up again below itself ends the
        // recursion.
        m_seen.insert(id);

        const QDir here(dir);
        // Name filters ignore case unless QDir::CaseSensitive is set, so readme.txt also finds
        // README.TXT. Unsorted leaves it to the file system which of several matches comes first.
        const QStringList matches = here.entryList({m_name}, QDir::Files | QDir::Hidden | QDir::System,
                                                   QDir::Unsorted);
        if (!matches.isEmpty())
            return IncludeBackslash(dir) + matches.first();

        // Without QDir::Hidden the dot directories stay out; NoSymLinks keeps the walk on
        // real directories.
        const QStringList subdirs
            = here.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Unsorted);
        for (const QString &sub : subdirs) {
            const QString found = run(IncludeBackslash(dir) + sub);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }

private:
    QString m_name;
    quint64 m_device;
    // Lives as long as one Search, so separate starts do not share it.
    QSet<DirId> m_seen;
};

} // namespace

bool IsSearchableFileSystem(const QString &type)
{
    // Compared whole and with case: fuse.portal is left out, while fuse.sshfs passes.
    static const QSet<QString> pseudo = {
        QStringLiteral("proc"),       QStringLiteral("sysfs"),       QStringLiteral("devtmpfs"),
        QStringLiteral("tmpfs"),      QStringLiteral("ramfs"),       QStringLiteral("cgroup"),
        QStringLiteral("cgroup2"),    QStringLiteral("devpts"),      QStringLiteral("mqueue"),
        QStringLiteral("debugfs"),    QStringLiteral("tracefs"),     QStringLiteral("securityfs"),
        QStringLiteral("pstore"),     QStringLiteral("bpf"),         QStringLiteral("configfs"),
        QStringLiteral("fusectl"),    QStringLiteral("hugetlbfs"),   QStringLiteral("autofs"),
        QStringLiteral("binfmt_misc"), QStringLiteral("nsfs"),       QStringLiteral("efivarfs"),
        QStringLiteral("rpc_pipefs"), QStringLiteral("selinuxfs"),   QStringLiteral("nfsd"),
        QStringLiteral("devfs"),      QStringLiteral("fdescfs"),
        // images and optical discs, like the drive types the search leaves out
        QStringLiteral("squashfs"),   QStringLiteral("iso9660"),     QStringLiteral("udf"),
        // desktop helpers that only mirror other places
        QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.portal"),
    };
    // overlay stays: in a container it is the root file system.
    return !type.isEmpty() && !pseudo.contains(type);
}

QStringList GetDriveList()
{
    QStringList drives;
    const QList<QStorageInfo> volumes = QStorageInfo::mountedVolumes();
    for (const QStorageInfo &v : volumes) {
        if (!v.isValid() || !v.isReady())
            continue;
        if (!IsSearchableFileSystem(QString::fromLatin1(v.fileSystemType())))
            continue;
        const QString root = IncludeBackslash(QDir::fromNativeSeparators(v.rootPath()));
        // A root listed twice would be searched twice by FindFileOnDrives.
        if (!drives.contains(root))
            drives.append(root);
    }
    std::sort(drives.begin(), drives.end());
    return drives;
}

QString FindFileRecursive(const QString &dir, const QString &name)
{
    DirId start;
    if (!dirId(dir, start, true))
        return {};
    Search search(name.isEmpty() ? QStringLiteral("*") : name, start);
    return search.run(dir, true);
}

QString FindFileOnDrives(const QString &start, const QString &name, const QStringList &drives)
{
    if (start == QStringLiteral("*")) {
        for (const QString &drive : drives) {
            const QString found = FindFileRecursive(drive, name);
            if (!found.isEmpty())
                return found;
        }
        return {};
    }
    const QString dir = start.isEmpty() ? QDir::currentPath() : start;
    return FindFileRecursive(IncludeBackslash(dir), name);
}
