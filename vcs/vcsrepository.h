#pragma once

#include "util/dialogs.h"
#include "vcs/changemarks.h"
#include "vcs/gitrunner.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// Who a version is by: git's user.name and user.email.
struct Identity {
    QString name;
    QString email;
    bool complete() const { return !name.trimmed().isEmpty() && !email.trimmed().isEmpty(); }
};

// One saved version of a task or topic, as the history shows it.
struct Version {
    struct FileChange {
        char status = 'M';  // git's letter: A, M, D, R, T
        QString path;       // relative to the repository's top, at this version
        QString oldPath;    // before this version (a rename's source), else path
    };
    QString hash;
    QDateTime when;
    QString author;
    QString email;
    QString message;
    QString dir;              // the task folder at this version, relative to the top
    QList<FileChange> files;  // the task's files this version changed
};

// The collection at root as a git work tree: setting it up, saving versions, the
// history of a task and going back to an older version. Every failure is told through
// dialogs in German and leaves the collection as it was.
class VcsRepository
{
public:
    // root: the collection's folder, with or without its trailing delimiter.
    VcsRepository(const QString &root, Dialogs &dialogs);

    const QString &root() const { return m_root; }
    const GitRunner &git() const { return m_git; }
    Dialogs &dialogs() const { return m_dialogs; }

    // Whether root lies in a git work tree.
    bool isRepository() const;
    // Makes root a repository: attributes that keep every file byte for byte, the
    // ignore list for LaTeX's scratch files, and a first version of everything. The
    // author is taken from git's settings, else from ifMissing (kept in the repository).
    bool setUp(const Identity &ifMissing = {});

    Identity identity() const;
    // Kept in the repository's own settings, never in the user's.
    bool setIdentity(const Identity &identity);

    // The server's address ("origin"), empty when none is set.
    QString serverAddress() const;
    // Sets the server and publishes every version there.
    bool connectToServer(const QString &address, Dialogs::Progress *progress = nullptr);
    // Clones address into folder (new or empty). False after a message.
    static bool Clone(const QString &address, const QString &folder, Dialogs &dialogs,
                      Dialogs::Progress *progress = nullptr);

    // What changed since the last version (synchronously; the tree uses ChangeMarksJob).
    ChangeMarks changes() const;
    // The changed tasks by their labels, then other changed files by path.
    QStringList changedEntries(const ChangeMarks &marks) const;
    // A task's label: its Aufgabe.diz now, else as last saved; the folder's path
    // without either.
    QString labelOf(const QString &relTaskDir) const;

    // Saves every change as a new version. False after a message (nothing changed,
    // author unknown, git refused).
    bool saveVersion(const QString &message);
    // As saveVersion, without the "nothing changed" message: true when nothing changed.
    bool saveChangesIfAny(const QString &message);

    // The versions of a task (relTaskDir, following renames of its files) or a topic,
    // newest first.
    QList<Version> history(const QString &relDir, bool task) const;
    // A file's bytes at a version; path relative to the top.
    bool fileAt(const QString &hash, const QString &topPath, QByteArray &bytes) const;
    // What a version changed in one of the task's files (by name, "Aufgabe.tex"), as
    // unified diff lines, decoded as the editor decodes the file; FileUnchanged's text
    // when the version left it alone.
    QStringList diffOf(const Version &version, const QString &fileName) const;
    // Writes the task's files as they were at version back into relTaskDir (files the
    // version did not have are removed) and saves that as a new version.
    bool restore(const QString &relTaskDir, const Version &version);

    QString currentBranch() const;
    // root's place below the top: git's --show-prefix ("" or "A/B/").
    QString prefix() const;

    // Shows the failure's German text; false.
    bool fail(const GitResult &result) const;
    GitResult run(const QStringList &args, Dialogs::Progress *progress = nullptr) const;

private:
    bool commitAll(const QString &message);
    bool writeScaffold();

    QString m_root;
    GitRunner m_git;
    Dialogs &m_dialogs;
};
