#pragma once

#include "typeset/programrunner.h"

#include <QString>

class Dialogs;

// Hands a file or folder to the desktop's opener (xdg-open), which picks the program
// for it; not waited for. A failed start is reported by the runner.
bool OpenWithDesktop(const QString &opener, const QString &path, int showMode, Dialogs &dialogs);

// Whether the desktop has a program for files of this MIME type. Only a plain xdg-open
// is asked (through xdg-mime, beside it or on the PATH); another opener, or no clear
// answer, counts as yes, so that nothing is refused on a guess.
bool DesktopHasProgramFor(const QString &opener, const QString &mimeType);

// An end message that says what was made and where, with "OK" and a button that opens
// path (a folder, a PDF) in the desktop's program for it.
void TellAndOfferToOpen(const QString &text, const QString &button, const QString &path, const QString &opener,
                        Dialogs &dialogs);
