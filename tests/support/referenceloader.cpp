/*
 * Walks a collection directory depth first and appends topics, tasks, link tasks and sources to a
 * CollectionTree; file names that do not decode go to the LoadReport. LoadCollectionReference
 * clears the tree, runs a Loader over the root and sorts the result. The Loader keeps its own
 * stack: run takes the next entry of the top frame, addEntry decides which node it becomes, and
 * enter pushes a frame for a directory to be listed. Resolved paths travel beside the displayed
 * ones, so containment in the root and cycles are judged by real location while nodes keep the
 * path they were reached by.
 */
#include "referenceloader.h"

#include "collection/treeloader.h"

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "collection/loadrules.h"
#include "util/stringutil.h"
#include "util/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <vector>

#ifndef Q_OS_WIN
#include <dirent.h>
#endif

namespace {

// Names that are not UTF-8: the Qt listing drops them without a word, so they are
// looked for in the raw listing.
QList<QByteArray> undecodableNames(const QString &dir)
{
    QList<QByteArray> bad;
#ifndef Q_OS_WIN
    if (DIR *d = ::opendir(QFile::encodeName(dir).constData())) {
        while (const dirent *e = ::readdir(d)) {
            const QByteArray raw(e->d_name);
            // Dot names are left out because enter skips them as well, so a hidden file is not
            // reported as skipped.
            if (!raw.startsWith('.') && !raw.isValidUtf8())
                bad.append(raw);
        }
        ::closedir(d);
    }
#else
    Q_UNUSED(dir);
#endif
    return bad;
}

struct Entry {
    QString name;
    QFileInfo info;
};

// One directory being listed: the walk keeps these on its own stack.
struct Frame {
    TreeNode *parent = nullptr;
    QString dir; // with trailing delimiter
    // Resolved path; enter compares it to find a directory that is already open.
    QString canonical;
    // True once a symlink or a link file was crossed on the way here. A further link is then added
    // as a node but not listed.
    bool throughLink = false;
    std::vector<Entry> entries;
    size_t next = 0;
};

class Loader
{
public:
    Loader(CollectionTree &tree, LoadReport &report, const std::atomic<bool> *cancel)
        : m_tree(tree)
        , m_report(report)
        , m_cancel(cancel)
    {
        const QString root = ExcludeBackslash(tree.rootDir());
        // An empty path has no canonical form, so an empty root is resolved as the current
        // directory.
        m_canonicalRoot = QFileInfo(root.isEmpty() ? QStringLiteral(".") : root).canonicalFilePath();
    }

    void run(const QString &dirIn, TreeNode *parent)
    {
        const QString dir = IncludeBackslash(dirIn);
        enter(parent, dir, QFileInfo(ExcludeBackslash(dir)).canonicalFilePath(), false);
        while (!m_stack.empty()) {
            // Polled before each entry; on cancel the nodes appended so far stay in the tree.
            if (m_cancel && m_cancel->load(std::memory_order_relaxed)) {
                m_report.canceled = true;
                return;
            }
            Frame &f = m_stack.back();
            if (f.next == f.entries.size()) {
                m_stack.pop_back();
                continue;
            }
            // The index moves on before the entry is handled, so the walk resumes with the
            // following one when it returns to this frame.
            const Entry e = f.entries[f.next++];
            // f may dangle once something is pushed.
            const Frame copy{f.parent, f.dir, f.canonical, f.throughLink, {}, 0};
            addEntry(copy, e);
        }
    }

private:
    void enter(TreeNode *parent, const QString &dir, const QString &canonical, bool throughLink)
    {
        // The canonical path of a missing directory is empty: a link with a vanished target keeps
        // its node but gets no children.
        if (canonical.isEmpty() || !IsInsideCanonicalRoot(canonical, m_canonicalRoot))
            return;
        // The stack holds just the ancestors, so a link back to one of them stops here, while a
        // directory reached by two separate branches is listed under both.
        for (const Frame &f : m_stack) {
            if (f.canonical == canonical)
                return; // already being listed on this branch
        }
        Frame f;
        f.parent = parent;
        f.dir = dir;
        f.canonical = canonical;
        f.throughLink = throughLink;
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            if (name.startsWith(u'.'))
                continue;
            f.entries.push_back({name, it.fileInfo()});
        }
        for (const QByteArray &raw : undecodableNames(dir))
            m_report.skippedNames.append(relative(dir) + EscapeRawName(raw));
        m_stack.push_back(std::move(f));
    }

    QString relative(const QString &dir) const { return dir.mid(m_tree.rootDir().size()); }

