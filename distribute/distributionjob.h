#pragma once

#include <QString>

// What the command line hands to the copier and the archive.
struct DistributionJob {
    QString sourceRoot;       // the collection root, ending with the delimiter
    QString destDir;          // the chosen directory
    bool noSolutions = false; // /s, /u
    bool onlyPdf = false;     // /p
    // The chosen directory did not exist and the user agreed to have it made: made
    // only once the command has accepted the place. Never a directory that vanished
    // since (a stick pulled out would be made anew on the system disk).
    bool createDestDir = false;
    // What opens the result's folder in the file manager when the user asks for it.
    QString desktopOpener = QStringLiteral("xdg-open");
};
