#pragma once

#include <QString>

#include <filesystem>

// Copies the regular file from over to, replacing a file of that name. The copy is
// written to a temporary file beside the target ("name.zettora-XXXXXX") and renamed,
// so that a failed or killed copy never leaves a torn file under the final name and
// an old file stays as it was. A
// destination file without any write permission counts as read-only and is refused,
// as the read-only attribute is on Windows. On failure *reason is the system's text.
bool CopyFileReplacing(const std::filesystem::path &from, const std::filesystem::path &to,
                       QString *reason);

// Creates the chosen destination with its parents, after the command has accepted the
// place. True when it is a directory now; otherwise false with the system's text.
bool MakeDestination(const QString &dir, QString *reason);

// Removes what a copy or an archive cut short by a kill left in dir and below: the
// temporary files CopyFileReplacing and libzip write before their rename. Nothing else
// is touched; links are not followed.
void RemoveLeftoverTemporaries(const QString &dir, bool subdirectories);

// Creates one directory. True when it was created or already is a directory; otherwise
// false with the system's text in *reason.
bool MakeDirectory(const std::filesystem::path &path, QString *reason);
