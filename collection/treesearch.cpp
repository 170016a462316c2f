#include "collection/treesearch.h"

#include "collection/collectiontree.h"

QString FoldForSearch(const QString &text)
{
    return text.normalized(QString::NormalizationForm_C).toCaseFolded();
}

QList<TreeNode *> SearchMatches(const CollectionTree &tree, const QString &text)
{
    QList<TreeNode *> matches;
    if (text.isEmpty())
        return matches;
    const QString wanted = FoldForSearch(text);
    tree.forEach([&](TreeNode *node) {
        if (FoldForSearch(node->label).contains(wanted))
            matches.append(node);
    });
    return matches;
}
