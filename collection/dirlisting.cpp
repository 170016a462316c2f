/*
 * Lists directories, resolves symlinks and reads first lines for the tree loader, through Qt on
 * Windows and through POSIX calls elsewhere. On POSIX, ListDirectory opens a directory, sends
 * every raw name through addListed, and can hand its descriptor back so that later listings and
 * ReadFirstLineQuickly open relative to it. The caller then owns that descriptor and returns it
 * through CloseDirectory. Entries arrive in the order the system delivers them, unsorted, and a
 * symlink stays unresolved until ResolveLink is asked about it.
 */
#include "collection/dirlisting.h"

#include "collection/layout.h"
#include "util/textfile.h"

#include <QFile>

#include <iterator>

#ifdef Q_OS_WIN
#include <QDirIterator>
#include <QFileInfo>
#else
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef Q_OS_WIN

NativePath ToNativePath(const QString &path)
{
    return path;
}

NativePath ToNativeName(const QString &name)
{
    return name;
}

// There is no descriptor to keep here: keepFd gets -1, which sends later calls to the full path,
// and the list of undecodable names stays untouched.
bool ListDirectory(const DirPlace &place, std::vector<DirEntry> &out, QList<QByteArray> *,
                   int *keepFd)
{
    const QString &dir = place.path;
    if (keepFd)
        *keepFd = -1;
    // The portable listing: Windows names are UTF-16 and always decode.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    // The iterator reports no error for a missing directory, so without this test it would pass
    // for an empty one.
    if (!QFileInfo(dir).isDir())
        return false;
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (IsHiddenName(name))
            continue;
        const QFileInfo info = it.fileInfo();
        EntryType type = EntryType::Other;
        // Asked before isDir and isFile, because those follow the link and would answer for its
        // target.
        if (info.isSymLink())
            type = EntryType::Symlink;
        else if (info.isDir())
            type = EntryType::Dir;
        else if (info.isFile())
            type = EntryType::File;
        out.push_back({name, type});
    }
    return true;
}

ResolvedLink ResolveLink(const NativePath &path)
{
    const QFileInfo info(path);
    ResolvedLink r;
    r.canonical = info.canonicalFilePath();
    // Empty for a dangling link; the type then stays Other.
    if (r.canonical.isEmpty())
        return r;
    r.type = info.isDir() ? EntryType::Dir : info.isFile() ? EntryType::File : EntryType::Other;
    return r;
}

QString CanonicalPath(const NativePath &path)
{
    return QFileInfo(path).canonicalFilePath();
}

void CloseDirectory(int)
{
}

QString ReadFirstLineQuickly(const NativePath &dir, const NativePath &name, int)
{
    return ReadFirstLine(dir + name);
}

#else

NativePath ToNativePath(const QString &path)
{
    return QFile::encodeName(path);
}

NativePath ToNativeName(const QString &name)
{
    return name.toUtf8();
}

namespace {

// Task directories repeat the same few names; converting each once and sharing the
// string saves an allocation per entry.
class NameCache
{
public:
    // A linear search over the slots. The length is compared first, so memcmp reads only as many
    // bytes as both names have. An unused slot has length 0 and matches no directory entry, since
    // those have at least one character.
    QString get(const char *name, size_t length, bool ascii)
    {
        for (const Slot &s : m_slots) {
            if (size_t(s.raw.size()) == length && std::memcmp(s.raw.constData(), name, length) == 0)
                return s.text;
        }
        // DecodeBody keeps a leading U+FEFF, which is part of the name on disk.
        QString text = ascii ? QString::fromLatin1(name, qsizetype(length))
                             : DecodeBody(QByteArray::fromRawData(name, qsizetype(length)), TextEncoding::Utf8);
        // Slots are replaced in turn, not by use: the ninth miss overwrites slot 0 again.
        Slot &slot = m_slots[m_next++ % std::size(m_slots)];
        // An owned copy, because name points into the listing's buffer, which the next read
        // overwrites. The fromRawData above only borrows the bytes while they are decoded.
        slot.raw = QByteArray(name, qsizetype(length));
        slot.text = text;
        return text;
    }

private:
    struct Slot {
        QByteArray raw;
        QString text;
    };
    Slot m_slots[8];
    size_t m_next = 0;
};

} // namespace

