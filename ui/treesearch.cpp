/*
 * Folds the search text once and each label during a single tree walk; empty text returns early,
 * since every label contains it.
 */
#include "ui/treesearch.h"

#include "collection/collectiontree.h"
#include "util/stringutil.h"

QList<TreeNode *> SearchMatches(const CollectionTree &tree, const QString &text)
{
    QList<TreeNode *> matches;
    if (text.isEmpty())
        return matches;
    const QString wanted = UpperAscii(text);
    tree.forEach([&](TreeNode *node) {
        if (UpperAscii(node->label).contains(wanted))
            matches.append(node);
    });
    return matches;
}
