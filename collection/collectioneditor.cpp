#include "collection/collectioneditor.h"

#include "collection/collectiontree.h"
#include "collection/entrymovelistener.h"
#include "collection/entryrules.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "util/dialogs.h"
#include "util/platform.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

bool isBelow(const TreeNode *node, const TreeNode *ancestor)
{
    for (const TreeNode *p = node; p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

QString lastComponent(const QString &path)
{
    return path.section(PathDelim, -1);
}

// Copies the files and folders of a task, regular files only; a symlink is copied as
// what it points to when that lies inside the root, else left out, as are FIFOs and
// devices.
bool copyDirectory(const QString &from, const QString &to, const QString &root, QString *failed)
{
    const QFileInfoList entries =
        QDir(from).entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        const QString target = to + PathDelim + info.fileName();
        if (info.isDir()) {
            if (info.isSymLink())
                continue; // could lead back into what is being copied
            if (!QDir().mkdir(target)) {
                *failed = target;
                return false;
            }
            if (!copyDirectory(info.filePath(), target, root, failed))
                return false;
        } else if (info.isFile() && !CopyTemplate(info.filePath(), target, root)) {
            if (info.isSymLink())
                continue; // leads out of the collection
            *failed = info.filePath();
            return false;
        }
    }
    return true;
}

} // namespace

CollectionEditor::CollectionEditor(CollectionTree &tree, Dialogs &dialogs, EntryMoveListener *listener)
    : m_tree(tree)
    , m_dialogs(dialogs)
    , m_listener(listener)
{
}

bool CollectionEditor::isTask(const TreeNode *node)
{
    return node && IsTaskNode(node);
}

bool CollectionEditor::isTopic(const TreeNode *node)
{
    return node && !IsTaskNode(node) && !(node->parent() && IsTaskNode(node->parent()));
}

QString CollectionEditor::dirOf(const TreeNode *node) const
{
    return node ? OwnDir(m_tree, node) : ExcludeBackslash(m_tree.rootDir());
}

QString CollectionEditor::relPath(const QString &dir) const
{
    return dir.mid(IncludeBackslash(m_tree.rootDir()).size());
}

bool CollectionEditor::checkUnchanged(const TreeNode *parent)
{
    const QString dir = dirOf(parent);
    const QString root = m_tree.rootDir();
    QStringList onDisk;
    const QFileInfoList entries = QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : entries) {
        const QString name = info.fileName();
        // What the loader leaves out: names it cannot read, tasks without a
        // description, task symlinks out of the collection.
        if (name.contains(QChar::ReplacementCharacter))
            continue;
        if (name.startsWith(u'_')) {
            if (!QFileInfo::exists(info.filePath() + PathDelim + Layout::DescriptionFile))
                continue;
            if (info.isSymLink() && !DirInsideRoot(info.filePath(), root))
                continue;
        }
        onDisk.append(name);
    }
    QStringList inTree;
    const auto &children = parent ? parent->children() : m_tree.topLevel();
    for (const auto &child : children)
        inTree.append(lastComponent(OwnDir(m_tree, child.get())));
    onDisk.sort();
    inTree.sort();
    if (onDisk == inTree && QFileInfo(dir).isDir())
        return true;
    m_dialogs.warning(Texts::ChangedOnDisk(dir));
    return false;
}

bool CollectionEditor::checkFileUnchanged(const QString &path)
{
    if (!m_tree.changedOnDisk(path))
        return true;
    m_dialogs.warning(Texts::ChangedOnDisk(path));
    return false;
}

bool CollectionEditor::checkInside(const QString &dir)
{
    if (DirInsideRoot(dir, m_tree.rootDir()))
        return true;
    m_dialogs.warning(Texts::OutsideTheCollection(dir));
    return false;
}

bool CollectionEditor::rename(TreeNode *node, const QString &text)
{
    if (isTask(node))
        return renameTask(node, text);
    if (isTopic(node))
        return renameTopic(node, text);
    return false;
}

