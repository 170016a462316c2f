#pragma once

#include <QList>
#include <QString>

class CollectionTree;
class TreeNode;

// The form labels and searched texts are compared in: composed (a name from a Mac
// spells "ü" as "u" and a combining mark) and case folded for every letter, umlauts
// included, so "übung" finds "Übungen".
QString FoldForSearch(const QString &text);

// The nodes whose label contains text, compared in the folded form, in pre-order.
QList<TreeNode *> SearchMatches(const CollectionTree &tree, const QString &text);
