#include "collection/treeloader.h"

#include "collection/collectiontree.h"
#include "collection/dirlisting.h"
#include "collection/layout.h"
#include "collection/loadrules.h"
#include "util/stringutil.h"
#include "util/workers.h"

#include <QStringBuilder>
#include <QThread>

#include <utility>
#include <vector>

namespace {

// Deep stacks list by full path instead of keeping every directory on the way open.
constexpr size_t kMaxOpenDirs = 100;

// An open directory, let go of with its frame.
class DirFd
{
public:
    DirFd() = default;
    DirFd(const DirFd &) = delete;
    DirFd &operator=(const DirFd &) = delete;
    DirFd(DirFd &&o) noexcept : fd(std::exchange(o.fd, -1)) {}
    DirFd &operator=(DirFd &&o) noexcept
    {
        if (this != &o) {
            CloseDirectory(fd);
            fd = std::exchange(o.fd, -1);
        }
        return *this;
    }
    ~DirFd() { CloseDirectory(fd); }
    int fd = -1;
};

// One directory being listed: the walk keeps these on its own stack, so a deep or
// long-chained collection costs heap, never the call stack.
struct Frame {
    TreeNode *parent = nullptr;
    int parentLevel = -1;      // level of parent; -1 at the top
    QString dir;               // with trailing delimiter
    NativePath nativeDir;      // the same for the system, with trailing delimiter
    QString canonical;         // resolved path, derived from the parent's
    bool named = false;        // dir is the parent's path: its nodes keep their names only
    bool throughLink = false;  // reached through a link task or a directory symlink
    DirFd handle;              // open while its entries are worked on, for relative opens
    std::vector<DirEntry> entries;
    size_t next = 0;
};

// A link shows a task when its target's last component is a task directory's name.
bool NamesTask(const QString &target)
{
    QStringView t(target);
    if (t.endsWith(PathDelim))
        t.chop(1);
    return IsTaskName(t.mid(t.lastIndexOf(PathDelim) + 1));
}

// What is known about an entry after its symlink (if any) has been looked at.
struct Kind {
    EntryType type = EntryType::Other;
    bool viaSymlink = false;
    bool outsideDir = false; // a symlink to a directory outside the root
    QString canonical;       // only for symlinks
};

class Loader
{
public:
    Loader(CollectionTree &tree, LoadReport &report, const std::atomic<bool> *cancel,
           QString canonicalRoot)
        : m_tree(tree)
        , m_report(report)
        , m_cancel(cancel)
        , m_canonicalRoot(std::move(canonicalRoot))
    {
    }

    static QString canonicalRootOf(const CollectionTree &tree)
    {
        const QString root = ExcludeBackslash(tree.rootDir());
        return CanonicalPath(ToNativePath(root.isEmpty() ? QStringLiteral(".") : root));
    }

    // The directories below the first one are handed out here instead of being walked.
    void deferSubtreesTo(std::vector<Frame> *deferred) { m_deferred = deferred; }
    const QString &firstCanonical() const { return m_firstCanonical; }

    // Walks one deferred directory whose parent directory resolved to parentCanonical.
    void runSubtree(const QString &parentCanonical, Frame frame)
    {
        Frame above; // only for the loop guard: the branch starts above the subtree
        above.canonical = parentCanonical;
        m_stack.push_back(std::move(above));
        m_stack.push_back(std::move(frame));
        walk();
    }