bool CollectionEditor::renameTask(TreeNode *task, const QString &label)
{
    const QString line = DescriptionLine(label);
    if (line.trimmed().isEmpty() || line == task->label)
        return false;
    const QString dir = OwnDir(m_tree, task);
    const QString diz = dir + PathDelim + Layout::DescriptionFile;
    if (!checkInside(dir) || !checkFileUnchanged(diz))
        return false;
    QString error;
    // A description that is a link out of the collection is not written through.
    if (!MayWriteInRoot(diz, m_tree.rootDir(), &error) || !replaceFirstLine(diz, line, false, &error)) {
        m_dialogs.warning(Texts::CannotWriteFile(diz, error));
        return false;
    }
    m_tree.noteOwnChange(diz);
    // What the next load will show: characters the file's encoding lacks read as '?'.
    const QString stored = readFirstLine(diz);
    m_tree.setLabel(task, stored.isEmpty() ? lastComponent(dir) : stored);
    m_tree.sortAll();
    return true;
}

bool CollectionEditor::renameTopic(TreeNode *topic, const QString &name)
{
    const QString from = topic->path();
    if (name == lastComponent(from))
        return false;
    if (!IsValidEntryName(name)) {
        m_dialogs.warning(Texts::InvalidTopicName(name));
        return false;
    }
    const QString to = IncludeBackslash(dirOf(topic->parent())) + name;
    if (!checkInside(from) || !checkUnchanged(topic->parent()))
        return false;
    if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
        m_dialogs.warning(Texts::NameTaken(name));
        return false;
    }
    return moveDirectory(topic, topic->parent(), to, name);
}

bool CollectionEditor::move(TreeNode *node, TreeNode *newParent)
{
    if (!isTask(node) && !isTopic(node))
        return false;
    if (newParent && !isTopic(newParent)) {
        m_dialogs.warning(Texts::MoveOnlyIntoTopic);
        return false;
    }
    const QString from = OwnDir(m_tree, node);
    const QString destDir = dirOf(newParent);
    // By path too: a topic reached twice through a symlink is still itself.
    if (isBelow(newParent, node) || destDir == from || destDir.startsWith(from + PathDelim)) {
        m_dialogs.warning(Texts::MoveIntoItself);
        return false;
    }
    if (node->parent() == newParent)
        return false;
    if (!checkInside(destDir) || !checkInside(from) || !checkUnchanged(node->parent())
        || !checkUnchanged(newParent))
        return false;
    QString to;
    if (isTask(node)) {
        to = NextTaskDir(IncludeBackslash(destDir));
    } else {
        to = IncludeBackslash(destDir) + lastComponent(from);
        if (QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
            m_dialogs.warning(Texts::NameTaken(lastComponent(from)));
            return false;
        }
    }
    return moveDirectory(node, newParent, to, QString());
}

bool CollectionEditor::moveDirectory(TreeNode *node, TreeNode *newParent, const QString &to,
                                     const QString &label)
{
    const QString from = OwnDir(m_tree, node);
    if (!QDir().rename(from, to)) {
        m_dialogs.warning(Texts::CannotMoveEntry(from, to, LastErrorText()));
        return false;
    }
    if (node->parent() != newParent)
        m_tree.moveNode(node, newParent);
    if (m_tree.isLink(node))
        m_tree.setLinkDirName(node, lastComponent(to)); // its path stays the target's
    else
        m_tree.setPath(node, to);
    if (!label.isEmpty())
        m_tree.setLabel(node, label);
    followLinks(from, to);
    if (m_listener)
        m_listener->entryMoved(relPath(from), relPath(to));
    m_tree.sortAll();
    return true;
}

void CollectionEditor::followLinks(const QString &oldDir, const QString &newDir)
{
    const QString root = IncludeBackslash(m_tree.rootDir());
    const QString oldRel = relPath(oldDir);
    const QString newRel = relPath(newDir);
    QStringList failed;
    for (TreeNode *link : m_tree.links()) {
        const QString file = OwnDir(m_tree, link) + PathDelim + Layout::LinkFile;
        bool ok = false;
        const QString rel = ExcludeBackslash(LinkLineToRelPath(readFirstLine(file, &ok)));
        if (!ok || (rel != oldRel && !rel.startsWith(oldRel + PathDelim)))
            continue;
        const QString moved = newRel + rel.mid(oldRel.size());
        QString error;
        if (!replaceFirstLine(file, RelPathToLinkLine(moved), true, &error)) {
            failed.append(file + QStringLiteral(": ") + error);
            continue;
        }
        m_tree.noteOwnChange(file);
        if (link->path() != root + moved)
            m_tree.setPath(link, root + moved);
    }
    if (!failed.isEmpty())
        m_dialogs.warning(Texts::LinksNotFollowed(failed));
}

