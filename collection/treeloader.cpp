#include "collection/treeloader.h"

#include "collection/collectiontree.h"
#include "collection/dirlisting.h"
#include "collection/layout.h"
#include "collection/loadrules.h"
#include "util/stringutil.h"

#include <QStringBuilder>

#include <vector>

namespace {

// One directory being listed: the walk keeps these on its own stack, so a deep or
// long-chained collection costs heap, never the call stack.
struct Frame {
    TreeNode *parent = nullptr;
    int parentLevel = -1;      // level of parent; -1 at the top
    QString dir;               // with trailing delimiter
    NativePath nativeDir;      // the same for the system, with trailing delimiter
    QString canonical;         // resolved path, derived from the parent's
    bool throughLink = false;  // reached through a link task or a directory symlink
    std::vector<DirEntry> entries;
    size_t next = 0;
};

// What is known about an entry after its symlink (if any) has been looked at.
struct Kind {
    EntryType type = EntryType::Other;
    bool viaSymlink = false;
    QString canonical; // only for symlinks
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
        m_canonicalRoot = CanonicalPath(ToNativePath(root.isEmpty() ? QStringLiteral(".") : root));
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
        if (!list(root))
            return;
        m_stack.push_back(std::move(root));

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

private:
    bool list(Frame &f)
    {
        m_undecodable.clear();
        if (!ListDirectory(f.nativeDir, f.entries, &m_undecodable))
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
        // Broken, or leading out of the root: as if it were not there.
        if (link.canonical.isEmpty() || !IsInsideCanonicalRoot(link.canonical, m_canonicalRoot)) {
            k.type = EntryType::Other;
            return k;
        }
        k.type = link.type;
        k.canonical = link.canonical;
        return k;
    }

    // Common file names ("Aufgabe.tex", "Loesung.tex") share one string across nodes.
    QString shared(const QString &name)
    {
        for (const QString &s : m_sharedNames) {
            if (s == name)
                return s;
        }
        if (m_sharedNames.size() < 8)
            m_sharedNames.append(name);
        return name;
    }

    void addEntry(size_t frameIndex, const DirEntry &e)
    {
        const Frame &f = m_stack[frameIndex];
        const NativePath native = NativeChild(f.nativeDir, e.name);
        const Kind kind = kindOf(native, e.type);
        if (kind.type == EntryType::File) {
            if (f.parent && f.parentLevel > 0 && IsSourceLabel(e.name)) {
                const QString label = shared(e.name);
                m_tree.append(f.parent, label, QString(f.dir % e.name),
                              label.startsWith(u'A') ? IconProblem : IconSolution);
            }
            return;
        }
        if (kind.type != EntryType::Dir)
            return;
        if (e.name.startsWith(u'_')) {
            addTask(frameIndex, e.name, native, kind);
            return;
        }
        const QString path = f.dir % e.name;
        TreeNode *node = m_tree.append(f.parent, e.name, path, IconTopicClosed);
        if (kind.viaSymlink && f.throughLink)
            return; // a link found through a link is not followed again
        Frame child;
        child.parent = node;
        child.parentLevel = f.parentLevel + 1;
        child.dir = path % PathDelim;
        child.nativeDir = native + NativePath(1, '/');
        child.canonical = kind.viaSymlink ? kind.canonical : QString(f.canonical % u'/' % e.name);
        child.throughLink = f.throughLink || kind.viaSymlink;
        if (kind.viaSymlink && onBranch(child.canonical))
            return; // leads back into what is being listed
        if (list(child))
            m_stack.push_back(std::move(child));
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
                const ResolvedLink link = ResolveLink(NativeChild(taskNative, name));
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

    void addTask(size_t frameIndex, const QString &name, const NativePath &native, const Kind &kind)
    {
        const Frame &f = m_stack[frameIndex];
        // One listing of the task directory answers both file tests and, for a plain
        // task, gives its children.
        Frame child;
        child.nativeDir = native + NativePath(1, '/');
        m_undecodable.clear();
        if (!ListDirectory(child.nativeDir, child.entries, &m_undecodable))
            return;
        const TaskFile diz = taskFile(child.entries, child.nativeDir, Layout::DescriptionFile);
        if (!diz.present)
            return;
        QString label = diz.readable
            ? ReadFirstLineQuickly(NativeChild(child.nativeDir, Layout::DescriptionFile))
            : QString();
        if (label.isEmpty())
            label = name; // an empty or unreadable description still needs a label

        QString path = f.dir % name;
        child.canonical = kind.viaSymlink ? kind.canonical : QString(f.canonical % u'/' % name);
        bool isLink = kind.viaSymlink;
        bool listContents = !(kind.viaSymlink && f.throughLink);
        bool relist = false;
        const TaskFile dirFile = taskFile(child.entries, child.nativeDir, Layout::LinkFile);
        if (dirFile.present) {
            const QString line = dirFile.readable
                ? ReadFirstLineQuickly(NativeChild(child.nativeDir, Layout::LinkFile))
                : QString();
            if (!line.isEmpty()) {
                isLink = true;
                const QString target = LinkTargetInRoot(m_tree.rootDir(), line);
                const NativePath targetNative = ToNativePath(target);
                const QString targetCanonical = target.isEmpty() ? QString() : CanonicalPath(targetNative);
                if (target.isEmpty()
                    || (!targetCanonical.isEmpty() && !IsInsideCanonicalRoot(targetCanonical, m_canonicalRoot))) {
                    // Outside the root: shown like a link whose target is gone, and
                    // nothing out there is listed or worked on through it.
                    listContents = false;
                } else {
                    path = target;
                    child.canonical = targetCanonical;
                    child.nativeDir = IncludeDelimiter(targetNative);
                    relist = true;
                    if (f.throughLink)
                        listContents = false; // not followed again
                }
            }
        }
        const bool throughLink = f.throughLink || isLink;
        const int level = f.parentLevel + 1;
        TreeNode *node = m_tree.append(f.parent, label, path, IconTask);
        if (!listContents || child.canonical.isEmpty() || onBranch(child.canonical))
            return;
        child.parent = node;
        child.parentLevel = level;
        child.dir = path % PathDelim;
        child.throughLink = throughLink;
        if (relist) {
            child.entries.clear();
            if (!list(child))
                return;
        } else {
            reportUndecodable(child.dir);
        }
        m_stack.push_back(std::move(child));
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
    QList<QByteArray> m_undecodable;
    QList<QString> m_sharedNames;
};

} // namespace

void LoadDirTree(CollectionTree &tree, const QString &dir, TreeNode *parent, LoadReport *report,
                 const std::atomic<bool> *cancel)
{
    LoadReport local;
    Loader(tree, report ? *report : local, cancel).run(dir, parent);
}

LoadReport LoadCollection(CollectionTree &tree, const std::atomic<bool> *cancel)
{
    LoadReport report;
    tree.clear();
    LoadDirTree(tree, tree.rootDir(), nullptr, &report, cancel);
    if (report.canceled)
        return report;
    tree.sortAll();
    tree.collapseAll();
    return report;
}