    void run(const QString &dirIn, TreeNode *parent)
    {
        const QString dir = IncludeBackslash(dirIn);
        const NativePath nativeDir = ToNativePath(dir);
        const QString canonical = CanonicalPath(nativeDir);
        if (canonical.isEmpty() || !IsInsideCanonicalRoot(canonical, m_canonicalRoot))
            return;
        Frame root;
        root.parent = parent;
        root.parentLevel = parent ? parent->level() : -1;
        root.dir = dir;
        root.nativeDir = nativeDir;
        root.canonical = canonical;
        root.named = parent && NodePath(parent) == dir;
        if (!list(root, -1, nullptr))
            return;
        m_firstCanonical = canonical;
        m_stack.push_back(std::move(root));
        walk();
    }

private:
    void walk()
    {
        while (!m_stack.empty()) {
            if (m_cancel && m_cancel->load(std::memory_order_relaxed)) {
                m_report.canceled = true;
                return;
            }
            Frame &f = m_stack.back();
            if (f.next >= f.entries.size()) {
                m_stack.pop_back();
                continue;
            }
            // Moved out: pushing a frame below may move the stack's storage.
            const DirEntry e = std::move(f.entries[f.next++]);
            if (f.next == f.entries.size())
                f.entries = {}; // done with the names
            addEntry(m_stack.size() - 1, e);
        }
    }

    int *keepFd(Frame &f) { return m_stack.size() < kMaxOpenDirs ? &f.handle.fd : nullptr; }

    bool list(Frame &f, int parentFd, const NativePath *name)
    {
        m_undecodable.clear();
        f.handle = DirFd();
        if (!ListDirectory({f.nativeDir, parentFd, name}, f.entries, &m_undecodable, keepFd(f)))
            return false;
        reportUndecodable(f.dir);
        return true;
    }

    void reportUndecodable(const QString &dir)
    {
        for (const QByteArray &raw : std::as_const(m_undecodable))
            m_report.skippedNames.append(dir.mid(m_tree.rootDir().size()) + EscapeRawName(raw));
        m_undecodable.clear();
    }

    bool onBranch(const QString &canonical) const
    {
        for (const Frame &f : m_stack) {
            if (f.canonical == canonical)
                return true;
        }
        return false;
    }

    Kind kindOf(const NativePath &path, EntryType type)
    {
        Kind k;
        k.type = type;
        if (type != EntryType::Symlink)
            return k;
        k.viaSymlink = true;
        const ResolvedLink link = ResolveLink(path);
        // Broken, or leading out of the root: nothing of it is read or listed.
        if (link.canonical.isEmpty() || !IsInsideCanonicalRoot(link.canonical, m_canonicalRoot)) {
            k.outsideDir = !link.canonical.isEmpty() && link.type == EntryType::Dir;
            k.type = EntryType::Other;
            return k;
        }
        k.type = link.type;
        k.canonical = link.canonical;
        return k;
    }

    TreeNode *append(const Frame &f, const QString &label, const QString &name, NodeKind kind)
    {
        if (f.named)
            return m_tree.appendNamed(f.parent, label, name, kind);
        return m_tree.append(f.parent, label, QString(f.dir % name), kind);
    }

    void addSource(const Frame &f, const QString &name)
    {
        if (!f.parent || f.parentLevel <= 0 || !IsSourceLabel(name))
            return;
        // Every task has these two: one shared text for all of them.
        const QString &shared = name == Layout::ProblemSource ? Layout::ProblemSource
            : name == Layout::SolutionSource                   ? Layout::SolutionSource
                                                               : name;
        append(f, shared, shared, NodeKind::Source);
    }