TreeNode *CollectionEditor::copyTask(TreeNode *task)
{
    if (!isTask(task))
        return nullptr;
    TreeNode *parent = task->parent();
    const QString from = OwnDir(m_tree, task);
    const QString parentDir = dirOf(parent);
    if (!checkInside(from) || !checkUnchanged(parent))
        return nullptr;
    const QString to = NextTaskDir(IncludeBackslash(parentDir));
    if (!QDir().mkdir(to)) {
        m_dialogs.warning(Texts::CannotCreateEntryDirectory);
        return nullptr;
    }
    QString failed;
    const QString diz = to + PathDelim + Layout::DescriptionFile;
    QString label = readFirstLine(from + PathDelim + Layout::DescriptionFile);
    if (label.isEmpty())
        label = task->label;
    QString error;
    if (!copyDirectory(from, to, m_tree.rootDir(), &failed)
        || !replaceFirstLine(diz, label + Texts::CopySuffix, false, &error)) {
        QDir(to).removeRecursively(); // only the half-made copy
        m_dialogs.warning(Texts::CannotCopyTask(failed.isEmpty() ? diz : failed, error));
        return nullptr;
    }
    const bool link = m_tree.isLink(task);
    TreeNode *copy = m_tree.append(parent, readFirstLine(diz), link ? task->path() : to, IconTask,
                                   link ? NodeKind::LinkTask : NodeKind::Task);
    if (link)
        m_tree.setLinkDirName(copy, lastComponent(to));
    for (const auto &c : task->children())
        m_tree.append(copy, c->label, link ? c->path() : to + PathDelim + c->label, c->imageIndex, c->kind());
    m_tree.sortAll();
    return copy;
}

QList<TreeNode *> CollectionEditor::linksInto(const TreeNode *node) const
{
    QList<TreeNode *> out;
    const QString base = OwnDir(m_tree, node);
    for (TreeNode *link : m_tree.links()) {
        if (!isBelow(link, node) && (link->path() == base || link->path().startsWith(base + PathDelim)))
            out.append(link);
    }
    std::sort(out.begin(), out.end(),
              [this](const TreeNode *a, const TreeNode *b) { return OwnDir(m_tree, a) < OwnDir(m_tree, b); });
    return out;
}

bool CollectionEditor::moveToTrash(TreeNode *node)
{
    if (!isTask(node) && !isTopic(node))
        return false;
    const QString dir = OwnDir(m_tree, node);
    if (!checkInside(dir) || !checkUnchanged(node->parent()))
        return false;
    const QList<TreeNode *> links = linksInto(node);
    QStringList named;
    for (const TreeNode *link : links)
        named.append(link->label + QStringLiteral(" (") + relPath(OwnDir(m_tree, link)) + u')');
    if (!m_dialogs.confirm(Texts::TrashQuestion(node->label, relPath(dir), named)))
        return false;
    const bool linksToo = !links.isEmpty() && m_dialogs.confirm(Texts::TrashLinksToo);
    if (!MoveToTrash(dir)) {
        m_dialogs.warning(Texts::CannotTrash(dir));
        return false;
    }
    m_tree.remove(node);
    if (!linksToo) {
        // They stay, leading nowhere: nothing of the target is shown below them.
        for (TreeNode *link : links) {
            while (link->hasChildren())
                m_tree.remove(link->children().back().get());
        }
        return true;
    }
    for (TreeNode *link : links) {
        const QString linkDir = OwnDir(m_tree, link);
        if (!MoveToTrash(linkDir)) {
            m_dialogs.warning(Texts::CannotTrash(linkDir));
            continue;
        }
        m_tree.remove(link);
    }
    return true;
}
