#pragma once

#include <QList>
#include <QString>

class CollectionTree;
class TreeNode;

// The nodes whose label contains text, in pre-order. Only a to z are compared without
// regard to case; umlauts and every other character must match exactly.
QList<TreeNode *> SearchMatches(const CollectionTree &tree, const QString &text);
