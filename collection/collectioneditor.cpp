#include "collection/collectioneditor.h"

#include "collection/collectiontree.h"
#include "collection/dirlisting.h"
#include "collection/entrymovelistener.h"
#include "collection/entryrules.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "collection/loadrules.h"
#include "util/dialogs.h"
#include "util/platform.h"
#include "util/saverecovery.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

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

QString resolvedDir(const QString &path)
{
    return CanonicalPath(ToNativePath(path));
}

// A resolved directory and a name in it.
QString joined(const QString &canonicalDir, const QString &name)
{
    return canonicalDir.endsWith(u'/') ? canonicalDir + name : canonicalDir + u'/' + name;
}

// Where the directory entry itself lies: its folder resolved, its own name kept, so a
// symlinked folder is told apart from what it leads to. Empty when the folder is gone.
QString placeOf(const QString &dir)
{
    const QString parent = resolvedDir(QFileInfo(dir).absolutePath());
    return parent.isEmpty() ? QString() : joined(parent, lastComponent(dir));
}

// Whether the line, resolved part by part as the system resolves it, passes the entry at
// place (a symlink there) itself rather than reaching its target some other way.
bool passesThrough(const QString &rootDir, const QString &line, const QString &place)
{
    QString prefix = IncludeBackslash(rootDir);
    const QStringList parts = LinkLineToRelPath(line).split(PathDelim, Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        if (part != u"." && part != u"..") {
            const QString at = resolvedDir(prefix);
            if (!at.isEmpty() && joined(at, part) == place)
                return true;
        }
        prefix += part + PathDelim;
    }
    return false;
}

