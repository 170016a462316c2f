#pragma once

#include <QChar>
#include <QString>
#include <QStringList>

#include <span>

class Dialogs;
class TreeNode;
struct ProgramValues;

// What the command line asks for, decided before any window exists.
struct StartSwitches {
    QChar letter = u'H';   // chosen switch letter, upper case; 'H' shows the usage
    bool onlyPdf = false;  // "/p" given as one of exactly two parameters
};

// Parses the parameters (without the program name). Only the character after the
// slash counts, in any case; "/p" combines with the switches the table marks for it.
StartSwitches ParseSwitches(const QStringList &params);

enum class StartMode { Window, CommandLine };
StartMode DecideMode(const QStringList &params);

// Start flags of the window mode: set only by exactly one parameter naming a window
// switch of the table (/w, /b, /x).
struct StartFlags {
    bool webAtStart = false;
    bool bookAtStart = false;
    bool ebookAtStart = false;
};
StartFlags WindowStartFlags(const QStringList &params);
// True when a window switch asked for a generator at the start.
bool AnyStartFlag(const StartFlags &flags);

// What a switch does once its mode has started.
enum class SwitchAction {
    Usage,        // shows the usage and ends
    Distribute,   // copies or zips the collection (distribute/ tells the kinds apart)
    Publish,      // runs a generator over the loaded tree at the window's first activation
};

// One start switch; adding a switch means adding a row to StartSwitchTable().
struct StartSwitch {
    QChar letter;                     // upper case
    StartMode mode;
    bool alone;                       // accepted as the only parameter
    bool withOnlyPdf;                 // combines with /p
    bool StartFlags::*flag;           // window switches: the flag it sets, else null
    SwitchAction action;
    void (*publish)(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs);
    const QString *usage;             // its line in the usage text, null when unlisted
};
std::span<const StartSwitch> StartSwitchTable();
// The row for an upper-case letter; null for a letter no switch has.
const StartSwitch *FindSwitch(QChar letter);
// True when the switch runs a copy or an archive from the command line.
bool RunsDistribution(QChar letter);

// The usage text: the head line and the table's usage lines, joined by LF CR.
QString UsageText();
void ShowUsage(Dialogs &dialogs);