namespace {

// Takes one listed name into out, with its type.
void addListed(int dirFd, const char *name, unsigned char dtype, std::vector<DirEntry> &out,
               QList<QByteArray> *undecodable)
{
    if (IsHiddenName(std::string_view(name)))
        return; // ".", ".." and hidden entries alike
    const size_t length = std::strlen(name);
    bool ascii = true;
    for (size_t i = 0; i < length && ascii; ++i)
        ascii = static_cast<unsigned char>(name[i]) < 0x80;
    // Pure ASCII is valid UTF-8 by definition, so only names with a byte of 0x80 or more pay for
    // the check.
    if (!ascii && !QByteArrayView(name, qsizetype(length)).isValidUtf8()) {
        if (undecodable)
            undecodable->append(QByteArray(name, qsizetype(length)));
        return;
    }
    if (dtype == DT_UNKNOWN) {
        // File systems without types in their listing: one lstat for this entry.
        struct stat st;
        // Without AT_SYMLINK_NOFOLLOW a link would be recorded as its target's type. If the call
        // fails, for instance because the entry has just vanished, dtype stays DT_UNKNOWN and the
        // entry is listed as Other.
        if (::fstatat(dirFd, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
            if (S_ISREG(st.st_mode))
                dtype = DT_REG;
            else if (S_ISDIR(st.st_mode))
                dtype = DT_DIR;
            else if (S_ISLNK(st.st_mode))
                dtype = DT_LNK;
        }
    }
    EntryType type = EntryType::Other;
    switch (dtype) {
    case DT_REG:
        type = EntryType::File;
        break;
    case DT_DIR:
        type = EntryType::Dir;
        break;
    case DT_LNK:
        type = EntryType::Symlink;
        break;
    default:
        break;
    }
    // One cache per thread: it carries names over from one directory to the next and needs no lock
    // when several threads list at once.
    thread_local NameCache names;
    out.push_back({names.get(name, length, ascii), type});
}

} // namespace

bool ListDirectory(const DirPlace &place, std::vector<DirEntry> &out,
                   QList<QByteArray> *undecodable, int *keepFd)
{
    if (keepFd)
        *keepFd = -1;
    // O_DIRECTORY makes the open fail for anything but a directory, and O_CLOEXEC keeps the
    // descriptor out of programs started meanwhile.
    constexpr int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK;
    const int fd = place.parentFd >= 0 && place.name
        ? ::openat(place.parentFd, place.name->constData(), flags)
        : ::open(place.path.constData(), flags);
    if (fd < 0)
        return false;
#ifdef Q_OS_LINUX
    // Straight from the kernel into a buffer: no directory stream to set up, and the
    // descriptor stays usable for opens below it.
    alignas(8) char buffer[32 * 1024];
    for (;;) {
        const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        // Entries from earlier rounds stay in out, so after false its contents are not a complete
        // listing.
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        for (ssize_t at = 0; at < n;) {
            const auto *e = reinterpret_cast<const dirent64 *>(buffer + at);
            addListed(fd, e->d_name, e->d_type, out, undecodable);
            // Records differ in length, and d_reclen includes the padding. With records of 24 and
            // 32 bytes, at runs 0, 24, 56 and the loop ends at n = 56.
            at += e->d_reclen;
        }
    }
    if (keepFd)
        *keepFd = fd;
    else
        ::close(fd);
#else
    // On success the stream owns fd and closedir closes it; on failure fd is still ours to close.
    DIR *d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return false;
    }
    // A duplicate, since closedir below closes the original. It is -1 if duplicating fails, and
    // the listing still goes on.
    if (keepFd)
        *keepFd = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    while (const dirent *e = ::readdir(d))
        addListed(fd, e->d_name, e->d_type, out, undecodable);
    ::closedir(d);
#endif
    return true;
}

void CloseDirectory(int fd)
{
    // Accepts the -1 that keepFd may hold, so callers need not test it first.
    if (fd >= 0)
        ::close(fd);
}

ResolvedLink ResolveLink(const NativePath &path)
{
    ResolvedLink r;
    struct stat st;
    // stat follows the link to its end, so it fails for a dangling link or a loop, and the result
    // keeps its empty path and type Other.
    if (::stat(path.constData(), &st) != 0)
        return r; // broken
    char buf[PATH_MAX];
    if (!::realpath(path.constData(), buf))
        return r;
    r.canonical = QFile::decodeName(buf);
    r.type = S_ISREG(st.st_mode) ? EntryType::File : S_ISDIR(st.st_mode) ? EntryType::Dir : EntryType::Other;
    return r;
}

QString CanonicalPath(const NativePath &path)
{
    char buf[PATH_MAX];
    if (!::realpath(path.constData(), buf))
        return {};
    return QFile::decodeName(buf);
}

QString ReadFirstLineQuickly(const NativePath &dir, const NativePath &name, int dirFd)
{
    // Non-blocking: a FIFO that took the place of a listed file must not hang the load.
    // No fstat: the listing has just seen a file here, and a call per task counts.
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    // The path is joined only when there is no descriptor, so the usual relative open saves
    // building a string.
    const int fd = dirFd >= 0 ? ::openat(dirFd, name.constData(), flags)
                              : ::open((dir + name).constData(), flags);
    if (fd < 0)
        return {};
    const QString line = ReadFirstLineFrom(fd);
    ::close(fd);
    return line;
}

#endif
