#include "distribute/filecopy.h"

#include "distribute/nativepath.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <system_error>

#ifndef Q_OS_WIN
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(Q_OS_LINUX)
#include <sys/syscall.h>
#endif
#endif

namespace fs = std::filesystem;

#ifdef Q_OS_WIN

bool CopyFileInto(const fs::path &from, const fs::path &to, QString *reason)
{
    std::error_code ec;
    if (fs::copy_file(from, to, fs::copy_options::none, ec))
        return true;
    if (reason)
        *reason = QString::fromStdString(ec.message());
    return false;
}

#else

namespace {

bool fail(QString *reason, int code)
{
    if (reason)
        *reason = LastErrorText(code);
    return false;
}

// Closes a descriptor when it goes out of scope.
struct Fd {
    int fd = -1;
    explicit Fd(int f)
        : fd(f)
    {
    }
    ~Fd()
    {
        if (fd >= 0)
            ::close(fd);
    }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    // Closes now; the error of a late write shows here.
    int close()
    {
        const int r = ::close(fd);
        fd = -1;
        return r;
    }
};

// Copies all bytes; errno tells why when it returns false.
bool copyBytes(int in, int out)
{
#if defined(Q_OS_LINUX)
    // The kernel copies without a trip through this process; file systems that cannot
    // fall back to plain reads and writes.
    for (bool first = true;; first = false) {
        const ssize_t n = ::syscall(SYS_copy_file_range, in, nullptr, out, nullptr,
                                    size_t(1) << 30, 0u);
        if (n > 0)
            continue;
        if (n == 0)
            return true;
        if (errno == EINTR)
            continue;
        if (first && (errno == ENOSYS || errno == EXDEV || errno == EINVAL || errno == EOPNOTSUPP
                      || errno == EPERM))
            break;
        return false;
    }
#endif
    static thread_local char buffer[1 << 17];
    for (;;) {
        ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        for (ssize_t off = 0; off < n;) {
            const ssize_t w = ::write(out, buffer + off, size_t(n - off));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            off += w;
        }
    }
}

} // namespace

bool CopyFileInto(const fs::path &from, const fs::path &to, QString *reason)
{
    // The source was checked by the walk; O_NOFOLLOW refuses a link put there since,
    // O_NONBLOCK a FIFO.
    Fd in(::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    if (in.fd < 0)
        return fail(reason, errno);
    struct stat src;
    if (::fstat(in.fd, &src) != 0)
        return fail(reason, errno);
    if (!S_ISREG(src.st_mode)) {
        if (reason)
            *reason = Texts::NotRegularFile;
        return false;
    }
    // Copies stay writable for their owner, so that the next run can replace them.
    const mode_t mode = (src.st_mode & 0777) | S_IRUSR | S_IWUSR;
    Fd out(::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode));
    if (out.fd < 0)
        return fail(reason, errno);
    if (!copyBytes(in.fd, out.fd) || out.close() != 0) {
        const int code = errno;
        ::unlink(to.c_str());
        return fail(reason, code);
    }
    return true;
}

#endif

fs::path MakeBuildDirectory(const fs::path &target, QString *reason)
{
    // Made like any new folder, not with mkdtemp's private mode: the copy's folder gets
    // the permissions every folder made there gets.
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::error_code ec;
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString suffix = QStringLiteral(".zettora-");
        for (int i = 0; i < 6; ++i)
            suffix += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof letters) - 1)]);
        fs::path dir = target;
        dir += ToFsPath(suffix);
        if (fs::create_directory(dir, ec))
            return dir;
        if (ec)
            break;
    }
    if (reason)
        *reason = ec ? QString::fromLocal8Bit(ec.message().c_str()) : LastErrorText(EEXIST);
    return {};
}

bool PutInPlace(const fs::path &built, const fs::path &target, fs::path *old, QString *reason)
{
    old->clear();
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(target, ec);
    if (!fs::exists(there)) {
        fs::rename(built, target, ec);
    } else {
#if defined(Q_OS_LINUX)
        // One step: at every moment the name holds either the old or the new copy.
        if (::renameat2(AT_FDCWD, built.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) == 0) {
            *old = built;
            return true;
        }
        // File systems without the exchange (FAT sticks among them) take two steps.
#endif
        QString why;
        const fs::path aside = MakeBuildDirectory(target, &why);
        if (aside.empty()) {
            if (reason)
                *reason = why;
            return false;
        }
        // The name is taken for the old copy; a link cannot be renamed onto a directory.
        fs::remove(aside, ec);
        if (!ec)
            fs::rename(target, aside, ec);
        if (!ec) {
            fs::rename(built, target, ec);
            if (ec) {
                std::error_code back;
                fs::rename(aside, target, back);
            } else {
                *old = aside;
            }
        }
    }
    if (ec && reason)
        *reason = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

bool RemoveTree(const fs::path &path, QString *reason)
{
    std::error_code ec;
    fs::remove_all(path, ec);
    if (!ec)
        return true;
    // A directory without write permission keeps its entries: open them up and try once
    // more. The iterator never follows links.
    std::error_code walk;
    for (fs::recursive_directory_iterator it(path, walk), end; !walk && it != end; it.increment(walk)) {
        std::error_code status;
        if (it->is_directory(status) && !it->is_symlink(status))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, status);
    }
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, walk);
    ec.clear();
    fs::remove_all(path, ec);
    if (ec && reason)
        *reason = QString::fromLocal8Bit(ec.message().c_str());
    return !ec;
}

bool MakeDestination(const QString &dir, QString *reason)
{
    if (QFileInfo(dir).isDir())
        return true;
    errno = 0;
    if (QDir().mkpath(dir))
        return true;
    if (reason)
        *reason = errno != 0 ? LastErrorText(errno) : QString();
    return false;
}

void RemoveLeftoverTemporaries(const QString &dir)
{
    // "Zet.zettora-XXXXXX" of a copy being built, "Zettora.zip.XXXXXX" of the archive:
    // six characters that mkstemp chose.
    static const QRegularExpression leftover(QStringLiteral("^(Zet\\.zettora-|Zettora\\.zip\\.)[A-Za-z0-9]{6}$"));
    QDirIterator it(dir, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (!leftover.match(info.fileName()).hasMatch() || info.isSymLink())
            continue;
        if (info.isDir())
            RemoveTree(ToFsPath(info.filePath()), nullptr);
        else
            QFile::remove(info.filePath());
    }
}

bool MakeDirectory(const fs::path &path, QString *reason)
{
    std::error_code ec;
    if (fs::create_directory(path, ec))
        return true;
    if (!ec) // it was there already
        return true;
    std::error_code isDir;
    if (ec == std::errc::file_exists && fs::is_directory(path, isDir))
        return true;
    if (reason)
        *reason = QString::fromLocal8Bit(ec.message().c_str());
    return false;
}
