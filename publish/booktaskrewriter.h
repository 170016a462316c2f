#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class CollectionFiles;

// Applies the book rules (bookrules.h) to the sources of one task after another, with
// the problem number and the two picture counters running through the whole document,
// and notes every picture it renames for the image directory. The pictures are copied
// only when the run has checked every place it writes to. One object serves one
// document (a book run, a worksheet).
//
//   BookTaskRewriter rewriter(root + ".book");
//   rewriter.rewriteProblem(problemLines, taskDir);     // numbers, aImage001...
//   rewriter.rewriteSolution(solutionLines, taskDir);
//   ... rewriter.missingPictures() ...
//   ... check BookTaskRewriter::targetsOf(rewriter.pictures()) ...
//   BookTaskRewriter::copy(files, rewriter.pictures());
class BookTaskRewriter
{
public:
    inline static const QString ProblemImagePrefix = QStringLiteral("aImage");
    inline static const QString SolutionImagePrefix = QStringLiteral("lImage");

    // imageDir: where the renamed pictures go (no trailing delimiter needed).
    explicit BookTaskRewriter(const QString &imageDir);

    // The lines of a task's Aufgabe.tex, first to last: a heading line gets the next
    // problem number ("Aufgabe N: "), then an "\includegraphics" line (also one just
    // numbered) names the next "aImage" picture, which is to be copied from taskDir. A
    // picture that is not there is noted as missing; the line is rewritten all the same.
    void rewriteProblem(QStringList &lines, const QString &taskDir);

    // The lines of a task's Loesung.tex: the solution heading with the latest number
    // text goes before the first line not beginning with "%" (after the last line when
    // all are comments: a solution without text keeps its heading), then every
    // "\includegraphics" or "\mapleplot" line names the next "lImage" picture.
    void rewriteSolution(QStringList &lines, const QString &taskDir);

    // A picture to copy from its task into the image directory, under the new name with
    // the source's own extension.
    struct Picture {
        QString source;
        QString target;
        bool solution = false; // named in Loesung.tex rather than Aufgabe.tex
        int line = 0;          // the line of that file, from 1
    };
    // The pictures noted so far, in order.
    const QList<Picture> &pictures() const { return m_pictures; }

    // A picture a source names that is not in its task's directory under any of the
    // names FindPicture tries.
    struct MissingPicture {
        QString name;          // as the source writes it
        bool solution = false; // named in Loesung.tex rather than Aufgabe.tex
        int line = 0;          // the line of that file, from 1
    };
    const QList<MissingPicture> &missingPictures() const { return m_missing; }

    // The picture formats a source may name, in the order in which a name without an
    // extension is looked for: ".eps" first, which latex with dvips takes.
    static const QStringList PictureSuffixes;
    // The file of the picture name in taskDir: the name as written when it carries one
    // of the suffixes, else the name with the first suffix that is there; empty when
    // none is a file.
    static QString FindPicture(const QString &taskDir, const QString &name);
    static QStringList targetsOf(const QList<Picture> &pictures);
    // A picture that cannot be copied is passed over. The target's number in the other
    // picture formats goes first.
    static void copy(CollectionFiles &files, const QList<Picture> &pictures);

    // Decimal text of the latest problem number; empty before the first.
    const QString &numberText() const { return m_numberText; }
    int problemNumber() const { return m_problemNumber; }
    int problemImages() const { return m_problemImages; }
    int solutionImages() const { return m_solutionImages; }

private:
    // The image rule on line with the counter's next name; notes the picture. line
    // number: where the line stands in its source file, from 1.
    void renameImage(QString &line, const QString &prefix, int &counter, const QString &taskDir,
                     bool solution, int lineNumber);

    QString m_imageDir;
    QList<Picture> m_pictures;
    QList<MissingPicture> m_missing;
    int m_problemNumber = 0;
    QString m_numberText;
    int m_problemImages = 0;
    int m_solutionImages = 0;
};