    // Symlinks count only when their target lies inside the root.
    bool linkInside(const QFileInfo &info) const
    {
        return !info.isSymLink() || IsInsideCanonicalRoot(info.canonicalFilePath(), m_canonicalRoot);
    }

    bool isReadableFile(const QFileInfo &info) const { return info.isFile() && linkInside(info); }

    void addEntry(const Frame &f, const Entry &e)
    {
        const QFileInfo &info = e.info;
        const QString path = f.dir + e.name;
        if (info.isDir()) {
            if (!linkInside(info)) {
                // Shown, but nothing out there is listed or worked on through it.
                if (!e.name.startsWith(u'_'))
                    m_tree.append(f.parent, e.name, path, NodeKind::Topic);
                return;
            }
            const bool viaSymlink = info.isSymLink();
            if (e.name.startsWith(u'_')) {
                addTask(f, e.name, viaSymlink);
                return;
            }
            TreeNode *node = m_tree.append(f.parent, e.name, path, NodeKind::Topic);
            if (viaSymlink && f.throughLink)
                return; // a link found through a link is not followed again
            // Only a symlink needs resolving. For a plain directory the resolved parent plus the
            // name is already canonical.
            enter(node, IncludeBackslash(path),
                  viaSymlink ? info.canonicalFilePath() : f.canonical + u'/' + e.name,
                  f.throughLink || viaSymlink);
            return;
        }
        if (!isReadableFile(info))
            return;
        // Files directly in the root have no parent node and are dropped, as are those below a
        // node of level 0.
        if (f.parent && f.parent->level() > 0 && IsSourceLabel(e.name))
            m_tree.append(f.parent, e.name, path, NodeKind::Source);
    }

    // A directory with a leading "_" becomes a node only if it has a description file. A link file
    // with a non-empty first line can then replace path, kind and canonical path before the node
    // is appended.
    void addTask(const Frame &f, const QString &name, bool viaSymlink)
    {
        const QString taskDir = f.dir + name + PathDelim;
        const QFileInfo diz(taskDir + Layout::DescriptionFile);
        if (!diz.exists())
            return;
        QString label = isReadableFile(diz) ? ReadFirstLine(diz.filePath()) : QString();
        if (label.isEmpty())
            label = name; // an empty or unreadable description still needs a label

        QString path = f.dir + name;
        QString canonical = viaSymlink ? QFileInfo(path).canonicalFilePath() : f.canonical + u'/' + name;
        bool isLink = viaSymlink;
        NodeKind kind = NodeKind::Task;
        bool listContents = !(viaSymlink && f.throughLink);
        const QFileInfo dirFile(taskDir + Layout::LinkFile);
        if (dirFile.exists()) {
            const QString line = isReadableFile(dirFile) ? ReadFirstLine(dirFile.filePath()) : QString();
            if (!line.isEmpty()) {
                isLink = true;
                kind = NodeKind::LinkTask;
                const QString target = LinkTargetInRoot(m_tree.rootDir(), line);
                const QString targetCanonical = target.isEmpty() ? QString() : QFileInfo(target).canonicalFilePath();
                // A target inside the root that does not exist takes the else branch: the node
                // points at it, and enter then returns on the empty canonical path. A target
                // outside leaves path at the link's own directory.
                if (target.isEmpty()
                    || (!targetCanonical.isEmpty() && !IsInsideCanonicalRoot(targetCanonical, m_canonicalRoot))) {
                    // Outside the root: shown like a link whose target is gone, and
                    // nothing out there is listed or worked on through it.
                    listContents = false;
                } else {
                    path = target;
                    // "Analysis\_002" stays a link task; "Analysis" has no leading "_" and becomes
                    // a topic.
                    if (!QFileInfo(ExcludeBackslash(target)).fileName().startsWith(u'_'))
                        kind = NodeKind::Topic; // a link to a topic is no task
                    canonical = targetCanonical;
                    if (f.throughLink)
                        listContents = false; // not followed again
                }
            }
        }
        TreeNode *node = m_tree.append(f.parent, label, path, kind);
        if (listContents)
            enter(node, IncludeBackslash(path), canonical, f.throughLink || isLink);
    }

    CollectionTree &m_tree;
    LoadReport &m_report;
    const std::atomic<bool> *m_cancel;
    QString m_canonicalRoot;
    std::vector<Frame> m_stack;
};

} // namespace

LoadReport LoadCollectionReference(CollectionTree &tree)
{
    LoadReport report;
    tree.clear();
    Loader(tree, report, nullptr).run(tree.rootDir(), nullptr);
    // Directory listings come in no fixed order, so the tree is comparable only once sorted.
    tree.sortAll();
    return report;
}
