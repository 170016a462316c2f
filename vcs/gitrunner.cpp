/*
 * Runs git as a child process in an environment that keeps it from asking questions, gathers its
 * output and turns a failure into a message. GitRunner::run fills a GitResult step by step: a
 * start error or started, then output, cancellation and exit code. ClassifyGitFailure tests these
 * first and only then searches the English error text. GitFailureText maps the kind found to a
 * message and falls back on git's last useful error line.
 */
#include "vcs/gitrunner.h"

#include "typeset/programrunner.h"
#include "util/texts.h"

#include <QProcess>
#include <QRegularExpression>

namespace {

const QString GitProgram = QStringLiteral("git");

QProcessEnvironment gitEnvironment(const QProcessEnvironment &extra)
{
    QProcessEnvironment env;
    env.insert(QStringLiteral("GIT_TERMINAL_PROMPT"), QStringLiteral("0"));
    // Empty: git asks no helper program for a password (and then fails, which is told).
    env.insert(QStringLiteral("GIT_ASKPASS"), QString());
    env.insert(QStringLiteral("SSH_ASKPASS"), QString());
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    env.insert(QStringLiteral("LANGUAGE"), QString());
    // Merges and commits get their messages as arguments; no editor may open.
    env.insert(QStringLiteral("GIT_EDITOR"), QStringLiteral("true"));
    env.insert(QStringLiteral("GIT_MERGE_AUTOEDIT"), QStringLiteral("no"));
    env.insert(QStringLiteral("GIT_PAGER"), QStringLiteral("cat"));
    const QProcessEnvironment system = QProcessEnvironment::systemEnvironment();
    // ssh reads a passphrase from the terminal itself unless told not to. A teacher's
    // own ssh setting stays.
    if (!system.contains(QStringLiteral("GIT_SSH_COMMAND")) && !system.contains(QStringLiteral("GIT_SSH")))
        env.insert(QStringLiteral("GIT_SSH_COMMAND"), QStringLiteral("ssh -o BatchMode=yes"));
    // Inserted last, so a caller's value replaces a setting of the same name above.
    env.insert(extra);
    return env;
}

bool errorSays(const QByteArray &err, const char *what)
{
    return err.contains(what);
}

} // namespace

GitRunner::GitRunner(QString workDir)
    : m_workDir(std::move(workDir))
{
}

bool GitRunner::Available()
{
    return ProgramStartable(GitProgram);
}

