#pragma once

#include <QString>

#include <filesystem>

// Copies the regular file from to the new file to, which must not exist yet (the copy
// is built in a directory of its own, see MakeBuildDirectory). A link put in place of
// the source since the walk and a FIFO are refused. On failure *reason is the system's
// text.
bool CopyFileInto(const std::filesystem::path &from, const std::filesystem::path &to, QString *reason);

// Creates the chosen destination with its parents, after the command has accepted the
// place. True when it is a directory now; otherwise false with the system's text.
bool MakeDestination(const QString &dir, QString *reason);

// A new, empty directory beside target ("Zet.zettora-XXXXXX" for "Zet") that a copy is
// built in and then put in target's place, so that a cancelled, failed or killed copy
// never leaves a mix of old and new files under the final name. Empty, with the
// system's text, when it cannot be made.
std::filesystem::path MakeBuildDirectory(const std::filesystem::path &target, QString *reason);

// Puts the directory built in target's place. Whatever stood there (an earlier copy, a
// symbolic link) is moved aside, never entered, and *old names where it went; empty
// when nothing stood there. On failure target is as it was, with the system's text.
bool PutInPlace(const std::filesystem::path &built, const std::filesystem::path &target,
                std::filesystem::path *old, QString *reason);

// Removes a directory with everything below it, without following symbolic links (a
// link is removed, never what it leads to). Directories without write permission
// are made writable for their owner first. False, with the system's text, when
// something stays.
bool RemoveTree(const std::filesystem::path &path, QString *reason);

// Removes what a copy or an archive cut short by a kill left in dir: the directories
// copies are built in and the temporary files libzip writes before its rename. Nothing
// else is touched; links are not followed.
void RemoveLeftoverTemporaries(const QString &dir);

// Creates one directory. True when it was created or already is a directory; otherwise
// false with the system's text in *reason.
bool MakeDirectory(const std::filesystem::path &path, QString *reason);
