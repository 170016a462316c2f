#pragma once

#include <QChar>
#include <QStringList>

class Dialogs;

// What the command line asks for, decided before any window exists.
struct StartSwitches {
    QChar letter = u'H';   // chosen switch letter, upper case; 'H' shows the usage
    bool onlyPdf = false;  // "/p" given as one of exactly two parameters
};

// Parses the parameters (without the program name). Only the character after the
// slash counts, in any case; "/p" combines with C, S, U and Z.
StartSwitches ParseSwitches(const QStringList &params);

enum class StartMode { Window, CommandLine };
StartMode DecideMode(const QStringList &params);

// Start flags of the window mode: set only by exactly one parameter /w, /b or /x.
struct StartFlags {
    bool webAtStart = false;
    bool bookAtStart = false;
    bool ebookAtStart = false;
};
StartFlags WindowStartFlags(const QStringList &params);

void ShowUsage(Dialogs &dialogs);
