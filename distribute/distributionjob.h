#pragma once

#include <QString>

// What the command line hands to the copier and the archive.
struct DistributionJob {
    QString sourceRoot;       // the collection root, ending with the delimiter
    QString destDir;          // the chosen directory
    bool noSolutions = false; // /s, /u
    bool onlyPdf = false;     // /p
};
