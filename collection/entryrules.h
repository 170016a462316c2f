#pragma once

#include <QString>

// Rules for new entries of the collection: task directory names, which texts may
// become directory names, and the one-line files of a task.

// "_" followed by n with zeros in front up to three digits: _001, _999, _1000.
QString TaskDirName(int n);

// The first free task directory in dir (which ends with the delimiter): the first
// gap, not the number after the highest. Only directories take a name; a file called
// _001 does not, and creating the directory then fails.
QString NextTaskDir(const QString &dir);

// Whether a typed text can be the name of a new topic directory on this system and
// in a collection: not empty, not "." or "..", no delimiter (neither "/" nor the "\"
// that link files separate components with), no control character, not longer than a
// file name may be, and not hidden or task-like (a leading "." or "_" would make the
// loader skip the directory). On Windows also none of <>:"|?* and no reserved device
// name, and no final blank or dot.
bool IsValidEntryName(const QString &name);

// The typed text as the one line of a description: line breaks (pasted text may hold
// them) become blanks, so the file keeps one line and the label stays whole.
QString DescriptionLine(const QString &text);

// What a one-line file written in the ANSI code page gives back when read: characters
// the code page cannot hold come back as '?'. New nodes get the label the next load
// will show.
QString StoredLine(const QString &line);

// Writes "line" followed by CR LF in Windows-1252 without a byte-order mark, safely.
// False with the system's reason in *error.
bool WriteOneLineFile(const QString &path, const QString &line, QString *error);

// The link file's line names a directory: a character that Windows-1252 cannot hold
// would turn into '?' and the link into one to nowhere. Such a line is written as
// UTF-8 with its byte-order mark, which every reader of the file honours; any other
// line in Windows-1252 as usual.
bool WriteLinkFile(const QString &path, const QString &line, QString *error);

// Whether the existing directory dir lies inside the existing directory root, both
// taken with symlinks resolved. Nothing outside the collection is ever created.
bool DirInsideRoot(const QString &dir, const QString &root);

// Copies a template file into a new task: only a regular file inside the root (no
// FIFO, no device, no symlink leading out of the collection), written safely. False
// when it is missing, refused or cannot be copied.
bool CopyTemplate(const QString &from, const QString &to, const QString &root);
