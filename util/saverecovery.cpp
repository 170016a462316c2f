#include "util/saverecovery.h"

#include "util/dialogs.h"
#include "util/safewrite.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <atomic>
#include <cerrno>

#ifndef Q_OS_WIN
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#else
#include <QStandardPaths>
#endif

namespace {

// The marker beside an old text names the file it belongs to; ".gemeldet" once the
// user has been told.
const QString MarkerSuffix = QStringLiteral(".ziel");
const QString ToldSuffix = QStringLiteral(".gemeldet");

} // namespace

qint64 CurrentProcessId()
{
#ifndef Q_OS_WIN
    return qint64(::getpid());
#else
    return QCoreApplication::applicationPid();
#endif
}

bool ProcessRunning(qint64 pid)
{
#ifndef Q_OS_WIN
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
#else
    Q_UNUSED(pid);
    return false;
#endif
}

namespace {

bool writeDurably(const QString &path, const QByteArray &bytes, QString *error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace

QString RecoveryDir()
{
#ifndef Q_OS_WIN
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (!QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return base + QStringLiteral("/zettora");
#else
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Zettora/state");
#endif
}

SaveRecovery::~SaveRecovery()
{
    if (m_keep || m_marker.isEmpty())
        return;
    // The marker first: a record without it is only an old text nobody is told about.
    QFile::remove(m_marker);
    QFile::remove(m_oldText);
}

bool SaveRecovery::begin(const QString &path, const QByteArray &old, QString *error)
{
    static std::atomic<int> counter{0};
    const QString dir = RecoveryDir();
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = dir + QStringLiteral(": ") + LastErrorText(errno);
        return false;
    }
#ifndef Q_OS_WIN
    // Sources of the collection: for this user's eyes only.
    ::chmod(QFile::encodeName(dir).constData(), 0700);
#endif
    // The file's own name last, so the old text opens as what it is.
    const QString stem = dir + u'/' + QString::number(CurrentProcessId()) + u'-' + QString::number(++counter) + u'-'
        + QFileInfo(path).fileName();
    if (!writeDurably(stem, old, error))
        return false;
    // The path as the system spells it: any name comes back exactly.
    if (!writeDurably(stem + MarkerSuffix, QFile::encodeName(QFileInfo(path).absoluteFilePath()), error)) {
        QFile::remove(stem);
        return false;
    }
    m_oldText = stem;
    m_marker = stem + MarkerSuffix;
    return true;
}

QList<UnfinishedSave> UnfinishedSaves()
{
    QList<UnfinishedSave> out;
    const QDir dir(RecoveryDir());
    const QStringList markers = dir.entryList({u'*' + MarkerSuffix}, QDir::Files, QDir::Name);
    for (const QString &marker : markers) {
        const QString oldText = dir.filePath(marker.chopped(MarkerSuffix.size()));
        // A run of this program that is still writing is not reported.
        if (ProcessRunning(marker.section(u'-', 0, 0).toLongLong()))
            continue;
        QByteArray path;
        if (!ReadRegularFile(dir.filePath(marker), 64 * 1024, path))
            continue;
        out.append({QFile::decodeName(path), oldText});
    }
    return out;
}

void ReportUnfinishedSaves(Dialogs &dialogs)
{
    const QList<UnfinishedSave> unfinished = UnfinishedSaves();
    if (unfinished.isEmpty())
        return;
    QStringList items;
    for (const UnfinishedSave &save : unfinished)
        items.append(Texts::UnfinishedSaveItem(save.path, save.oldTextFile));
    dialogs.warning(Texts::UnfinishedSaves(items));
    for (const UnfinishedSave &save : unfinished)
        QFile::rename(save.oldTextFile + MarkerSuffix, save.oldTextFile + ToldSuffix);
}