GitResult GitRunner::run(const QStringList &args, const std::function<bool()> &keepGoing,
                         const QProcessEnvironment &extra) const
{
    GitResult result;
    QProcess process;
    // A nonzero code means git cannot be started. started stays false, which ClassifyGitFailure
    // reports as NotStarted.
    if (const int code = PrepareProgram(process, GitProgram, args, m_workDir, ShowNormal,
                                        gitEnvironment(extra))) {
        result.startError = code;
        return result;
    }
    process.start();
    if (!process.waitForStarted(-1)) {
        result.startError = StartFailureCode(process);
        return result;
    }
    result.started = true;
    // How long a wait blocks before keepGoing is asked again.
    constexpr int WaitSliceMs = 50;
    // The state is tested first because waitForFinished also returns false for a process that has
    // already ended, and the loop would then never stop.
    while (process.state() != QProcess::NotRunning && !process.waitForFinished(WaitSliceMs)) {
        result.out += process.readAllStandardOutput();
        result.err += process.readAllStandardError();
        if (keepGoing && !keepGoing()) {
            result.canceled = true;
            // git cannot ignore a kill, so the wait after it needs no time limit. What git wrote
            // until then is kept.
            process.kill();
            process.waitForFinished(-1);
            break;
        }
    }
    // Fetches what arrived after the last pass. A run that ends within the first slice never
    // enters the loop's body and gets its whole output here.
    result.out += process.readAllStandardOutput();
    result.err += process.readAllStandardError();
    // A crashed process has no exit code of its own; -1 keeps ok() false.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// The first match wins, so the order counts: "Unable to create '.git/index.lock': No space left on
// device" is DiskFull, though it names the lock too.
GitProblem ClassifyGitFailure(const GitResult &r)
{
    if (!r.started)
        return GitProblem::NotStarted;
    if (r.canceled)
        return GitProblem::Canceled;
    // git writes progress and hints to its error output as well, so the text there is searched
    // only after a nonzero exit.
    if (r.exitCode == 0)
        return GitProblem::None;
    const QByteArray &e = r.err;
    if (errorSays(e, "No space left on device") || errorSays(e, "Disk quota exceeded"))
        return GitProblem::DiskFull;
    if (errorSays(e, "index.lock") || errorSays(e, ".lock': File exists"))
        return GitProblem::IndexLocked;
    // The bracket belongs to ssh's refusal of a key. A plain "Permission denied" for a file does
    // not match and ends as Other.
    if (errorSays(e, "Permission denied (publickey") || errorSays(e, "Authentication failed")
        || errorSays(e, "could not read Username") || errorSays(e, "could not read Password")
        || errorSays(e, "terminal prompts disabled") || errorSays(e, "Host key verification failed")
        || errorSays(e, "The requested URL returned error: 401")
        || errorSays(e, "The requested URL returned error: 403"))
        return GitProblem::AccessDenied;
    if (errorSays(e, "Could not resolve host") || errorSays(e, "Could not resolve hostname")
        || errorSays(e, "Connection refused") || errorSays(e, "Network is unreachable")
        || errorSays(e, "Connection timed out") || errorSays(e, "No route to host")
        || errorSays(e, "Failed to connect") || errorSays(e, "Operation timed out"))
        return GitProblem::NoNetwork;
    if (errorSays(e, "[rejected]") || errorSays(e, "non-fast-forward") || errorSays(e, "fetch first")
        || errorSays(e, "have diverged") || errorSays(e, "Not possible to fast-forward"))
        return GitProblem::Diverged;
    // git puts the address between "repository '" and "' does not exist", so the two parts are
    // looked for separately.
    if (errorSays(e, "does not appear to be a git repository") || errorSays(e, "Repository not found")
        || (errorSays(e, "repository '") && errorSays(e, "' does not exist")))
        return GitProblem::NoRemoteRepository;
    return GitProblem::Other;
}

QString GitErrorLine(const GitResult &r)
{
    const QStringList lines = QString::fromLocal8Bit(r.err).split(u'\n', Qt::SkipEmptyParts);
    // Searched from the end: "error: failed" followed by "hint: pull first" gives "error: failed".
    // Output with nothing but hints gives an empty string.
    for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
        const QString line = it->trimmed();
        if (!line.isEmpty() && !line.startsWith(QLatin1String("hint:")))
            return line;
    }
    return QString();
}

QString GitFailureText(const GitResult &r)
{
    switch (ClassifyGitFailure(r)) {
    case GitProblem::None:
        return QString();
    case GitProblem::NotStarted:
        return Texts::GitNotStarted(StartFailureText(r.startError));
    case GitProblem::Canceled:
        return Texts::GitCanceled;
    case GitProblem::AccessDenied:
        return Texts::GitAccessDenied;
    case GitProblem::NoNetwork:
        return Texts::GitNoNetwork;
    case GitProblem::IndexLocked: {
        // Takes the lock file's path from between the quotes in git's message, so the text can
        // name the very file. Without a match the usual index lock is named.
        static const QRegularExpression lockFile(QStringLiteral("'([^']*\\.lock)'"));
        const auto m = lockFile.match(QString::fromLocal8Bit(r.err));
        return Texts::GitLocked(m.hasMatch() ? m.captured(1) : QStringLiteral(".git/index.lock"));
    }
    case GitProblem::DiskFull:
        return Texts::GitDiskFull;
    case GitProblem::Diverged:
        return Texts::GitDiverged;
    case GitProblem::NoRemoteRepository:
        return Texts::GitNoRemoteRepository;
    case GitProblem::Other:
        break;
    }
    // Only Other gets here; the other kinds have returned their own text.
    return Texts::GitFailed(GitErrorLine(r));
}
