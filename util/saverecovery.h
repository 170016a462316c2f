#pragma once

#include <QList>
#include <QString>

class Dialogs;

// A file written in place (its identity must stay: a hard link, another owner, a folder
// that takes no new file) is neither old nor new while it is written. Its old content
// goes first into the user's state folder, outside the collection, and is removed once
// the write is done; what a killed or crashed run left there is named at the next start.

// Whether a process of that id still runs: what it left half-done is its own business
// until it is gone.
bool ProcessRunning(qint64 pid);
qint64 CurrentProcessId();

// ~/.local/state/zettora (XDG_STATE_HOME when set), without trailing delimiter.
QString RecoveryDir();

// The old content of one file being written in place, kept until done() or kept().
class SaveRecovery
{
public:
    SaveRecovery() = default;
    SaveRecovery(const SaveRecovery &) = delete;
    SaveRecovery &operator=(const SaveRecovery &) = delete;
    // Removes the record unless keep() was called.
    ~SaveRecovery();

    // Writes old (the file's content) and the file's path into the state folder,
    // durably. False with the system's reason.
    bool begin(const QString &path, const QByteArray &old, QString *error);
    // Where the old content lies.
    QString oldTextFile() const { return m_oldText; }
    // The write failed and the old content could not be put back: the record stays and
    // is named at the next start.
    void keep() { m_keep = true; }

private:
    QString m_oldText;
    QString m_marker;
    bool m_keep = false;
};

struct UnfinishedSave {
    QString path;        // the file that was being written
    QString oldTextFile; // its old content
};

// The records left by runs that ended while writing (their process is gone).
QList<UnfinishedSave> UnfinishedSaves();
// Names every unfinished save in one message, once: the records are marked as told,
// the old texts stay where they are.
void ReportUnfinishedSaves(Dialogs &dialogs);
