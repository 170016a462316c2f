#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

class Dialogs;

// Window show modes the callers pass; ignored where the platform has no such thing.
enum ShowMode : int { ShowNormal = 1, Show = 5 };

// Starts program with the parameters split into arguments by the Windows
// command-line rules (never through a shell), in workingDir (empty: the program's
// own directory). A bare name is looked up along PATH only; a relative path is taken
// against this program's own directory, never against workingDir, so a file planted
// in a collection cannot stand in for a tool. The program is started by its absolute
// path, standard input from the null device, output inherited. With wait
// it returns only after the program ended; without, the child is reaped when it ends.
// A failed start is reported through dialogs as the error number, one blank and the
// system's text, and gives false. The exit code is never looked at.
// extraEnvironment entries are added to the program's environment.
bool RunProgram(const QString &program, const QString &parameters, const QString &workingDir,
                int showMode, bool wait, Dialogs &dialogs,
                const QProcessEnvironment &extraEnvironment = QProcessEnvironment());

// The argument list that CommandLineToArgvW makes of a parameter string.
QStringList SplitCommandLine(const QString &parameters);

// The parameter string that SplitCommandLine turns back into exactly this one
// argument: in double quotes, with quotes and the backslashes before them escaped.
// Every path handed to a program goes through it, whatever the path holds.
QString QuotedParameter(const QString &argument);
