#pragma once

#include <QString>

// What the program asks of the system it runs on.

// The directory of the program file, with a trailing delimiter.
QString ProgramDir();
// The PC name that selects the section of the settings file: USERDOMAIN (any
// case) when set, else the host name.
QString PcName();

// Moves a file or directory to the desktop's trash. Qt on Linux, when it cannot set up
// the trash in the user's data directory, reports success after moving the entry into
// "files" below the current directory; that is caught and undone here, so false means
// the entry is where it was. inTrash, when given, gets where the entry lies now.
bool MoveToTrash(const QString &path, QString *inTrash = nullptr);
// Moves an entry MoveToTrash put at inTrash back to original, which must be free, and
// drops its trash record. False when the entry is gone or original is taken.
bool RestoreFromTrash(const QString &inTrash, const QString &original);
