#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <atomic>

// What changed since the last saved version, by task and topic (paths relative to the
// collection root, '/' separated, without trailing delimiter).
struct ChangeMarks {
    enum Kind : unsigned { Modified = 1, Added = 2, Deleted = 4, Renamed = 8, Conflicted = 16 };
    QHash<QString, unsigned> tasks;  // task folder -> kinds of its changed files
    QSet<QString> topics;            // every folder above a changed file
    QStringList otherFiles;          // changed files in no task (templates, wrappers, hidden files)
    bool valid = false;              // false: no answer (no repository, git failed)

    bool isEmpty() const { return tasks.isEmpty() && otherFiles.isEmpty(); }
    // The tooltip for a node: kinds in words for a task, a sentence for a topic, empty
    // for an unchanged one.
    QString tipFor(const QString &relDir) const;
};

// Reads `git status --porcelain=v2 -z` output. prefix is the root's place inside the
// repository (git's --show-prefix, with trailing '/', or empty); paths outside it are
// left out, hidden entries (a part beginning with '.') mark no task or topic.
ChangeMarks ParseStatus(const QByteArray &porcelainV2, const QString &prefix);

// Runs git status for the collection at root (a folder of a work tree) and maps it.
// Takes no lock on the index, so it may run beside a save or a sync.
ChangeMarks ComputeChangeMarks(const QString &root);

// Computes the marks on a thread of its own and reports them; a refresh while one runs
// is queued behind it, so the last answer is always the newest.
class ChangeMarksJob : public QObject
{
    Q_OBJECT
public:
    explicit ChangeMarksJob(QObject *parent = nullptr);
    ~ChangeMarksJob() override;
    void refresh(const QString &root);
    // Blocks until no computation runs (tests, shutdown).
    void wait();
    const ChangeMarks &marks() const { return m_marks; }

signals:
    void marksReady();

private:
    void start(const QString &root);

    QThread *m_thread = nullptr;
    QString m_pending;
    bool m_hasPending = false;
    ChangeMarks m_marks;
};
