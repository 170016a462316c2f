#include "distribute/filecopy.h"

#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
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

bool CopyFileReplacing(const fs::path &from, const fs::path &to, QString *reason)
{
    std::error_code ec;
    if (fs::copy_file(from, to, fs::copy_options::overwrite_existing, ec))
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

bool CopyFileReplacing(const fs::path &from, const fs::path &to, QString *reason)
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

    // Every copy is written under a temporary name and renamed: a copy cut short, even
    // by a kill, never leaves a torn file under the final name.
    struct stat old;
    const bool exists = ::lstat(to.c_str(), &old) == 0;
    if (!exists && errno != ENOENT)
        return fail(reason, errno);
    if (exists && S_ISDIR(old.st_mode))
        return fail(reason, EISDIR);
    if (exists && S_ISREG(old.st_mode)) {
        if ((old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            return fail(reason, EACCES);
        // Asks the system whether the file may be written, without changing it.
        Fd probe(::open(to.c_str(), O_WRONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
        if (probe.fd < 0)
            return fail(reason, errno);
    }
    std::string temp = to.native() + ".zettora-XXXXXX";
    Fd out(::mkstemp(temp.data()));
    if (out.fd < 0 && errno == ENAMETOOLONG) {
        // A name near the limit has no room for the suffix; a short hidden name in the
        // same directory serves as well.
        temp = to.parent_path().native() + "/.zettora-XXXXXX";
        out.fd = ::mkstemp(temp.data());
    }
    if (out.fd < 0)
        return fail(reason, errno);
    const mode_t keep = exists && S_ISREG(old.st_mode) ? (old.st_mode & 07777) : mode;
    if (::fchmod(out.fd, keep) != 0 || !copyBytes(in.fd, out.fd) || out.close() != 0
        || ::rename(temp.c_str(), to.c_str()) != 0) {
        const int code = errno;
        ::unlink(temp.c_str());
        return fail(reason, code);
    }
    return true;
}

#endif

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

void RemoveLeftoverTemporaries(const QString &dir, bool subdirectories)
{
    // "name.zettora-XXXXXX" of the file copy, "Zettora.zip.XXXXXX" of libzip: six
    // characters that mkstemp chose.
    static const QRegularExpression leftover(
        QStringLiteral("(\\.zettora-|^Zettora\\.zip\\.)[A-Za-z0-9]{6}$"));
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System,
                    subdirectories ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QFileInfo info = it.nextFileInfo();
        if (leftover.match(info.fileName()).hasMatch() && !info.isSymLink())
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