    void addEntry(size_t frameIndex, const DirEntry &e)
    {
        const Frame &f = m_stack[frameIndex];
        if (e.type == EntryType::File) {
            addSource(f, e.name);
            return;
        }
        if (e.type != EntryType::Dir && e.type != EntryType::Symlink)
            return;
        const NativePath name = ToNativeName(e.name);
        const NativePath native = f.nativeDir + name;
        const Kind kind = kindOf(native, e.type);
        if (kind.type == EntryType::File) {
            addSource(f, e.name);
            return;
        }
        if (kind.outsideDir && !IsTaskName(e.name)) {
            // Shown like a link whose target is gone: a topic with nothing below it.
            append(f, e.name, e.name, NodeKind::Topic);
            return;
        }
        if (kind.type != EntryType::Dir)
            return;
        if (IsTaskName(e.name)) {
            addTask(frameIndex, e.name, name, native, kind);
            return;
        }
        TreeNode *node = append(f, e.name, e.name, NodeKind::Topic);
        if (kind.viaSymlink && f.throughLink)
            return; // a link found through a link is not followed again
        Frame child;
        child.parent = node;
        child.parentLevel = f.parentLevel + 1;
        child.dir = f.dir % e.name % PathDelim;
        child.named = true;
        child.nativeDir = native + NativePath(1, '/');
        child.canonical = kind.viaSymlink ? kind.canonical : QString(f.canonical % u'/' % e.name);
        child.throughLink = f.throughLink || kind.viaSymlink;
        if (kind.viaSymlink && onBranch(child.canonical))
            return; // leads back into what is being listed
        if (list(child, f.handle.fd, &name))
            push(std::move(child));
    }

    // "Aufgabe.diz" or "Aufgabe.dir" in a task's listing: present, and whether it may be read.
    struct TaskFile {
        bool present = false;
        bool readable = false;
    };
    TaskFile taskFile(const std::vector<DirEntry> &entries, const NativePath &taskNative,
                      const QString &name)
    {
        TaskFile t;
        for (const DirEntry &e : entries) {
            if (e.name != name)
                continue;
            if (e.type == EntryType::Symlink) {
                const ResolvedLink link = ResolveLink(taskNative + ToNativeName(name));
                t.present = !link.canonical.isEmpty();
                t.readable = link.type == EntryType::File
                    && IsInsideCanonicalRoot(link.canonical, m_canonicalRoot);
            } else {
                t.present = true;
                t.readable = e.type == EntryType::File;
            }
            break;
        }
        return t;
    }

    void addTask(size_t frameIndex, const QString &name, const NativePath &nativeName,
                 const NativePath &native, const Kind &kind)
    {
        const Frame &f = m_stack[frameIndex];
        // One listing of the task directory answers both file tests and, for a plain
        // task, gives its children.
        Frame child;
        child.nativeDir = native + NativePath(1, '/');
        m_undecodable.clear();
        if (!ListDirectory({child.nativeDir, f.handle.fd, &nativeName}, child.entries, &m_undecodable,
                           keepFd(child)))
            return;
        const TaskFile diz = taskFile(child.entries, child.nativeDir, Layout::DescriptionFile);
        if (!diz.present)
            return;
        QString label = diz.readable ? ReadFirstLineQuickly(child.nativeDir, m_dizName, child.handle.fd)
                                     : QString();
        if (label.isEmpty())
            label = name; // an empty or unreadable description still needs a label

        QString target; // where a link leads, kept whole as the node's path
        NodeKind nodeKind = NodeKind::Task;
        child.canonical = kind.viaSymlink ? kind.canonical : QString(f.canonical % u'/' % name);
        bool isLink = kind.viaSymlink;
        bool listContents = !(kind.viaSymlink && f.throughLink);
        bool relist = false;
        bool linkFile = false;
        const TaskFile dirFile = taskFile(child.entries, child.nativeDir, Layout::LinkFile);
        if (dirFile.present) {
            const QString line = dirFile.readable
                ? ReadFirstLineQuickly(child.nativeDir, m_linkName, child.handle.fd)
                : QString();
            if (!line.isEmpty()) {
                isLink = true;
                linkFile = true;
                nodeKind = NodeKind::LinkTask;
                const LinkTarget link = FollowLinkLine(m_tree.rootDir(), m_canonicalRoot, line);
                if (link.outside) {
                    // Shown like a link whose target is gone, and nothing out there is
                    // listed or worked on through it.
                    listContents = false;
                } else {
                    target = link.path;
                    if (!NamesTask(target))
                        nodeKind = NodeKind::Topic; // shows a topic's contents
                    child.canonical = link.canonical;
                    child.nativeDir = IncludeDelimiter(ToNativePath(link.path));
                    relist = true;
                    if (f.throughLink)
                        listContents = false; // not followed again
                }
            }
        }
        const bool throughLink = f.throughLink || isLink;
        const int level = f.parentLevel + 1;
        TreeNode *node = target.isEmpty() ? append(f, label, name, nodeKind)
                                          : m_tree.append(f.parent, label, target, nodeKind);
        if (linkFile)
            m_tree.setLinkDirName(node, name);
        if (!listContents || child.canonical.isEmpty() || onBranch(child.canonical))
            return;
        child.parent = node;
        child.parentLevel = level;
        child.dir = target.isEmpty() ? QString(f.dir % name % PathDelim) : IncludeBackslash(target);
        child.named = true;
        child.throughLink = throughLink;
        if (relist) {
            child.entries.clear();
            if (!list(child, -1, nullptr))
                return;
        } else {
            reportUndecodable(child.dir);
        }
        push(std::move(child));
    }

