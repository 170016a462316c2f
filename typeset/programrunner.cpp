#include "typeset/programrunner.h"

#include "util/dialogs.h"
#include "util/platform.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cerrno>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace {

bool isBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// The absolute path a program is started by. A name without a directory comes from
// PATH only: the current directory is never searched. A relative path is taken
// against this program's directory, as the tool directories are; the child's
// working directory (a task directory) never decides which file runs.
QString resolveProgram(const QString &program)
{
#ifdef Q_OS_WIN
    const bool hasDir = program.contains(u'\\') || program.contains(u'/') || program.contains(u':');
#else
    const bool hasDir = program.contains(u'/');
#endif
    if (!hasDir)
        return QStandardPaths::findExecutable(program);
    if (QDir::isAbsolutePath(program))
        return program;
    return QDir::cleanPath(QDir(ProgramDir()).absoluteFilePath(program));
}

// The program's own directory: everything up to and including the last delimiter.
QString programDirectory(const QString &path)
{
    qsizetype cut = path.lastIndexOf(u'/');
#ifdef Q_OS_WIN
    cut = qMax(cut, path.lastIndexOf(u'\\'));
    if (cut < 0)
        cut = path.indexOf(u':');
#endif
    return cut < 0 ? QString() : path.left(cut + 1);
}

// The errno a start would fail with, found before starting, or 0 when none is seen.
int startProblem(const QString &resolved, const QString &workingDir)
{
    if (resolved.isEmpty())
        return ENOENT;
    const QFileInfo prog(resolved);
    if (!prog.exists())
        return ENOENT;
    if (prog.isDir() || !prog.isExecutable())
        return EACCES;
    if (!workingDir.isEmpty()) {
        const QFileInfo dir(workingDir);
        if (!dir.exists())
            return ENOENT;
        if (!dir.isDir())
            return ENOTDIR;
    }
    return 0;
}

// QProcess only gives a text; find the errno whose text it carries. The longest
// match wins so that a short text inside a longer one does not decide.
int errnoFromText(const QString &text)
{
    int best = 0;
    qsizetype bestLength = 0;
    for (int code = 1; code < 256; ++code) {
        const QString candidate = LastErrorText(code);
        if (candidate.size() > bestLength && text.contains(candidate)) {
            best = code;
            bestLength = candidate.size();
        }
    }
    return best;
}

// After a failed start: the errno behind the process's error text. A program that
// exists and may be run but still does not start is most likely no program at all.
int failureCode(const QProcess &process)
{
    const int code = errnoFromText(process.errorString());
    return code != 0 ? code : ENOEXEC;
}

} // namespace

QStringList SplitCommandLine(const QString &parameters)
{
    QStringList args;
    QString current;
    bool inArgument = false;
    bool inQuotes = false;
    const qsizetype n = parameters.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = parameters.at(i);
        if (isBlank(c) && !inQuotes) {
            if (inArgument) {
                args.append(current);
                current.clear();
                inArgument = false;
            }
            ++i;
            continue;
        }
        inArgument = true;
        if (c == u'\\') {
            qsizetype count = 0;
            while (i < n && parameters.at(i) == u'\\') {
                ++count;
                ++i;
            }
            if (i < n && parameters.at(i) == u'"') {
                current.append(QString(count / 2, u'\\'));
                if (count % 2 == 1) {
                    current.append(u'"');
                    ++i;
                }
                // An even count leaves the quote to the branch below.
            } else {
                current.append(QString(count, u'\\'));
            }
            continue;
        }
        if (c == u'"') {
            if (inQuotes && i + 1 < n && parameters.at(i + 1) == u'"') {
                // "" inside quotes is one literal quote and the quotes go on.
                current.append(u'"');
                i += 2;
                continue;
            }
            inQuotes = !inQuotes;
            ++i;
            continue;
        }
        current.append(c);
        ++i;
    }
    if (inArgument)
        args.append(current);
    return args;
}

QString QuotedParameter(const QString &argument)
{
    QString quoted(u'"');
    qsizetype backslashes = 0;
    for (const QChar c : argument) {
        if (c == u'\\') {
            ++backslashes;
            continue;
        }
        if (c == u'"') {
            quoted += QString(backslashes * 2 + 1, u'\\');
            quoted += c;
        } else {
            quoted += QString(backslashes, u'\\');
            quoted += c;
        }
        backslashes = 0;
    }
    // Backslashes before the closing quote would escape it.
    quoted += QString(backslashes * 2, u'\\');
    quoted += u'"';
    return quoted;
}

QString CommandLineText(const QStringList &arguments)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_.,:=+@/\\\\-]+$"));
    QStringList words;
    words.reserve(arguments.size());
    for (const QString &argument : arguments)
        words << (plain.match(argument).hasMatch() ? argument : QuotedParameter(argument));
    return words.join(u' ');
}

int PrepareProgram(QProcess &process, const QString &program, const QStringList &arguments,
                   const QString &workingDir, int showMode,
                   const QProcessEnvironment &extraEnvironment)
{
    const QString resolved = resolveProgram(program);
    const QString directory = workingDir.isEmpty() ? programDirectory(resolved) : workingDir;
    if (const int code = startProblem(resolved, directory))
        return code;

    process.setProgram(resolved);
#ifdef Q_OS_WIN
    // One command line, which the program splits itself by the rules CommandLineText
    // quotes for.
    process.setNativeArguments(CommandLineText(arguments));
    process.setCreateProcessArgumentsModifier(
        [showMode](QProcess::CreateProcessArguments *args) {
            args->flags |= CREATE_NEW_CONSOLE;
            args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
            args->startupInfo->wShowWindow = WORD(showMode);
        });
#else
    Q_UNUSED(showMode);
    process.setArguments(arguments);
#endif
    process.setWorkingDirectory(directory);
    // No child may sit waiting for keyboard input that never comes.
    process.setStandardInputFile(QProcess::nullDevice());
    if (!extraEnvironment.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(extraEnvironment);
        process.setProcessEnvironment(env);
    }
    return 0;
}

bool ProgramStartable(const QString &program)
{
    return startProblem(resolveProgram(program), QString()) == 0;
}

int StartFailureCode(const QProcess &process)
{
    return failureCode(process);
}

QString StartFailureText(int code)
{
    return Texts::StartFailed(code, LastErrorText(code));
}

bool RunProgram(const QString &program, const QStringList &arguments, const QString &workingDir,
                int showMode, Dialogs &dialogs, const QProcessEnvironment &extraEnvironment)
{
    QProcess process;
    int code = PrepareProgram(process, program, arguments, workingDir, showMode, extraEnvironment);
    // Detached: the child is reparented and reaped by the system, and it outlives this
    // object.
    if (code == 0 && !process.startDetached())
        code = failureCode(process);
    if (code == 0)
        return true;
    dialogs.message(StartFailureText(code));
    return false;
}

bool RunProgramAndWait(const QString &program, const QStringList &arguments,
                       const QString &workingDir, int showMode, Dialogs &dialogs,
                       const std::function<void()> &whileWaiting,
                       const QProcessEnvironment &extraEnvironment)
{
    QProcess process;
    if (const int code = PrepareProgram(process, program, arguments, workingDir, showMode, extraEnvironment)) {
        dialogs.message(StartFailureText(code));
        return false;
    }
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.start();
    if (!process.waitForStarted(-1)) {
        dialogs.message(StartFailureText(failureCode(process)));
        return false;
    }
    // How long a wait blocks before the caller's window gets its turn again.
    constexpr int WaitSliceMs = 50;
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(WaitSliceMs)) {
        if (whileWaiting)
            whileWaiting();
    }
    return true;
}
