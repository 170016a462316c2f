#include "collection/treeloader.h"

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "util/stringutil.h"
#include "util/textfile.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QStringList>

namespace {

class Loader
{
public:
    explicit Loader(CollectionTree &tree)
        : m_tree(tree)
    {
        const QString root = ExcludeBackslash(tree.rootDir());
        m_canonicalRoot = QFileInfo(root.isEmpty() ? QStringLiteral(".") : root).canonicalFilePath();
    }

    void load(const QString &dirIn, TreeNode *parent)
    {
        const QString dir = IncludeBackslash(dirIn);
        // Guard against links to an ancestor and symlink loops: never list a directory
        // that is already being listed further up this branch.
        const QString canonical = QFileInfo(ExcludeBackslash(dir)).canonicalFilePath();
        if (canonical.isEmpty() || m_onBranch.contains(canonical))
            return;
        m_onBranch.append(canonical);

        // Without QDir::Hidden dot entries are not listed; the order is the file system's.
        QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System);
        while (it.hasNext()) {
            it.next();
            const QString name = it.fileName();
            if (name.startsWith(u'.'))
                continue;
            const QFileInfo info = it.fileInfo();
            if (info.isDir())
                name.startsWith(u'_') ? addTask(dir, name, parent) : addTopic(dir, name, parent);
            else if (parent && parent->level() > 0 && IsSourceLabel(name))
                m_tree.append(parent, name, dir + name,
                              name.startsWith(u'A') ? IconProblem : IconSolution);
        }
        m_onBranch.removeLast();
    }

private:
    void addTopic(const QString &dir, const QString &name, TreeNode *parent)
    {
        TreeNode *node = m_tree.append(parent, name, dir + name, IconTopicClosed);
        load(node->path, node);
    }

    void addTask(const QString &dir, const QString &name, TreeNode *parent)
    {
        const QString taskDir = dir + name + PathDelim;
        const QString diz = taskDir + Layout::DescriptionFile;
        if (!QFileInfo::exists(diz))
            return;
        QString label = readFirstLine(diz);
        if (label.isEmpty())
            label = name; // an empty or unreadable description still needs a label

        QString path = dir + name;
        bool listContents = true;
        const QString dirFile = taskDir + Layout::LinkFile;
        if (QFileInfo::exists(dirFile)) {
            const QString line = readFirstLine(dirFile);
            if (!line.isEmpty()) {
                const QString target = m_tree.rootDir() + LinkLineToRelPath(line);
                if (insideRoot(target)) {
                    path = target;
                } else {
                    // Outside the root: shown like a link whose target is gone, and
                    // nothing out there is listed or worked on through it.
                    listContents = false;
                }
            }
        }
        TreeNode *node = m_tree.append(parent, label, path, IconTask);
        if (listContents)
            load(node->path, node);
    }

    // A target that does not exist counts as inside: it is simply missing.
    bool insideRoot(const QString &target) const
    {
        if (QDir::isAbsolutePath(LinkLineToRelPath(target.mid(m_tree.rootDir().size()))))
            return false;
        const QString clean = QDir::cleanPath(target);
        const QString cleanRoot = QDir::cleanPath(ExcludeBackslash(m_tree.rootDir()));
        if (clean != cleanRoot && !clean.startsWith(IncludeBackslash(cleanRoot)))
            return false;
        const QString canonical = QFileInfo(target).canonicalFilePath();
        if (canonical.isEmpty())
            return true;
        return canonical == m_canonicalRoot || canonical.startsWith(m_canonicalRoot + u'/');
    }

    CollectionTree &m_tree;
    QString m_canonicalRoot;
    QStringList m_onBranch;
};

} // namespace

void LoadDirTree(CollectionTree &tree, const QString &dir, TreeNode *parent)
{
    Loader(tree).load(dir, parent);
}

void LoadCollection(CollectionTree &tree)
{
    tree.clear();
    LoadDirTree(tree, tree.rootDir(), nullptr);
    tree.sortAll();
    tree.collapseAll();
}
