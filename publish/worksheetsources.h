#pragma once

#include "publish/booktaskrewriter.h"
#include "util/textfile.h"

#include <QList>
#include <QString>

class Worksheet;

// The two LaTeX sources of a worksheet: "Blatt.tex" with the problems and
// "BlattLoes.tex" with each problem followed by its solution. They are made by the
// books' rules: problems numbered 1, 2, 3 in the worksheet's order by the heading rule,
// the solution heading above each solution, pictures renamed and copied into the
// sheet's folder. Each starts from the collection's header file in the worksheet
// directory ("aheader.tex", "lheader.tex") when there is one, else from the preamble of
// the root's "UebAufg.tex"; then comes the title as a heading.
class WorksheetSources
{
public:
    static const QString ProblemFile;        // "Blatt.tex"
    static const QString CombinedFile;       // "BlattLoes.tex"
    static const QString ProblemHeaderFile;  // "aheader.tex"
    static const QString CombinedHeaderFile; // "lheader.tex"

    // Where a line of a written source came from.
    struct Origin {
        int task = -1;         // index in the worksheet; -1 for header and title lines
        bool solution = false; // from Loesung.tex rather than Aufgabe.tex
        int line = 0;          // line in that file from 1; 0 for a line put in
    };

    struct Document {
        TextLines text;
        QList<Origin> origins; // one per line of text
    };

    Document problems;
    Document combined;
    // The pictures the documents name, to be copied into the sheet's folder.
    QList<BookTaskRewriter::Picture> pictures;
    // The task sources that are empty or only comments, "path: reason": such a problem
    // is on the sheet with its heading alone, such a solution is marked as missing.
    QStringList withoutText;

    // Reads every task and builds both documents, writing nothing; pictures go to
    // sheetDir. False with a German message in *error when a task's source cannot be
    // read.
    bool build(const QString &rootDir, const Worksheet &sheet, const QString &sheetDir,
               QString *error);

    // The origin of a line of one of the two files (from 1); task -1 when it is none of
    // a task's lines.
    Origin originOf(const QString &fileName, int line) const;

    // A heading line for a problem without one, so every task of the sheet gets its
    // number: the label made harmless for LaTeX and for the heading rule.
    static QString ProblemHeadingFor(const QString &label);
    // Text as LaTeX text. InHeading: without "{", "}" or "%", which the heading rule and
    // the comment rule would read; control words then end at a blank.
    enum class LatexEscape { Text, InHeading };
    static QString EscapeLatex(const QString &text, LatexEscape how = LatexEscape::Text);
};
