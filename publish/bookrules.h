#pragma once

#include <QString>
#include <QStringList>

// The rules by which task sources become parts of a larger LaTeX document (the three
// books, worksheets): headings by topic depth, problems numbered through the document,
// a numbered heading above each solution, and pictures renamed so that the pictures of
// all tasks can lie side by side in one directory.
//
// All rules work on single lines as read from Aufgabe.tex and Loesung.tex. A line that
// holds a "%" anywhere is never touched, not even where the "%" is escaped.
namespace BookRules {

// Number of heading formats; a topic deeper than the last one uses the last format.
inline constexpr int HeadingLevels = 8;

// The heading line of a topic at heading level level (0: "\part{ label }", 1:
// "\chapter{ label }", ... 7: "\textbf{ label }\ \\\ \\"). The label goes in as it
// is, LaTeX and all. Levels beyond the table use its last format, levels below 0 the
// first.
QString Heading(int level, const QString &label);

// The heading level of the next topic or task: one deeper than the previous one at
// most, never deeper than the node's depth (0 for a top-level node). A source-file
// node that was passed over therefore lifts its subtree by one level.
inline int NextLevel(int previousLevel, int depth)
{
    return previousLevel + 1 < depth ? previousLevel + 1 : depth;
}

// True when line holds no "%" and holds marker ("\underline{\textbf{",
// "\includegraphics", "\mapleplot").
bool RuleApplies(const QString &line, const QString &marker);

inline const QString HeadingMarker = QStringLiteral("\\underline{\\textbf{");
inline const QString ImageMarker = QStringLiteral("\\includegraphics");
inline const QString PlotMarker = QStringLiteral("\\mapleplot");

// The heading rule: "Aufgabe N: " put right after the line's last "{".
// "\underline{\textbf{Folgen}}\\" with number text "3" becomes
// "\underline{\textbf{Aufgabe 3: Folgen}}\\".
QString NumberHeading(const QString &line, const QString &numberText);

// "\underline{\textbf{Lösung N}}\\".
QString SolutionHeading(const QString &numberText);

// Inserts the solution heading before the first line that does not begin with "%" (an
// empty line counts), so comment lines at the top stay above it; after the last line
// when there is none (an empty or comment-only solution keeps its heading).
void InsertSolutionHeading(QStringList &lines, const QString &numberText);
// The line where InsertSolutionHeading puts the heading; lines.size() when there is none.
qsizetype SolutionHeadingAt(const QStringList &lines);

// The preamble of a wrapper such as UebAufg.tex: every line up to and including the
// first uncommented "\begin{document}"; empty when there is none.
QStringList PreambleOf(const QStringList &wrapper);
// Put before "\begin{document}" of a book that starts from a wrapper's preamble: a
// \chapter for document classes without one.
inline const QString ChapterFallback = QStringLiteral("\\providecommand{\\chapter}[1]{\\section*{#1}}");

// The new name of the counter-th picture with the given prefix ("aImage", "lImage"):
// the prefix and the counter with at least three digits ("aImage001", "aImage1000").
QString ImageName(const QString &prefix, int counter);

// The picture that an image line names and the line that names the new picture instead.
struct ImageLine {
    QString sourceName; // as written in the line, without ".eps"; may be empty
    QString line;       // rewritten line
};

// The image rule: the name is the text inside the last "{" after the line's first "{",
// up to the next "}"; the line becomes everything before its first "{", then
// "{" + newName + "}". Whatever followed the name's "}" is dropped.
// "\includegraphics[width=3cm]{bild}" with "aImage001" gives "bild" and
// "\includegraphics[width=3cm]{aImage001}".
ImageLine RewriteImageLine(const QString &line, const QString &newName);

} // namespace BookRules
