/*
 * Builds and rewrites single LaTeX lines by plain text search. The functions keep no state:
 * BookTaskRewriter brings the counters and number texts, asks RuleApplies first and then lets
 * NumberHeading or RewriteImageLine change the line.
 */
#include "publish/bookrules.h"

#include "util/stringutil.h"

namespace BookRules {

namespace {

// %1 stands for the label.
const char *const HeadingFormats[HeadingLevels] = {
    "\\part{ %1 }",
    "\\chapter{ %1 }",
    "\\section{ %1 }",
    "\\subsection{ %1 }",
    "\\subsubsection*{ %1 }",
    "\\paragraph*{ %1 }\\ \\\\",
    "\\subparagraph*{ %1 }\\ \\\\\\ \\\\",
    "\\textbf{ %1 }\\ \\\\\\ \\\\",
};

} // namespace

QString Heading(int level, const QString &label)
{
    // Level 9 gives index 7 and level -1 gives 0, so the table is never read out of bounds.
    const int index = qBound(0, level, HeadingLevels - 1);
    // Not QString::arg: a label may hold "%1" itself.
    QString line = QString::fromLatin1(HeadingFormats[index]);
    const qsizetype at = line.indexOf(QLatin1String("%1"));
    return line.replace(at, 2, label);
}

bool RuleApplies(const QString &line, const QString &marker)
{
    return !line.contains(u'%') && line.contains(marker);
}

QString NumberHeading(const QString &line, const QString &numberText)
{
    QString head = line;
    QString tail;
    SplitLast(QStringLiteral("{"), head, tail);
    return head + u'{' + QStringLiteral("Aufgabe ") + numberText + QStringLiteral(": ") + tail;
}

QString SolutionHeading(const QString &numberText)
{
    return QStringLiteral("\\underline{\\textbf{Lösung ") + numberText + QStringLiteral("}}\\\\");
}

void InsertSolutionHeading(QStringList &lines, const QString &numberText)
{
    // Lines from the insertion point on move down by one; BookTaskRewriter asks for that point
    // beforehand to report line numbers of the source file.
    lines.insert(SolutionHeadingAt(lines), SolutionHeading(numberText));
}

qsizetype SolutionHeadingAt(const QStringList &lines)
{
    // Only a "%" in the first column counts here; PreambleOf trims the line first.
    for (qsizetype i = 0; i < lines.size(); ++i)
        if (!lines.at(i).startsWith(u'%'))
            return i;
    return lines.size();
}

QStringList PreambleOf(const QStringList &wrapper)
{
    for (qsizetype i = 0; i < wrapper.size(); ++i) {
        const QString line = wrapper[i].trimmed();
        if (!line.startsWith(u'%') && line.contains(QLatin1String("\\begin{document}")))
            return wrapper.mid(0, i + 1);
    }
    return {};
}

QString ImageName(const QString &prefix, int counter)
{
    return prefix + QStringLiteral("%1").arg(counter, 3, 10, QLatin1Char('0'));
}

ImageLine RewriteImageLine(const QString &line, const QString &newName)
{
    QString rest = line;
    QString head;
    SplitFirst(QStringLiteral("{"), rest, head);
    if (rest.contains(u'{')) {
        QString tail;
        SplitLast(QStringLiteral("{"), rest, tail);
        rest = tail;
    }
    // From "bild}" name gets "bild"; what stays in rest is not used again.
    QString name;
    SplitFirst(QStringLiteral("}"), rest, name);
    return {name, head + u'{' + newName + u'}'};
}

} // namespace BookRules
