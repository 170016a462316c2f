#include "util/platform.h"

#include "util/safewrite.h"
#include "util/stringutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QProcessEnvironment>
#include <QSysInfo>

QString ProgramDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return IncludeBackslash(QDir::toNativeSeparators(dir));
}

QString PcName()
{
    // Windows matches environment names without regard to case; do the same here.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys()) {
        if (key.compare(QLatin1String("userdomain"), Qt::CaseInsensitive) == 0)
            return env.value(key);
    }
    return QSysInfo::machineHostName();
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
namespace {

// The trash's information file names where the entry came from, as the file system's
// bytes escaped like a URL; Qt writes them unescaped, so "Zins %41 b" would be restored
// as "Zins A b". The Path value is encoded in place when it is the original path (or, in
// a trash at the top of another file system, its part below that top) as it is; anything
// else stays as Qt wrote it.
void EncodeTrashInfoPath(const QString &infoFile, const QString &original)
{
    QByteArray bytes;
    if (!ReadRegularFile(infoFile, 64 * 1024, bytes))
        return;
    const qsizetype key = bytes.indexOf("\nPath=");
    if (key < 0)
        return;
    const qsizetype from = key + 6;
    // Matched as a whole rather than as a line: a name may hold a line break.
    const QByteArray raw = QFile::encodeName(original);
    QList<QByteArray> values{raw};
    for (qsizetype i = raw.indexOf('/'); i >= 0; i = raw.indexOf('/', i + 1))
        values.append(raw.mid(i + 1));
    for (const QByteArray &value : values) {
        if (value.isEmpty() || bytes.mid(from, value.size() + 1) != value + '\n')
            continue;
        const QByteArray encoded = value.toPercentEncoding("/");
        if (encoded != value)
            WriteFileSafely(infoFile, bytes.left(from) + encoded + bytes.mid(from + value.size()));
        return;
    }
}

} // namespace
#endif

bool MoveToTrash(const QString &path, QString *trashedAt)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The home trash lives in the data directory, which a fresh account may lack.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    const QString original = QFileInfo(path).absoluteFilePath();
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    if (trashedAt)
        *trashedAt = inTrash;
    // A trash is ".../Trash/files", ".Trash-UID/files" or ".Trash/UID/files".
    const QFileInfo files(QFileInfo(inTrash).absolutePath());
    const QString above = QFileInfo(files.absolutePath()).fileName();
    const QString twoAbove = QFileInfo(QFileInfo(files.absolutePath()).absolutePath()).fileName();
    if (files.fileName() == QLatin1String("files")
        && (above == QLatin1String("Trash") || above.startsWith(QLatin1String(".Trash-"))
            || twoAbove == QLatin1String(".Trash"))) {
        const QString info = files.absolutePath() + QStringLiteral("/info/") + QFileInfo(inTrash).fileName()
            + QStringLiteral(".trashinfo");
        EncodeTrashInfoPath(info, original);
        return true;
    }
    if (QDir().rename(inTrash, path)) {
        const QString info = files.absolutePath() + QStringLiteral("/info");
        QFile::remove(info + u'/' + QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo"));
        // Only when empty: what was there before stays.
        QDir().rmdir(info);
        QDir().rmdir(files.absoluteFilePath());
    }
    return false;
#else
    return QFile::moveToTrash(path, trashedAt);
#endif
}

bool RestoreFromTrash(const QString &inTrash, const QString &original)
{
    const QFileInfo entry(inTrash);
    if (inTrash.isEmpty() || (!entry.exists() && !entry.isSymLink()))
        return false;
    const QFileInfo target(original);
    if (target.exists() || target.isSymLink())
        return false;
    if (!QDir().rename(inTrash, original))
        return false;
    // ".../files/NAME" is described by ".../info/NAME.trashinfo".
    const QString files = entry.absolutePath();
    QFile::remove(QFileInfo(files).absolutePath() + QStringLiteral("/info/") + entry.fileName()
                  + QStringLiteral(".trashinfo"));
    return true;
}
