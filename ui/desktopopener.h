#pragma once

#include <QString>

class Dialogs;

// The parameter string that the program runner splits back into exactly this one
// argument: in double quotes, with quotes and the backslashes before them escaped.
QString QuotedParameter(const QString &argument);

// Hands a file or folder to the desktop's opener (xdg-open), which picks the program
// for it; not waited for. A failed start is reported by the runner.
bool OpenWithDesktop(const QString &opener, const QString &path, int showMode, Dialogs &dialogs);
