#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

class QProcess;

class Dialogs;

// Window show modes the callers pass; ignored where the platform has no such thing.
enum ShowMode : int { ShowNormal = 1, Show = 5 };

// Starts program with these arguments (never through a shell), in workingDir (empty: the program's
// own directory). A bare name is looked up along PATH only; a relative path is taken
// against this program's own directory, never against workingDir, so a file planted
// in a collection cannot stand in for a tool. The program is started by its absolute
// path, standard input from the null device, output inherited. It returns at once; the
// child is reaped when it ends. A failed start is reported through dialogs as the error
// number, one blank and the system's text, and gives false. The exit code is never
// looked at. extraEnvironment entries are added to the program's environment.
bool RunProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
                int showMode, Dialogs &dialogs,
                const QProcessEnvironment &extraEnvironment = QProcessEnvironment());

// As RunProgram, but returns only after the program ended; while it runs whileWaiting
// (if any) is called every few milliseconds, so a progress window can repaint and take
// a cancel click. The program itself is never stopped; it is still waited for to the end.
bool RunProgramAndWait(const QString &program, const QStringList &arguments,
                       const QString &workingDir, int showMode, Dialogs &dialogs,
                       const std::function<void()> &whileWaiting,
                       const QProcessEnvironment &extraEnvironment = QProcessEnvironment());

// For callers that run programs without waiting on each (batch builds): sets process
// up exactly as RunProgram starts a program, after the same checks. Returns 0, or the
// error number the start would fail with; nothing is shown.
int PrepareProgram(QProcess &process, const QString &program, const QStringList &arguments,
                   const QString &workingDir, int showMode,
                   const QProcessEnvironment &extraEnvironment = QProcessEnvironment());
// The error number behind a start that failed after PrepareProgram.
int StartFailureCode(const QProcess &process);
// Whether the program could be started: found the way RunProgram looks for it, and
// executable. Lets a long run name missing tools before its first step.
bool ProgramStartable(const QString &program);
// RunProgram's message for a start that failed with this error number.
QString StartFailureText(int code);

// Arguments travel as lists. Only a program started on Windows gets one command line,
// which it splits itself: CommandLineText is that line, and also how a run's record and
// the batch file show the arguments.

// The argument list that CommandLineToArgvW makes of a parameter string.
QStringList SplitCommandLine(const QString &parameters);

// The parameter string that SplitCommandLine turns back into exactly this one
// argument: in double quotes, with quotes and the backslashes before them escaped.
QString QuotedParameter(const QString &argument);

// The arguments joined by blanks, each that SplitCommandLine would not read back as
// it is (blanks, quotes, characters a command interpreter acts on, empty) through
// QuotedParameter: SplitCommandLine gives the list back.
QString CommandLineText(const QStringList &arguments);
