#pragma once

#include <QString>

#include <filesystem>

// Copies the regular file from over to, replacing a file of that name. A new file is
// written in place (a failure removes what was written); an existing one is replaced
// through a temporary file beside it, so that a failed copy leaves it as it was. A
// destination file without any write permission counts as read-only and is refused,
// as the read-only attribute is on Windows. On failure *reason is the system's text.
bool CopyFileReplacing(const std::filesystem::path &from, const std::filesystem::path &to,
                       QString *reason);

// Creates one directory. True when it was created or already is a directory; otherwise
// false with the system's text in *reason.
bool MakeDirectory(const std::filesystem::path &path, QString *reason);
