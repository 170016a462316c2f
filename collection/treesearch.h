#pragma once

#include <QList>
#include <QString>

#include <utility>

class CollectionTree;
class TreeNode;

// The form labels and searched texts are compared in: lower case, accents and umlaut
// dots dropped (also a name from a Mac that spells "ü" as "u" and a combining mark),
// "ß" as "ss", and an "e" after a, o or u dropped, so that "Fläche", "Flaeche" and
// "flache" all read "flache". *origin, when given, gets for every character of the
// result the position in text it came from.
QString FoldForSearch(const QString &text, QList<qsizetype> *origin = nullptr);
// Where needle (folded already) first lies in text from the start on, in text's own
// positions: start and length; start -1 when it does not.
std::pair<qsizetype, qsizetype> FoldedIndexOf(const QString &text, const QString &foldedNeedle);

// The nodes whose label contains text, compared in the folded form, in pre-order.
QList<TreeNode *> SearchMatches(const CollectionTree &tree, const QString &text);
