/*
 * Creates topics, tasks and link tasks: a directory on disk first, then the files in it, with the
 * matching nodes appended to the tree. Both topic calls end in topic(), while task and link share
 * the choice of parent, the numbered folder and the write checks. Each path written directly here
 * is first tested against the collection root, and failures are shown through the dialogs. The
 * tree and the dialogs are held by reference and must outlive this object.
 */
#include "collection/entrycreator.h"

#include "collection/collectiontree.h"
#include "collection/entryrules.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>

EntryCreator::EntryCreator(CollectionTree &tree, Dialogs &dialogs)
    : m_tree(tree)
    , m_dialogs(dialogs)
{
}

// Both branches end with the delimiter, so callers can append a name directly.
QString EntryCreator::dirBelow(const TreeNode *node) const
{
    return node ? NodePath(node) : IncludeBackslash(m_tree.rootDir());
}

bool EntryCreator::makeDirectory(const QString &path, const QString &failure)
{
    // The root check comes first, so a refused path never reaches mkdir. mkdir makes one level
    // only and fails if the directory exists, so an existing folder is not taken over as a new
    // one.
    if (!MayWriteInRoot(path, m_tree.rootDir()) || !QDir().mkdir(path)) {
        m_dialogs.warning(failure);
        return false;
    }
    return true;
}

bool EntryCreator::writeLine(const QString &path, const QString &line, bool link)
{
    QString error;
    // The check and the writers share error, so the one warning below covers a refusal as well as
    // a failed write.
    if (MayWriteInRoot(path, m_tree.rootDir(), &error)
        && (link ? WriteLinkFile(path, line, &error) : WriteOneLineFile(path, line, &error)))
        return true;
    m_dialogs.warning(Texts::CannotWriteFile(path, error));
    return false;
}

// Must run before the first file is written: rmdir removes only an empty directory, so a later
// call would leave the folder behind.
bool EntryCreator::mayWrite(const QString &dir, const QStringList &paths)
{
    const QStringList refused = RefusedWrites(paths, m_tree.rootDir());
    if (refused.isEmpty())
        return true;
    m_dialogs.warning(Texts::WritesRefused(refused));
    QDir().rmdir(dir); // made just now, still empty
    return false;
}

// dir must end with the delimiter. The disk is not consulted, so both nodes appear even where a
// template was skipped.
void EntryCreator::addSources(TreeNode *task, const QString &dir)
{
    m_tree.append(task, Layout::ProblemSource, dir + Layout::ProblemSource, NodeKind::Source);
    m_tree.append(task, Layout::SolutionSource, dir + Layout::SolutionSource, NodeKind::Source);
}

EntryCreator::Outcome EntryCreator::topic(TreeNode *parent, const QString &text)
{
    Outcome out;
    out.sort = true; // also after a failure
    const QString parentDir = dirBelow(parent);
    // Tested before text is joined to the parent's path, where it has to be a single directory
    // name.
    if (!IsValidEntryName(text)) {
        m_dialogs.warning(Texts::CannotCreateTopic(text));
        return out;
    }
    const QString path = parentDir + text;
    if (!makeDirectory(path, Texts::CannotCreateTopic(text)))
        return out;
    out.created = m_tree.append(parent, text, path, NodeKind::Topic);
    return out;
}

EntryCreator::Outcome EntryCreator::topicBeside(TreeNode *selected, const QString &text)
{
    return topic(selected ? selected->parent() : nullptr, text);
}

EntryCreator::Outcome EntryCreator::topicInside(TreeNode *selected, const QString &text)
{
    if (IsTaskNode(selected))
        return topicBeside(selected, text); // a task holds no topics
    Outcome out = topic(selected, text);
    // Needs both: a failed creation opens nothing, and without a selection there is no node to
    // open.
    out.openSelected = out.created && selected;
    return out;
}

