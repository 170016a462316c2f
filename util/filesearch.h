#pragma once

#include <QString>
#include <QStringList>

// The search for a program file on the machine's disks.

// Whether a volume of this file-system type holds files worth searching: real local
// and network file systems, not the kernel's pseudo file systems, memory or images.
bool IsSearchableFileSystem(const QString &type);

// The roots of the searchable volumes, each with a trailing delimiter, sorted.
QStringList GetDriveList();

// Depth first below dir for a file matching name (wildcards * and ?): the first match
// in the directory's own listing wins, else each subdirectory in turn. Never follows a
// symbolic link into a directory, never enters a hidden (dot) directory or another
// volume, skips what cannot be listed. Empty when nothing matches.
QString FindFileRecursive(const QString &dir, const QString &name);

// With start "*" each of drives in turn until a match; with another start that
// directory (empty: the current one). An empty name matches everything.
QString FindFileOnDrives(const QString &start, const QString &name, const QStringList &drives);
