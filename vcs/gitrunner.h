#pragma once

#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// What one git run gave back. Output is kept as bytes: paths in it are the system's
// bytes and file contents are the collection's, in whatever encoding they are.
struct GitResult {
    bool started = false;
    bool canceled = false;
    int startError = 0; // errno of a failed start
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
    bool ok() const { return started && !canceled && exitCode == 0; }
};

// Why git refused, read from its (LC_ALL=C) error output.
enum class GitProblem { None, NotStarted, Canceled, AccessDenied, NoNetwork, IndexLocked, DiskFull,
                        Diverged, NoRemoteRepository, Other };

// Runs git through the program runner: never a shell, each argument passed as it is
// (paths always after "--" or inside a "rev:path" argument), never waiting for a
// password: no terminal prompt, no askpass program, ssh in batch mode. Credentials stay
// with git's helpers and the ssh agent. Messages come in English (LC_ALL=C) so that
// they can be read; the collection's files are never touched by that.
class GitRunner
{
public:
    explicit GitRunner(QString workDir);
    const QString &workDir() const { return m_workDir; }

    // keepGoing is asked every few milliseconds while git runs; false stops git.
    GitResult run(const QStringList &args, const std::function<bool()> &keepGoing = {},
                  const QProcessEnvironment &extra = QProcessEnvironment()) const;

    // Whether the git program can be started at all. Without it the version features
    // stay hidden.
    static bool Available();

private:
    QString m_workDir;
};

GitProblem ClassifyGitFailure(const GitResult &result);
// The German message for a failed run: the reason named, and what to do about it.
QString GitFailureText(const GitResult &result);
// The last non-empty line git wrote to its error output, for a message.
QString GitErrorLine(const GitResult &result);
