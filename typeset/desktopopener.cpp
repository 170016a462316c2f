/*
 * Starts the desktop's opener through RunProgram and can ask xdg-mime whether a type has a default
 * program. Opening does not ask by itself, so a caller that wants to know must do so first. The
 * question blocks for up to about four seconds: 3000 ms for the answer and 1000 ms after a kill.
 */
#include "typeset/desktopopener.h"

#include "typeset/programrunner.h"
#include "util/dialogs.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

bool OpenWithDesktop(const QString &opener, const QString &path, int showMode, Dialogs &dialogs)
{
    return RunProgram(opener, {path}, QString(), showMode, dialogs);
}

bool DesktopHasProgramFor(const QString &opener, const QString &mimeType)
{
    const QFileInfo openerFile(opener);
    if (openerFile.fileName() != QStringLiteral("xdg-open"))
        return true;
    QString mime = openerFile.isAbsolute() ? openerFile.dir().filePath(QStringLiteral("xdg-mime")) : QString();
    if (mime.isEmpty() || !QFileInfo(mime).isExecutable())
        mime = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    if (mime.isEmpty())
        return true;
    QProcess query;
    query.setStandardInputFile(QProcess::nullDevice());
    query.setStandardErrorFile(QProcess::nullDevice());
    query.start(mime, {QStringLiteral("query"), QStringLiteral("default"), mimeType});
    // A hung query is no answer.
    if (!query.waitForFinished(3000)) {
        query.kill();
        query.waitForFinished(1000);
        return true;
    }
    if (query.exitStatus() != QProcess::NormalExit || query.exitCode() != 0)
        return true;
    // xdg-mime prints the name of the default program's desktop entry, so only a normal exit with
    // blank output means no.
    return !query.readAllStandardOutput().trimmed().isEmpty();
}

void TellAndOfferToOpen(const QString &text, const QString &button, const QString &path, const QString &opener,
                        Dialogs &dialogs)
{
    // OK stands at 0 in the list and button at 1.
    if (dialogs.choose(text, {Texts::Ok, button}, 0, 0) == 1)
        OpenWithDesktop(opener, path, ShowNormal, dialogs);
}
