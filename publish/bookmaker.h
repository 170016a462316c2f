#pragma once

#include "typeset/chainfailure.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class Dialogs;
class TreeNode;

// Writes the three book sources of a collection into its ".book" directory:
// "aBook.tex" (every problem), "lBook.tex" (every solution) and "gBook.tex" (each
// problem followed by its solution). Each book begins with the collection's own
// "aheader.tex", "lheader.tex" or "gheader.tex" from ".book" when there is one, else
// with the preamble of the root's UebAufg.tex, and is written in the LaTeX encoding
// that this start names; topics become headings by depth (their names made LaTeX
// text), problems are numbered through the book and pictures are copied into ".book"
// under new names.
class BookMaker
{
public:
    inline static const QString BookDir = QStringLiteral(".book");
    enum Book { ProblemBook, SolutionBook, CombinedBook };
    static constexpr int BookCount = 3;
    // "aBook.tex", "lBook.tex", "gBook.tex".
    static QString BookFile(int book);

    // Where a line of a written book came from.
    struct Origin {
        int task = -1;         // index in tasks(); -1 for headers and headings
        bool solution = false; // from Loesung.tex rather than Aufgabe.tex
        int line = 0;          // line in that file from 1; 0 for a line put in
    };
    // A task the books hold.
    struct Task {
        QString label;
        QString relPath; // its directory below the root
        QString dir;     // with trailing delimiter
    };

    // Shows the files the check found unusable, one row each (the task, its file and
    // line, what is wrong), and says whether the books are to be written without those
    // tasks.
    using Review = std::function<bool(const QList<ChainFailure> &unusable)>;
    // Why a picture (its path in the task) cannot be used by the chain that is to
    // typeset the books; empty when it can.
    using PictureCheck = std::function<QString(const QString &picture)>;
    // A picture copied into the book directory, and where its task names it.
    struct Picture {
        QString copy;
        QString source; // in its task
        int task = -1; // index in tasks()
        bool solution = false;
        int line = 0;
    };

    BookMaker(const QString &rootDir, Dialogs &dialogs);

    // Unset: the files are listed in a question through the dialogs.
    void setReview(Review review) { m_review = std::move(review); }
    // Unset: every picture that is there is taken. A picture the check refuses goes to
    // the review like a missing one.
    void setPictureCheck(PictureCheck check) { m_pictureCheck = std::move(check); }

    // Walks the tree from start (its label opens every book; then the nodes after it in
    // pre-order) and writes the books. Every file is checked first, so that nothing is
    // written while something is wrong: a task source that cannot be read, an
    // Aufgabe.tex without text, a task without Aufgabe.tex (a link whose target is
    // gone) and a picture that is not there go to the review, which may leave those
    // tasks out. A header or wrapper that cannot be read, and a book or picture that
    // would be written through a link out of the collection, are named in a message and
    // nothing is written. A Loesung.tex without text is a solution without text: its
    // heading stays. True when all three books were written.
    bool run(const TreeNode *start);

    // The directory the books went to, with trailing delimiter.
    QString bookDir() const;
    // The rows of the review: what was left out of the written books.
    const QList<ChainFailure> &leftOut() const { return m_leftOut; }
    // The tasks of the written books, and where each line of a book came from.
    const QList<Task> &tasks() const { return m_tasks; }
    const QList<Origin> &origins(int book) const { return m_origins[book]; }
    // The pictures of the written books, in book order.
    const QList<Picture> &pictures() const { return m_pictures; }
    // A report row for a line of a task's source.
    ChainFailure rowAt(int task, bool solution, int line, const QString &error) const;

    // An error latex reports in a book, moved to the task source that holds the line:
    // label, path, file and line of that task. Anything else stays as it is.
    ChainFailure locate(int book, const ChainFailure &failure) const;

private:
    QString m_rootDir;
    Dialogs &m_dialogs;
    Review m_review;
    PictureCheck m_pictureCheck;
    QList<Picture> m_pictures;
    QList<ChainFailure> m_leftOut;
    QList<Task> m_tasks;
    std::array<QList<Origin>, BookCount> m_origins;
};

// The start flag /b: the books of the collection, starting at its first top-level
// node; nothing happens without one.
bool MakeBooks(const QString &rootDir, const TreeNode *start, Dialogs &dialogs);

// /b, and "Bücher schreiben" with the window's review: writes the books from start and
// says where they are, offering to open that folder with the desktop's opener.
bool WriteBooksAndTell(const QString &rootDir, const TreeNode *start, Dialogs &dialogs,
                       const QString &desktopOpener, const BookMaker::Review &review = {});
