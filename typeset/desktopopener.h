#pragma once

#include "typeset/programrunner.h"

#include <QString>

class Dialogs;

// Hands a file or folder to the desktop's opener (xdg-open), which picks the program
// for it; not waited for. A failed start is reported by the runner.
bool OpenWithDesktop(const QString &opener, const QString &path, int showMode, Dialogs &dialogs);

// An end message that says what was made and where, with "OK" and a button that opens
// path (a folder, a PDF) in the desktop's program for it.
void TellAndOfferToOpen(const QString &text, const QString &button, const QString &path, const QString &opener,
                        Dialogs &dialogs);
