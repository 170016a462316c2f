/*
 * Compares labels and searched text in one folded form, so spelling variants meet. FoldForSearch()
 * can also record where each folded character came from, which FoldedIndexOf() uses to turn a hit
 * back into a range of the unfolded text.
 */
#include "collection/treesearch.h"

#include "collection/collectiontree.h"

namespace {

bool DropsNextE(QChar c)
{
    return c == u'a' || c == u'o' || c == u'u';
}

} // namespace

QString FoldForSearch(const QString &text, QList<qsizetype> *origin)
{
    QString out;
    out.reserve(text.size());
    if (origin) {
        origin->clear();
        origin->reserve(text.size());
    }
    // The test looks at the result so far, so a run of e goes entirely: "aee" gives "a".
    const auto put = [&](QChar c, qsizetype from) {
        // "ae", "oe", "ue" spell an umlaut, which reads as its plain vowel.
        if (c == u'e' && !out.isEmpty() && DropsNextE(out.back()))
            return;
        out.append(c);
        if (origin)
            origin->append(from);
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.unicode() < 0x80) {
            put(c.toLower(), i);
            continue;
        }
        if (c.isMark())
            continue; // a combining accent or umlaut of the letter before
        // Both s get the same position, keeping origin as long as the result.
        if (c == u'ß' || c == u'\u1E9E') {
            put(u's', i);
            put(u's', i);
            continue;
        }
        if (c.isSurrogate()) {
            put(c, i);
            continue;
        }
        // Only canonical decompositions are split; a compatibility character such as a ligature
        // stays whole.
        const QString parts = c.decompositionTag() == QChar::Canonical ? c.decomposition() : QString(c);
        for (const QChar p : parts) {
            if (!p.isMark())
                put(p.toCaseFolded(), i);
        }
    }
    return out;
}

std::pair<qsizetype, qsizetype> FoldedIndexOf(const QString &text, const QString &foldedNeedle)
{
    if (foldedNeedle.isEmpty())
        return {-1, 0};
    QList<qsizetype> origin;
    const QString folded = FoldForSearch(text, &origin);
    const qsizetype at = folded.indexOf(foldedNeedle);
    if (at < 0)
        return {-1, 0};
    const qsizetype next = at + foldedNeedle.size();
    const qsizetype start = origin.at(at);
    // Ending at the next folded character's origin takes in what folding dropped: "fla" in
    // "Flaeche" has next = 3 and origin 4, so the range is {0, 4}, "Flae".
    const qsizetype end = next < origin.size() ? origin.at(next) : text.size();
    return {start, end - start};
}

QList<TreeNode *> SearchMatches(const CollectionTree &tree, const QString &text)
{
    QList<TreeNode *> matches;
    // An empty string is contained in every label and would match all nodes.
    if (text.isEmpty())
        return matches;
    const QString wanted = FoldForSearch(text);
    tree.forEach([&](TreeNode *node) {
        if (FoldForSearch(node->label).contains(wanted))
            matches.append(node);
    });
    return matches;
}
