#pragma once

#include <QString>

// What a copy or an archive does with one file of the collection. One rule for the
// copier and the archive, with and without solutions.
enum class Handout {
    Ship,           // copied or packed as it is
    Never,          // in no copy or archive: dot files, editor backups, the generated script
    Solution,       // left out without solutions
    SolutionPdf,    // Loesung.pdf: without solutions a copy takes its directory's Aufgabe.pdf
    SolutionSource, // a task's Loesung.tex: without solutions a copy takes the root's template
};

// name: the file's name in its directory; target: for a symbolic link the name of the
// file it leads to (inside the collection), else empty; topLevel: the file lies in the
// root. A link counts as what it points at, and a link named like a solution stays one.
// In the root, Loesung.tex is the template for new tasks and is shipped, and
// Loesung.pdf counts as a solution PDF, replaced in copies and kept in archives.
Handout HandoutOf(const QString &name, const QString &target, bool topLevel);

// A name that marks a solution: case folded and without leading dots it begins with
// "loesung" (Loesung.pdf, Loesung (1).pdf, loesung.tex~, Loesung.dvi) or, spelt with
// the umlaut, "lösung" (Lösungsskizze.pdf).
bool IsSolutionName(const QString &name);