// The nodes that lie below none of the others: removing those removes the rest.
QList<TreeNode *> topmost(const QList<TreeNode *> &nodes)
{
    QList<TreeNode *> out;
    for (TreeNode *n : nodes) {
        const bool covered = std::any_of(nodes.cbegin(), nodes.cend(),
                                         [n](const TreeNode *other) { return other != n && isBelow(n, other); });
        if (!covered && !out.contains(n))
            out.append(n);
    }
    return out;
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

// A task copy is built in a hidden folder of this name, the process id and the
// original's folder name following; the loader passes hidden folders by.
const QString UnfinishedCopyPrefix = QStringLiteral(".zettora-kopie-");

// What a copy cut short by a crash or a kill left in dir: removed once its process is
// gone. Only folders of that name; anything else hidden stays.
void RemoveUnfinishedCopies(const QString &dir)
{
    const QFileInfoList leftovers =
        QDir(dir).entryInfoList({UnfinishedCopyPrefix + u'*'}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    for (const QFileInfo &info : leftovers) {
        const qint64 pid = info.fileName().mid(UnfinishedCopyPrefix.size()).section(u'-', 0, 0).toLongLong();
        if (!info.isSymLink() && pid > 0 && !ProcessRunning(pid))
            QDir(info.filePath()).removeRecursively();
    }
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
        if (IsTaskName(name)) {
            if (!IsTaskDir(info.filePath()))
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
    if (!MayWriteInRoot(diz, m_tree.rootDir(), &error) || !ReplaceFirstLine(diz, line, false, &error)) {
        m_dialogs.warning(Texts::CannotWriteFile(diz, error));
        return false;
    }
    m_tree.noteOwnChange(diz);
    // What the next load will show: characters the file's encoding lacks read as '?'.
    const QString stored = ReadFirstLine(diz);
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

bool CollectionEditor::move(TreeNode *node, TreeNode *newParent, const QString &dirName)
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
    if (isTask(node) && dirName.isEmpty()) {
        to = NextTaskDir(IncludeBackslash(destDir));
    } else {
        const QString name = dirName.isEmpty() ? lastComponent(from) : dirName;
        to = IncludeBackslash(destDir) + name;
        if (name.contains(PathDelim) || QFileInfo::exists(to) || QFileInfo(to).isSymLink()) {
            m_dialogs.warning(Texts::NameTaken(name));
            return false;
        }
    }
    return moveDirectory(node, newParent, to, QString());
}

bool CollectionEditor::moveDirectory(TreeNode *node, TreeNode *newParent, const QString &to,
                                     const QString &label)
{
    const QString from = OwnDir(m_tree, node);
    // Read before the move: afterwards the lines lead nowhere and cannot be followed.
    const QList<LinkInto> links = linksInto(node);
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
    followLinks(links, to);
    if (m_listener)
        m_listener->entryMoved(relPath(from), relPath(to));
    m_tree.sortAll();
    return true;
}

QString CollectionEditor::relPathOfCanonical(const QString &canonical) const
{
    const QString root = CanonicalRoot(m_tree.rootDir());
    if (PlaceOfCanonicalPath(canonical, root) != RootPlace::Below)
        return {};
    return QDir::toNativeSeparators(canonical.mid(root.endsWith(u'/') ? root.size() : root.size() + 1));
}

void CollectionEditor::followLinks(const QList<LinkInto> &links, const QString &newDir)
{
    if (links.isEmpty())
        return;
    const QString root = IncludeBackslash(m_tree.rootDir());
    const QString newPlace = placeOf(newDir);
    QStringList failed;
    for (const LinkInto &link : links) {
        const QString linkDir = link.inside ? newPlace + link.dirBelow : link.dir;
        const QString file = linkDir + u'/' + Layout::LinkFile;
        const QString moved = relPathOfCanonical(newPlace + link.targetBelow);
        QString error;
        if (moved.isEmpty() || !ReplaceFirstLine(file, RelPathToLinkLine(moved), true, &error)) {
            failed.append(file + QStringLiteral(": ") + error);
            continue;
        }
        m_tree.noteOwnChange(file);
        for (TreeNode *node : link.nodes) {
            m_tree.noteOwnChange(OwnDir(m_tree, node) + PathDelim + Layout::LinkFile);
            if (node->path() != root + moved)
                m_tree.setPath(node, root + moved);
        }
    }
    if (!failed.isEmpty())
        m_dialogs.warning(Texts::LinksNotFollowed(failed));
}

TreeNode *CollectionEditor::copyTask(TreeNode *task)
{
    return isTask(task) ? copyTaskInto(task, task->parent()) : nullptr;
}

TreeNode *CollectionEditor::copyTaskInto(TreeNode *task, TreeNode *parent)
{
    if (!isTask(task))
        return nullptr;
    if (parent && !isTopic(parent)) {
        m_dialogs.warning(Texts::MoveOnlyIntoTopic);
        return nullptr;
    }
    // Beside the original the copy is told apart by its label; elsewhere it keeps it.
    const bool beside = parent == task->parent();
    const QString from = OwnDir(m_tree, task);
    const QString parentDir = dirOf(parent);
    if (!checkInside(from) || !checkInside(parentDir) || !checkUnchanged(parent))
        return nullptr;
    RemoveUnfinishedCopies(parentDir);
    // Built under a hidden name and renamed into place once complete: a copy cut short
    // by a crash is never a task, least of all one with the original's label.
    const QString building = IncludeBackslash(parentDir) + UnfinishedCopyPrefix
        + QString::number(CurrentProcessId()) + u'-' + lastComponent(from);
    if (!QDir().mkdir(building)) {
        m_dialogs.warning(Texts::CannotCreateEntryDirectory);
        return nullptr;
    }
    QString failed;
    QString label = ReadFirstLine(from + PathDelim + Layout::DescriptionFile);
    if (label.isEmpty())
        label = task->label;
    QString error;
    const QString builtDiz = building + PathDelim + Layout::DescriptionFile;
    if (!copyDirectory(from, building, m_tree.rootDir(), &failed)
        || (beside && !ReplaceFirstLine(builtDiz, label + Texts::CopySuffix, false, &error))) {
        QDir(building).removeRecursively(); // only the half-made copy
        m_dialogs.warning(Texts::CannotCopyTask(failed.isEmpty() ? builtDiz : failed, error));
        return nullptr;
    }
    // The number is taken only now: a task made meanwhile keeps its own.
    const QString to = NextTaskDir(IncludeBackslash(parentDir));
    if (!QDir().rename(building, to)) {
        const QString reason = LastErrorText();
        QDir(building).removeRecursively();
        m_dialogs.warning(Texts::CannotMoveEntry(building, to, reason));
        return nullptr;
    }
    const QString diz = to + PathDelim + Layout::DescriptionFile;
    const bool link = m_tree.isLink(task);
    TreeNode *copy = m_tree.append(parent, ReadFirstLine(diz), link ? task->path() : to,
                                   link ? NodeKind::LinkTask : NodeKind::Task);
    if (link)
        m_tree.setLinkDirName(copy, lastComponent(to));
    for (const auto &c : task->children())
        m_tree.append(copy, c->label, link ? c->path() : to + PathDelim + c->label, c->kind());
    m_tree.sortAll();
    return copy;
}

QList<CollectionEditor::LinkInto> CollectionEditor::linksInto(const TreeNode *node) const
{
    const QString root = m_tree.rootDir();
    const QString canonicalRoot = CanonicalRoot(root);
    const QString dir = OwnDir(m_tree, node);
    const QString content = resolvedDir(dir);
    if (canonicalRoot.isEmpty() || content.isEmpty())
        return {};
    // A symlinked folder moves or goes alone: what it leads to stays, and so do the links
    // that reach that without passing the symlink.
    const bool symlink = QFileInfo(dir).isSymLink();
    const QString place = symlink ? placeOf(dir) : content;
    QList<LinkInto> out;
    // A link task's resolved directory -> its index in out, -1: it leads elsewhere.
    QHash<QString, qsizetype> seen;
    for (TreeNode *link : m_tree.links()) {
        const QString own = resolvedDir(OwnDir(m_tree, link));
        if (!IsInsideCanonicalRoot(own, canonicalRoot))
            continue; // never written to nor trashed
        if (const auto it = seen.constFind(own); it != seen.cend()) {
            if (*it >= 0)
                out[*it].nodes.append(link);
            continue;
        }
        seen.insert(own, -1);
        // Read (and rewritten) only where a load reads it: not through a symlink out.
        const QString file = own + u'/' + Layout::LinkFile;
        if (!IsInsideCanonicalRoot(QFileInfo(file).canonicalFilePath(), canonicalRoot))
            continue;
        bool ok = false;
        const QString line = ReadFirstLine(file, &ok);
        if (!ok || line.isEmpty())
            continue;
        const LinkTarget target = FollowLinkLine(root, canonicalRoot, line);
        const QString targetBelow = PartBelow(target.canonical, content);
        if (targetBelow.isNull())
            continue;
        if (symlink && !passesThrough(root, line, place))
            continue;
        LinkInto into;
        into.dir = own;
        into.dirBelow = symlink ? QString() : PartBelow(own, content);
        into.inside = !into.dirBelow.isNull();
        into.targetBelow = targetBelow;
        into.nodes = {link};
        seen.insert(own, out.size());
        out.append(into);
    }
    std::sort(out.begin(), out.end(), [](const LinkInto &a, const LinkInto &b) { return a.dir < b.dir; });
    return out;
}

bool CollectionEditor::moveToTrash(TreeNode *node, QList<Trashed> *trashed)
{
    if (!isTask(node) && !isTopic(node))
        return false;
    const QString dir = OwnDir(m_tree, node);
    if (!checkInside(dir) || !checkUnchanged(node->parent()))
        return false;
    // Links inside go with it; nodes below it go when it is removed from the tree.
    QList<LinkInto> links = linksInto(node);
    links.removeIf([](const LinkInto &l) { return l.inside; });
    QStringList named;
    QList<TreeNode *> linkNodes;
    for (LinkInto &link : links) {
        named.append(link.nodes.first()->label + QStringLiteral(" (") + relPathOfCanonical(link.dir) + u')');
        link.nodes.removeIf([node](const TreeNode *n) { return isBelow(n, node); });
        linkNodes += link.nodes;
    }
    // Yes would leave the named links leading nowhere: Enter should not do that.
    if (!m_dialogs.confirm(Texts::TrashQuestion(node->label, relPath(dir), named),
                           named.isEmpty() ? Dialogs::Answer::Yes : Dialogs::Answer::No))
        return false;
    const bool linksToo = !links.isEmpty() && m_dialogs.confirm(Texts::TrashLinksToo);
    QString inTrash;
    if (!MoveToTrash(dir, &inTrash)) {
        m_dialogs.warning(Texts::CannotTrash(dir));
        return false;
    }
    if (trashed)
        trashed->append({dir, inTrash});
    m_tree.remove(node);
    if (!linksToo) {
        // They stay, leading nowhere: nothing of the target is shown below them.
        for (TreeNode *link : topmost(linkNodes)) {
            while (link->hasChildren())
                m_tree.remove(link->children().back().get());
        }
        return true;
    }
    QList<TreeNode *> linksTrashed;
    for (const LinkInto &link : links) {
        if (!MoveToTrash(link.dir, &inTrash)) {
            m_dialogs.warning(Texts::CannotTrash(link.dir));
            continue;
        }
        if (trashed)
            trashed->append({link.dir, inTrash});
        linksTrashed += link.nodes;
    }
    for (TreeNode *link : topmost(linksTrashed))
        m_tree.remove(link);
    return true;
}
