#include "collection/dirlisting.h"

#include "util/textfile.h"

#include <QFile>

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

namespace {

// A description is one short line; this covers it in one read.
constexpr qsizetype kFirstRead = 4096;
// Bounds what a stray huge file costs.
constexpr qsizetype kMaxRead = 64 * 1024;

// The text up to the first line end; false when there is none yet.
bool firstLineOf(const QByteArray &bytes, QString &line)
{
    const QString text = decodeText(bytes, nullptr);
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
    line = text.left(end);
    return end < text.size();
}

} // namespace

#ifdef Q_OS_WIN

NativePath ToNativePath(const QString &path)
{
    return path;
}

NativePath NativeChild(const NativePath &dir, const QString &name)
{
    return dir + name;
}

bool ListDirectory(const NativePath &dir, std::vector<DirEntry> &out, QList<QByteArray> *)
{
    // The portable listing: Windows names are UTF-16 and always decode.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
    if (!QFileInfo(dir).isDir())
        return false;
    while (it.hasNext()) {
        it.next();
        const QString name = it.fileName();
        if (name.startsWith(u'.'))
            continue;
        const QFileInfo info = it.fileInfo();
        EntryType type = EntryType::Other;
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
    if (r.canonical.isEmpty())
        return r;
    r.type = info.isDir() ? EntryType::Dir : info.isFile() ? EntryType::File : EntryType::Other;
    return r;
}

QString CanonicalPath(const NativePath &path)
{
    return QFileInfo(path).canonicalFilePath();
}

QString ReadFirstLineQuickly(const NativePath &path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    QString line;
    firstLineOf(file.read(kMaxRead), line);
    return line;
}

#else

NativePath ToNativePath(const QString &path)
{
    return QFile::encodeName(path);
}

NativePath NativeChild(const NativePath &dir, const QString &name)
{
    return dir + name.toUtf8();
}

bool ListDirectory(const NativePath &dir, std::vector<DirEntry> &out,
                   QList<QByteArray> *undecodable)
{
    DIR *d = ::opendir(dir.constData());
    if (!d)
        return false;
    while (const dirent *e = ::readdir(d)) {
        const char *name = e->d_name;
        if (name[0] == '.')
            continue; // ".", ".." and hidden entries alike
        const size_t length = std::strlen(name);
        bool ascii = true;
        for (size_t i = 0; i < length && ascii; ++i)
            ascii = static_cast<unsigned char>(name[i]) < 0x80;
        if (!ascii && !QByteArrayView(name, qsizetype(length)).isValidUtf8()) {
            if (undecodable)
                undecodable->append(QByteArray(name, qsizetype(length)));
            continue;
        }
        EntryType type;
        unsigned char dtype = e->d_type;
        if (dtype == DT_UNKNOWN) {
            // File systems without types in their listing: one lstat for this entry.
            struct stat st;
            const QByteArray full = dir + QByteArray(name, qsizetype(length));
            if (::lstat(full.constData(), &st) != 0)
                dtype = DT_UNKNOWN;
            else if (S_ISREG(st.st_mode))
                dtype = DT_REG;
            else if (S_ISDIR(st.st_mode))
                dtype = DT_DIR;
            else if (S_ISLNK(st.st_mode))
                dtype = DT_LNK;
        }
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
            type = EntryType::Other;
            break;
        }
        out.push_back({ascii ? QString::fromLatin1(name, qsizetype(length))
                             : QString::fromUtf8(name, qsizetype(length)),
                       type});
    }
    ::closedir(d);
    return true;
}

ResolvedLink ResolveLink(const NativePath &path)
{
    ResolvedLink r;
    struct stat st;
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

QString ReadFirstLineQuickly(const NativePath &path)
{
    // Non-blocking: a FIFO that took the place of a listed file must not hang the load.
    const int fd = ::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return {};
    QByteArray bytes(kFirstRead, Qt::Uninitialized);
    qsizetype have = 0;
    QString line;
    for (;;) {
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += n;
        if (have < bytes.size())
            break; // the whole file, or what a FIFO had: no second read for it
        QByteArray sofar = bytes.left(have);
        if (firstLineOf(sofar, line) || have >= kMaxRead) {
            ::close(fd);
            return line;
        }
        bytes.resize(qMin(kMaxRead, have * 4));
    }
    ::close(fd);
    bytes.truncate(have);
    firstLineOf(bytes, line);
    return line;
}

#endif
