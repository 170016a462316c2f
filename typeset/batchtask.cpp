/*
 * Walks the whole tree or one branch and hands each node to a visitor, which keeps tasks whose
 * directory is new and, if asked, drops those with current PDFs.
 */
#include "typeset/batchtask.h"

#include "collection/collectiontree.h"
#include "typeset/pdfstaleness.h"

#include <QSet>

QList<BatchTask> CollectBatchTasks(const CollectionTree &tree, const TreeNode *start, bool onlyStale)
{
    QList<BatchTask> tasks;
    QSet<QString> seen;
    const PdfStaleness staleness(tree.rootDir());
    const auto visit = [&](const TreeNode *node) {
        if (!IsTaskNode(node))
            return;
        const QString path = node->path();
        if (seen.contains(path))
            return;
        // Marked before the staleness check, so a directory found current is not checked again.
        seen.insert(path);
        BatchTask task{node->label, NodeRelPath(tree, node), NodePath(node)};
        if (onlyStale) {
            const PdfStaleness::Result stale = staleness.check(task.dir);
            if (!stale.any())
                return;
            task.problem = stale.problem;
            task.solution = stale.solution;
        }
        tasks.append(task);
    };
    if (!start) {
        tree.forEach([&](TreeNode *node) { visit(node); });
        return tasks;
    }
    // Pre-order from start up to the first node that is not below it.
    const TreeNode *end = start;
    // A last child has no next sibling, so the search climbs to an ancestor that has one. If none
    // does, end is null and the walk runs to the tree's last node.
    while (end && !end->nextSibling())
        end = end->parent();
    end = end ? end->nextSibling() : nullptr;
    for (const TreeNode *node = start; node && node != end; node = node->next())
        visit(node);
    return tasks;
}