// The result has no trailing delimiter; task and link add it for file names, and link relies on
// its absence when it takes the last component.
QString EntryCreator::makeTaskDirectory(const TreeNode *selected)
{
    const QString parentDir = dirBelow(selected);
    const QString dir = NextTaskDir(parentDir);
    return makeDirectory(dir, Texts::CannotCreateEntryDirectory) ? dir : QString();
}

TreeNode *EntryCreator::topicOf(TreeNode *selected)
{
    // A task selected: the new one goes beside it, into its topic.
    return IsTaskNode(selected) ? selected->parent() : selected;
}

EntryCreator::Outcome EntryCreator::task(TreeNode *selected, const QString &text)
{
    selected = topicOf(selected);
    Outcome out;
    out.sort = true;
    const QString dir = makeTaskDirectory(selected);
    if (dir.isEmpty())
        return out;
    const QString line = DescriptionLine(text);
    const QString root = IncludeBackslash(m_tree.rootDir());
    const QString taskDir = dir + PathDelim;
    const QStringList templates = {Layout::ProblemSource, Layout::ProblemPdf, Layout::SolutionSource,
                                   Layout::SolutionPdf};
    QStringList targets = {taskDir + Layout::DescriptionFile};
    for (const QString &name : templates)
        targets.append(taskDir + name);
    // All five paths, the description and four templates, are checked together, so a refusal of
    // one leaves no half-filled task.
    if (!mayWrite(dir, targets))
        return out;
    TreeNode *node = m_tree.append(selected, StoredLine(line), dir, NodeKind::Task);
    // The node stays when its description cannot be written; nothing else happens.
    if (!writeLine(dir + PathDelim + Layout::DescriptionFile, line))
        return Outcome();

    for (const QString &name : templates)
        CopyTemplate(root + name, taskDir + name, root); // a missing template is skipped
    addSources(node, taskDir);
    out.created = node;
    out.openCreated = true;
    return out;
}

EntryCreator::Outcome EntryCreator::link(TreeNode *selected, const QString &text,
                                         const TreeNode *target)
{
    selected = topicOf(selected);
    const QString root = IncludeBackslash(m_tree.rootDir());
    const QString targetDir = target ? NodePath(target) : QString();
    // The prefix test matters because NodeRelPath cuts a fixed number of characters without
    // comparing them; a path outside the root would give a meaningless link.
    if (!target || !IsTaskNode(target) || !targetDir.startsWith(root)) {
        m_dialogs.message(Texts::NoTaskChosen);
        return Outcome();
    }
    // A link to a link: the chosen node's path already is the final target's.
    const QString line = DescriptionLine(text.isEmpty() ? target->label : text);

    Outcome out;
    out.sort = true;
    const QString dir = makeTaskDirectory(selected);
    if (dir.isEmpty())
        return out;
    const QString taskDir = dir + PathDelim;
    if (!mayWrite(dir, {taskDir + Layout::DescriptionFile, taskDir + Layout::LinkFile}))
        return out;
    // Unlike in task, the node is appended only after both files are written, so a failed write
    // leaves the tree unchanged.
    if (!writeLine(taskDir + Layout::DescriptionFile, line))
        return Outcome();
    // With root "/c/" and target "/c/alg/_004/", three characters are cut and the end delimiter
    // dropped, leaving "alg/_004".
    const QString relPath = ExcludeBackslash(NodeRelPath(m_tree, target));
    if (!writeLine(taskDir + Layout::LinkFile, RelPathToLinkLine(relPath), true))
        return Outcome();

    TreeNode *node = m_tree.append(selected, StoredLine(line), ExcludeBackslash(targetDir), NodeKind::LinkTask);
    // Its own folder: shown as a link at once, and renamed, moved or deleted there, not
    // at the target.
    m_tree.setLinkDirName(node, dir.section(PathDelim, -1));
    // The target's directory, not the new folder: the link's source nodes show the target's files.
    addSources(node, targetDir);
    out.created = node;
    out.openCreated = true;
    return out;
}
