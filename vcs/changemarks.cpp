/*
 * Turns the NUL-separated output of git status into marks for tasks, the folders above them and
 * other files, and computes them off the calling thread. ComputeChangeMarks asks git for the
 * root's prefix and then for its status; ParseStatus takes the records apart and note files each
 * path. ChangeMarksJob runs this on one thread at a time. The thread fills a result shared with
 * the finished handler, which either starts the queued refresh or takes over the marks and emits
 * marksReady.
 */
#include "vcs/changemarks.h"

#include "collection/layout.h"
#include "util/texts.h"
#include "vcs/gitrunner.h"

#include <QCoreApplication>
#include <QFile>
#include <QThread>

namespace {

// A path from git: the system's bytes.
QString pathOf(const QByteArray &bytes)
{
    return QFile::decodeName(bytes);
}

// x is the state in the index, y the one in the work tree. Both count: "AM" gives Added |
// Modified, 2 | 1 = 3, and '.' adds nothing.
unsigned kindOfXY(char x, char y)
{
    unsigned kinds = 0;
    for (const char c : {x, y}) {
        switch (c) {
        case 'M':
        case 'T':
            kinds |= ChangeMarks::Modified;
            break;
        case 'A':
            kinds |= ChangeMarks::Added;
            break;
        case 'D':
            kinds |= ChangeMarks::Deleted;
            break;
        case 'R':
        case 'C':
            kinds |= ChangeMarks::Renamed;
            break;
        default:
            break;
        }
    }
    // A listed path never gets 0, which would leave its task marked but without a word in the
    // tooltip.
    return kinds ? kinds : unsigned(ChangeMarks::Modified);
}

void note(ChangeMarks &marks, const QString &repoPath, const QString &prefix, unsigned kinds)
{
    // The '/' that ends the prefix keeps siblings out: with "math/", "math2/x" does not match.
    if (!repoPath.startsWith(prefix))
        return;
    const QString rel = repoPath.mid(prefix.size());
    if (rel.isEmpty())
        return;
    // Hidden entries are no part of the tree, but a changed preamble in .book is a
    // change all the same.
    if (rel.startsWith(u'.') || rel.contains(QLatin1String("/."))) {
        marks.otherFiles.append(rel);
        return;
    }
    // "a/b/t/f.tex" inserts "a", "a/b" and "a/b/t". This comes before the task test, so a file in
    // no task marks the folders above it too.
    qsizetype slash = rel.indexOf(u'/');
    while (slash >= 0) {
        marks.topics.insert(rel.left(slash));
        slash = rel.indexOf(u'/', slash + 1);
    }
    const QString task = TaskDirOfRelPath(rel);
    if (task.isEmpty()) {
        marks.otherFiles.append(rel);
        return;
    }
    // A task is no topic of itself.
    marks.topics.remove(task);
    // A new entry starts at 0 and the files of a task add up: one modified and one deleted give 1
    // | 4 = 5.
    marks.tasks[task] |= kinds;
}

} // namespace

QString ChangeMarks::tipFor(const QString &relDir) const
{
    const auto task = tasks.constFind(relDir);
    if (task != tasks.cend()) {
        QStringList words;
        const unsigned k = *task;
        if (k & Conflicted)
            words.append(Texts::ChangeConflicted);
        if (k & Added)
            words.append(Texts::ChangeAdded);
        if (k & Renamed)
            words.append(Texts::ChangeRenamed);
        if (k & Modified)
            words.append(Texts::ChangeModified);
        if (k & Deleted)
            words.append(Texts::ChangeDeleted);
        return Texts::TaskChangedTip(words);
    }
    return topics.contains(relDir) ? Texts::TopicChangedTip : QString();
}

ChangeMarks ParseStatus(const QByteArray &out, const QString &prefix)
{
    ChangeMarks marks;
    marks.valid = true;
    const QList<QByteArray> records = out.split('\0');
    for (qsizetype i = 0; i < records.size(); ++i) {
        const QByteArray &r = records.at(i);
        if (r.size() < 3)
            continue;
        // Fields before the path, by record type; the path may hold blanks.
        int fields = 0;
        unsigned kinds = 0;
        switch (r.at(0)) {
        case '1':
            fields = 8;
            kinds = kindOfXY(r.at(2), r.at(3));
            break;
        case '2':
            fields = 9;
            kinds = kindOfXY(r.at(2), r.at(3)) | ChangeMarks::Renamed;
            break;
        case 'u':
            fields = 10;
            kinds = ChangeMarks::Conflicted;
            break;
        case '?':
            fields = 1;
            kinds = ChangeMarks::Added;
            break;
        default:
            continue; // ignored entries, headers
        }
        qsizetype at = 0;
        // Steps over one blank per field, so at ends on the path's first character: "? a b.tex"
        // gives 2 and the path "a b.tex".
        for (int f = 0; f < fields && at >= 0; ++f) {
            at = r.indexOf(' ', at);
            if (at >= 0)
                ++at;
        }
        if (at < 0)
            continue;
        note(marks, pathOf(r.mid(at)), prefix, kinds);
        // Without this step the source path would be read as a record. Noting it marks the folder
        // the file left as well.
        if (r.at(0) == '2' && i + 1 < records.size()) {
            // The rename's source follows as a record of its own.
            ++i;
            note(marks, pathOf(records.at(i)), prefix, ChangeMarks::Deleted | ChangeMarks::Renamed);
        }
    }
    return marks;
}

ChangeMarks ComputeChangeMarks(const QString &root)
{
    const GitRunner git(root);
    QProcessEnvironment noLocks;
    // git status would otherwise write a refreshed index back, and lock it for that.
    noLocks.insert(QStringLiteral("GIT_OPTIONAL_LOCKS"), QStringLiteral("0"));
    const GitResult prefix = git.run({QStringLiteral("rev-parse"), QStringLiteral("--show-prefix")}, {}, noLocks);
    if (!prefix.ok())
        return {};
    const GitResult status = git.run({QStringLiteral("status"), QStringLiteral("--porcelain=v2"), QStringLiteral("-z"),
                                      QStringLiteral("--untracked-files=all"),
                                      QStringLiteral("--"), QStringLiteral(".")},
                                     {}, noLocks);
    if (!status.ok())
        return {};
    return ParseStatus(status.out, QFile::decodeName(prefix.out.trimmed()));
}

ChangeMarksJob::ChangeMarksJob(QObject *parent)
    : QObject(parent)
{
}

ChangeMarksJob::~ChangeMarksJob()
{
    // A finished handler still queued is dropped with its receiver, so the thread is deleted here.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
}

void ChangeMarksJob::refresh(const QString &root)
{
    // m_thread stays set until the finished handler has run. Only the newest waiting root is kept;
    // one it replaces is never computed.
    if (m_thread) {
        m_pending = root;
        m_hasPending = true;
        return;
    }
    start(root);
}

void ChangeMarksJob::start(const QString &root)
{
    auto result = std::make_shared<ChangeMarks>();
    m_thread = QThread::create([root, result] { *result = ComputeChangeMarks(root); });
    // With this as context the handler runs on the job's own thread, after the result is written.
    connect(m_thread, &QThread::finished, this, [this, result] {
        m_thread->deleteLater();
        m_thread = nullptr;
        if (m_hasPending) {
            m_hasPending = false;
            start(m_pending);
            return;
        }
        m_marks = std::move(*result);
        emit marksReady();
    });
    m_thread->start();
}

void ChangeMarksJob::wait()
{
    while (m_thread) {
        m_thread->wait();
        // Runs the finished handler, which may start the queued refresh.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}
