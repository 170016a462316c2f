#include "util/safewrite.h"

#include "util/saverecovery.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <limits>

#ifndef Q_OS_WIN
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Qt's text for a failed file operation, unless it is only "Unknown error": then the
// system's reason from errno (a full disk must say so).
QString reasonOf(const QFileDevice &file, int code)
{
    const QString text = file.errorString();
    const bool vague = text.isEmpty() || text == QCoreApplication::translate("QIODevice", "Unknown error");
    return vague && code != 0 ? LastErrorText(code) : text;
}

// Writes data into an open QSaveFile and renames it into place; the system's reason
// in *error when either fails, and then the target is untouched.
bool writeAndCommit(QSaveFile &file, const QByteArray &data, QString *error)
{
    errno = 0;
    if (file.write(data) != data.size() || !file.flush()) {
        setError(error, reasonOf(file, errno));
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        setError(error, reasonOf(file, errno));
        return false;
    }
    return true;
}

#ifndef Q_OS_WIN

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

bool writeAll(int fd, const QByteArray &data)
{
    const char *p = data.constData();
    qint64 left = data.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

// Puts data into the open file from its start and cuts it there, durably.
bool overwrite(int fd, const QByteArray &data)
{
    return ::lseek(fd, 0, SEEK_SET) == 0 && writeAll(fd, data) && ::ftruncate(fd, data.size()) == 0
        && ::fsync(fd) == 0;
}

// For a file whose identity a rename would lose: the inode stays, so its owner, group,
// mode and other links stay with it. The old content is kept in the user's state folder
// meanwhile, never beside the file: a folder may take no new file, and a hidden copy in
// the collection would travel into every copy of it.
bool writeInPlace(const QString &path, const QByteArray &data, QString *error)
{
    QByteArray old;
    QString reason;
    if (!ReadRegularFile(path, std::numeric_limits<qint64>::max(), old, &reason)) {
        setError(error, reason);
        return false;
    }
    const int fd = ::open(nativeName(path).constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setError(error, LastErrorText(errno));
        return false;
    }
    // Not touched before its old content is safe.
    SaveRecovery recovery;
    if (!recovery.begin(path, old, &reason)) {
        ::close(fd);
        setError(error, Texts::NoRecoveryCopy(reason));
        return false;
    }
    if (overwrite(fd, data)) {
        ::close(fd);
        return true;
    }
    const int code = errno;
    // The old content fitted before, so it fits again; the record stays if it does not.
    const bool restored = overwrite(fd, old);
    ::close(fd);
    if (restored) {
        setError(error, LastErrorText(code));
    } else {
        recovery.keep();
        setError(error, LastErrorText(code) + Texts::CrLf + Texts::BackupKept(recovery.oldTextFile()));
    }
    return false;
}

#endif

} // namespace

#ifndef Q_OS_WIN
int OpenRegularFile(const QString &path, struct stat *st, QString *error)
{
    // Without blocking: opening a FIFO for reading would wait for a writer.
    const int fd = ::open(nativeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        setError(error, LastErrorText(errno));
        return -1;
    }
    if (::fstat(fd, st) != 0) {
        setError(error, LastErrorText(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st->st_mode)) {
        setError(error, S_ISDIR(st->st_mode) ? LastErrorText(EISDIR) : Texts::NotARegularFile);
        ::close(fd);
        return -1;
    }
    return fd;
}
#endif

bool ReadRegularFile(const QString &path, qint64 maxSize, QByteArray &bytes, QString *error, bool *tooLarge)
{
    if (tooLarge)
        *tooLarge = false;
    const auto refuseSize = [&](qint64 size) {
        if (tooLarge)
            *tooLarge = true;
        setError(error, Texts::FileTooLarge(size, maxSize));
        return false;
    };
#ifndef Q_OS_WIN
    struct stat st;
    const int fd = OpenRegularFile(path, &st, error);
    if (fd < 0)
        return false;
    if (st.st_size > maxSize) {
        ::close(fd);
        return refuseSize(st.st_size);
    }
    QByteArray out;
    // A sparse file may claim far more than it will give; grow from a modest start.
    out.reserve(qsizetype(std::min<qint64>(st.st_size, 64 * 1024 * 1024)));
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::read(fd, chunk, sizeof chunk);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setError(error, LastErrorText(errno));
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        // A file that grows while it is read is bounded all the same.
        if (qint64(n) > maxSize - out.size()) {
            ::close(fd);
            return refuseSize(out.size() + n);
        }
        out.append(chunk, n);
        // The size the file had when opened is all there is to read: no further read
        // to find the end (a search over thousands of small sources saves one call
        // each). A file of no stated size (a pseudo file) is read to its end.
        if (st.st_size > 0 && out.size() == st.st_size)
            break;
    }
    ::close(fd);
    bytes = out;
    return true;
#else
    const QFileInfo info(path);
    if (info.exists() && !info.isFile()) {
        setError(error, Texts::NotARegularFile);
        return false;
    }
    if (info.size() > maxSize)
        return refuseSize(info.size());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, file.errorString());
        return false;
    }
    QByteArray out = file.read(maxSize);
    if (file.error() != QFileDevice::NoError) {
        setError(error, file.errorString());
        return false;
    }
    if (!file.atEnd())
        return refuseSize(file.size());
    bytes = out;
    return true;
