/*
 * Turns the task lists of the worksheet folders round into a map from task path to the sheets that
 * used the task, and answers lookups and display texts from it. load() rebuilds the map from disk;
 * the lookups only read it, so they show the state of the last load(). The keys are the paths
 * returned by Worksheet::checkedTaskPath, so a lookup must use that form.
 */
#include "publish/worksheetusage.h"

#include "collection/collectiontree.h"
#include "collection/insideroot.h"
#include "publish/usagelist.h"
#include "publish/worksheet.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QSet>

#include <algorithm>

void WorksheetUsage::load(const QString &rootDir)
{
    m_uses.clear();
    const QString dir = rootDir + Worksheet::Dir;
    // Only the sheet folders directly inside; their names come from titles.
    QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    const QString canonicalRoot = CanonicalRoot(rootDir);
    QHash<QString, QString> known; // listed path -> its checked form, empty when gone
    while (it.hasNext()) {
        it.next();
        // Lists reached through a link out of the collection are not ours to read.
        const QString file = it.filePath() + PathDelim + UsageList::FileName;
        if (PlaceOfCanonicalPath(QFileInfo(file).canonicalFilePath(), canonicalRoot) != RootPlace::Below)
            continue;
        UsageList list;
        if (!list.read(file))
            continue;
        // Compared by checked path, so two listed paths that lead to one task count once for this
        // sheet.
        QSet<QString> seen;
        for (const QString &rel : std::as_const(list.relPaths)) {
            // A path listed on five sheets is checked once per load; the empty result for a
            // vanished task is kept too.
            auto found = known.constFind(rel);
            if (found == known.constEnd())
                found = known.insert(rel, Worksheet::checkedTaskPath(rootDir, rel));
            const QString &task = *found;
            if (task.isEmpty() || seen.contains(task))
                continue;
            seen.insert(task);
            m_uses[task].append({list.title, list.made});
        }
    }
    // Sheets made at the same moment keep the order in which their folders were read.
    for (QList<Use> &list : m_uses)
        std::stable_sort(list.begin(), list.end(),
                         [](const Use &a, const Use &b) { return a.made > b.made; });
}

QList<WorksheetUsage::Use> WorksheetUsage::uses(const QString &relPath) const
{
    return m_uses.value(relPath);
}

QString WorksheetUsage::text(const QString &relPath) const
{
    const auto found = m_uses.constFind(relPath);
    if (found == m_uses.constEnd() || found->isEmpty())
        return {};
    QStringList items;
    for (const Use &use : *found)
        items.append(Texts::WorksheetUse(use.title, use.made.date()));
    return Texts::UsedIn(items);
}

QString WorksheetUsage::text(const CollectionTree &tree, const TreeNode *node) const
{
    if (!node || !IsTaskNode(node) || m_uses.isEmpty())
        return {};
    // The keys have no trailing delimiter, so the node's path must not carry one either.
    return text(ExcludeBackslash(NodeRelPath(tree, node)));
}
