#pragma once

#include <QString>

// Where an installed program keeps its read-only data (the help page): a directory
// relative to the program's directory, e.g. "../share/zettora" after a Linux install.
QString InstalledDataDir(const QString &programDir);

// The help page shown with no selection and by "Hilfe": the collection's own
// "hilfe.pdf" in the root first; a root without one (a teacher's new collection) gets
// the page beside the program or the installed one; when none exists, the root's,
// so the document view names the file that is missing.
QString HelpPagePath(const QString &rootDir, const QString &programDir);
