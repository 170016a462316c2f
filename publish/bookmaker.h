#pragma once

#include <QString>

class Dialogs;
class TreeNode;

// Writes the three book sources of a collection into its ".book" directory:
// "aBook.tex" (every problem), "lBook.tex" (every solution) and "gBook.tex" (each
// problem followed by its solution). Each book begins with the collection's own
// "aheader.tex", "lheader.tex" or "gheader.tex" from ".book" when there is one, else
// with the preamble of the root's UebAufg.tex, and is written in the LaTeX encoding
// that this start names; topics become headings by depth, problems are numbered
// through the book and pictures are copied into ".book" under new names.
class BookMaker
{
public:
    inline static const QString BookDir = QStringLiteral(".book");

    BookMaker(const QString &rootDir, Dialogs &dialogs);

    // Walks the tree from start (its label opens every book; then the nodes after it in
    // pre-order) and writes the books. Every file is checked first: files that cannot
    // be read and Loesung.tex files without a line for the solution heading are named
    // in one message and nothing is written, as when a book or picture would be written
    // through a link out of the collection. Tasks without Aufgabe.tex (a link whose
    // target is gone) are named in a question; Yes leaves them out of the books.
    // True when all three books were written.
    bool run(const TreeNode *start);

private:
    QString m_rootDir;
    Dialogs &m_dialogs;
};

// The start flag /b: the books of the collection, starting at its first top-level
// node; nothing happens without one.
bool MakeBooks(const QString &rootDir, const TreeNode *start, Dialogs &dialogs);
