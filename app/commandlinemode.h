#pragma once

#include <QString>
#include <QStringList>

class Dialogs;

// The one-shot run without a main window: copy or archive the collection.
struct CommandLineRun {
    QChar switchChar;
    bool onlyPdf = false;
    bool noSolutions = false;
    QString sourceRoot; // from ".\Zettora.ini" [Paths] root, else the program's directory
    QString destDir;    // chosen by the user; empty when cancelled
};

// Runs the command-line mode for the given parameters. workingDir is where
// ".\Zettora.ini" is looked for. Returns what was decided, for callers and tests.
CommandLineRun RunCommandLine(const QStringList &params, const QString &workingDir,
                              const QString &programDir, Dialogs &dialogs);