    void push(Frame &&frame)
    {
        if (!m_deferred || m_stack.size() != 1) {
            m_stack.push_back(std::move(frame));
            return;
        }
        // Waiting subtrees keep their directory open only up to a bound.
        if (m_deferred->size() >= kMaxOpenDirs)
            frame.handle = DirFd();
        m_deferred->push_back(std::move(frame));
    }

    static NativePath IncludeDelimiter(const NativePath &p)
    {
        if (p.endsWith('/'))
            return p;
        return p + NativePath(1, '/');
    }

    CollectionTree &m_tree;
    LoadReport &m_report;
    const std::atomic<bool> *m_cancel;
    QString m_canonicalRoot;
    std::vector<Frame> m_stack;
    std::vector<Frame> *m_deferred = nullptr;
    QString m_firstCanonical;
    QList<QByteArray> m_undecodable;
    const NativePath m_dizName = ToNativeName(Layout::DescriptionFile);
    const NativePath m_linkName = ToNativeName(Layout::LinkFile);
};

} // namespace

void LoadDirTree(CollectionTree &tree, const QString &dir, TreeNode *parent, LoadReport *report,
                 const std::atomic<bool> *cancel)
{
    LoadReport local;
    LoadReport &out = report ? *report : local;
    const QString canonicalRoot = Loader::canonicalRootOf(tree);
    Loader first(tree, out, cancel, canonicalRoot);
    // Subtrees of different directories touch different nodes only, so they can be
    // walked side by side; a tree that tells a view about every append cannot.
    const int threads = tree.hasObserver() ? 1 : qBound(1, QThread::idealThreadCount(), 4);
    std::vector<Frame> subtrees;
    if (threads > 1)
        first.deferSubtreesTo(&subtrees);
    first.run(dir, parent);
    if (subtrees.empty())
        return;

    // Each subtree reports into its own slot; joined in order, the report reads as if
    // one walk had made it.
    std::vector<LoadReport> parts(subtrees.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i = next++; i < subtrees.size(); i = next++) {
            Loader(tree, parts[i], cancel, canonicalRoot).runSubtree(first.firstCanonical(),
                                                                     std::move(subtrees[i]));
        }
    };
    RunWorkers(threads, work);
    for (const LoadReport &part : parts) {
        out.skippedNames += part.skippedNames;
        out.canceled = out.canceled || part.canceled;
    }
}

LoadReport LoadCollection(CollectionTree &tree, const std::atomic<bool> *cancel)
{
    LoadReport report;
    tree.clear();
    // Taken before the walk: a change made while it runs counts as one after it.
    tree.setLoadedAt(QDateTime::currentDateTime());
    LoadDirTree(tree, tree.rootDir(), nullptr, &report, cancel);
    if (report.canceled)
        return report;
    // New nodes are collapsed with closed topic icons already: nothing to collapse.
    tree.sortAll();
    return report;
}
