#pragma once

#include <QString>

class Dialogs;
class TreeNode;

// Writes the three book sources of a collection into its ".book" directory:
// "aBook.tex" (every problem), "lBook.tex" (every solution) and "gBook.tex" (each
// problem followed by its solution). Each book begins with the collection's own
// "aheader.tex", "lheader.tex" or "gheader.tex" from ".book" when there is one and is
// written in that header's encoding; topics become headings by depth, problems are
// numbered through the book and pictures are copied into ".book" under new names.
class BookMaker
{
public:
    inline static const QString BookDir = QStringLiteral(".book");

    BookMaker(const QString &rootDir, Dialogs &dialogs);

    // Walks the tree from start (its label opens every book; then the nodes after it in
    // pre-order) and writes the books. A task file that cannot be read, or a
    // Loesung.tex without a line for the solution heading, stops the run with a message
    // and no book is written. True when all three books were written.
    bool run(const TreeNode *start);

private:
    QString m_rootDir;
    Dialogs &m_dialogs;
};

// The start flag /b: the books of the collection, starting at its first top-level
// node; nothing happens without one.
bool MakeBooks(const QString &rootDir, const TreeNode *start, Dialogs &dialogs);
