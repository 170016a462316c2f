#include "util/platform.h"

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

bool MoveToTrash(const QString &path)
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The home trash lives in the data directory, which a fresh account may lack.
    QDir().mkpath(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
    QString inTrash;
    if (!QFile::moveToTrash(path, &inTrash))
        return false;
    // A trash is ".../Trash/files", ".Trash-UID/files" or ".Trash/UID/files".
    const QFileInfo files(QFileInfo(inTrash).absolutePath());
    const QString above = QFileInfo(files.absolutePath()).fileName();
    const QString twoAbove = QFileInfo(QFileInfo(files.absolutePath()).absolutePath()).fileName();
    if (files.fileName() == QLatin1String("files")
        && (above == QLatin1String("Trash") || above.startsWith(QLatin1String(".Trash-"))
            || twoAbove == QLatin1String(".Trash")))
        return true;
    if (QDir().rename(inTrash, path)) {
        const QString info = files.absolutePath() + QStringLiteral("/info");
        QFile::remove(info + u'/' + QFileInfo(inTrash).fileName() + QStringLiteral(".trashinfo"));
        // Only when empty: what was there before stays.
        QDir().rmdir(info);
        QDir().rmdir(files.absoluteFilePath());
    }
    return false;
#else
    return QFile::moveToTrash(path);
#endif
}
