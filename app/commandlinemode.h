#pragma once

#include <QString>
#include <QStringList>

class Dialogs;

// The one-shot run without a main window: copy or archive the collection.
struct CommandLineRun {
    QChar switchChar;
    bool onlyPdf = false;
    bool noSolutions = false;
    QString sourceRoot; // see CommandLineRoot
    QString destDir;    // chosen by the user; empty when cancelled
};

// The collection the command line works on: "[Paths] root" of ".\Zettora.ini" in the
// working directory when that file exists (empty: the working directory); else the
// root of this PC's section in the settings beside the program, as the window reads
// it; else the program's directory. Ends with the delimiter.
QString CommandLineRoot(const QString &workingDir, const QString &programDir, const QString &pcName);

// Runs the command-line mode for the given parameters. workingDir is where
// ".\Zettora.ini" is looked for. Returns what was decided, for callers and tests.
CommandLineRun RunCommandLine(const QStringList &params, const QString &workingDir,
                              const QString &programDir, Dialogs &dialogs);