#endif
}

namespace {

// All of in into out, in pieces: pictures and PDFs of tasks are small, a large file
// is not read at once.
bool copyBytes(QFile &in, QFileDevice &out)
{
    constexpr qint64 Chunk = 64 * 1024;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), Chunk);
        if (got < 0 || out.write(buffer.constData(), got) != got)
            return false;
        if (got == 0)
            return in.error() == QFileDevice::NoError;
    }
}

} // namespace

bool CopyFileWhole(const QString &from, const QString &to, CopyFlush flush)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    if (flush == CopyFlush::ToDisk) {
        QSaveFile out(to);
        out.setDirectWriteFallback(false);
        if (!out.open(QIODevice::WriteOnly))
            return false;
        if (!copyBytes(in, out)) {
            out.cancelWriting();
            return false;
        }
        return out.commit();
    }
    const QFileInfo target(to);
    const QString temporary = target.absolutePath() + QStringLiteral("/.") + target.fileName()
        + QStringLiteral(".zettora-part");
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        // A leftover of a copy that was cut short.
        QFile::remove(temporary);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return false;
    }
    bool ok = copyBytes(in, out);
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    std::error_code error;
    if (ok)
        std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                                std::filesystem::path(to.toStdU16String()), error);
    if (!ok || error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}

bool WriteFileSafely(const QString &path, const QByteArray &data, QString *error)
{
#ifndef Q_OS_WIN
    struct stat st;
    const bool exists = ::stat(nativeName(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
    // A rename would leave the other names with the old text.
    if (exists && st.st_nlink > 1)
        return writeInPlace(path, data, error);
#else
    const QFileInfo old(path);
    const bool exists = old.exists();
#endif

    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) {
#ifndef Q_OS_WIN
        const int code = errno;
        // A colleague's folder that takes no new file, holding a file this user may
        // write: the file itself is written.
        if (exists && (code == EACCES || code == EPERM) && ::access(nativeName(path).constData(), W_OK) == 0)
            return writeInPlace(path, data, error);
#endif
        setError(error, reasonOf(file, errno));
        return false;
    }
    if (exists) {
#ifndef Q_OS_WIN
        // The exact mode bits from the file's status: QFile's permissions would mix in
        // whether this user may write it, which makes a read-only file writable for root.
        const int fd = file.handle();
        struct stat temp;
        if (::fstat(fd, &temp) == 0 && (temp.st_uid != st.st_uid || temp.st_gid != st.st_gid)
            && ::fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Only the owner's own process or root may give a file away: the new file
            // would belong to this user and lock its owner out.
            file.cancelWriting();
            return writeInPlace(path, data, error);
        }
        // After fchown, which clears the set-id bits.
        ::fchmod(fd, st.st_mode & 07777);
#else
        file.setPermissions(old.permissions());
#endif
    }
    return writeAndCommit(file, data, error);
}
