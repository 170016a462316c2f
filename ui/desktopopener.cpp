/*
 * Quotes a path as a single argument and has the program runner start the desktop's opener with
 * it.
 */
#include "ui/desktopopener.h"

#include "typeset/programrunner.h"

QString QuotedParameter(const QString &argument)
{
    QString quoted(u'"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes are held back until the next character decides: one before a quote becomes
        // three, two for itself and one for the quote, while one before a letter stays one.
        if (c == u'"') {
            quoted += QString(backslashes * 2 + 1, u'\\');
            quoted += c;
        } else {
            quoted += QString(backslashes, u'\\');
            quoted += c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote would escape it.
    quoted += QString(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

bool OpenWithDesktop(const QString &opener, const QString &path, int showMode, Dialogs &dialogs)
{
    return RunProgram(opener, QuotedParameter(path), QString(), showMode, false, dialogs);
}
