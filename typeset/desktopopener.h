#pragma once

#include "typeset/programrunner.h"

#include <QString>

class Dialogs;

// Hands a file or folder to the desktop's opener (xdg-open), which picks the program
// for it; not waited for. A failed start is reported by the runner.
bool OpenWithDesktop(const QString &opener, const QString &path, int showMode, Dialogs &dialogs);
