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

// The one rule for names of folders the program makes (topics, worksheet folders), on
// every system alike, since collections travel between Linux and Windows PCs: not
// empty, not "." or "..", no control character, none of the delimiters "/" and "\"
// nor <>:"|?* that Windows forbids, no white space at either end and no dot at the
// end (Windows drops them, and "A" and " A" would look alike), no device name (see
// IsDeviceName), valid UTF-16, and at most 255 UTF-16 units and 255 bytes in UTF-8.
bool IsPortableName(const QString &name);
// A character no folder name may hold: a control character or one of / \ < > : " | ? *.
bool IsForbiddenNameChar(QChar c);
// Whether the name, or its part before the first dot without trailing blanks, is a
// Windows device name in any case: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM and LPT
// followed by one digit 0-9 or a superscript 1-3 ("nul.txt", "Com1", "LPT¹").
bool IsDeviceName(const QString &name);

// Whether a typed text can be the name of a new topic directory: a portable name that
// is neither hidden nor task-like (a leading "." or "_" would make the loader skip the
// directory).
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
// FIFO, no device, no symlink leading out of the collection), written safely to a
// place that MayWriteInRoot allows. False when it is missing, refused or cannot be
// copied.
bool CopyTemplate(const QString &from, const QString &to, const QString &root);
