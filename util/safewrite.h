#pragma once

#include <QByteArray>
#include <QString>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

// Files that come from a collection are outside input and files written into it
// belong to someone: reading takes regular files only and bounds what is read;
// writing never leaves a torn file and keeps what the file was.

// Sources larger than this are not loaded into the editor.
inline constexpr qint64 MaxSourceSize = 16 * 1024 * 1024;

// All bytes of a regular file (a symlink to one counts) of at most maxSize bytes.
// A FIFO, a device or a directory is refused without being read from, so it cannot
// block or fill the memory. False with the reason in *error; *tooLarge tells the size
// refusal apart from the others.
bool ReadRegularFile(const QString &path, qint64 maxSize, QByteArray &bytes, QString *error = nullptr,
                     bool *tooLarge = nullptr);
#ifndef Q_OS_WIN
// The descriptor of a regular file (a symlink to one counts), opened for reading
// without blocking, with its status in *st; the caller closes it. -1 with the reason
// in *error for anything else, never waiting on a FIFO.
int OpenRegularFile(const QString &path, struct stat *st, QString *error = nullptr);
#endif

// Writes to a temporary file beside the target and renames it over the target, so a
// failure never leaves a half-written file. An existing target keeps its exact mode
// bits, its owner and group. Where the rename cannot keep them (a hard-linked file, a
// file of another owner or group that may not be given away, a file this user may
// write in a folder that takes no new file) the file is written in place, its old
// content kept meanwhile in the user's state folder (util/saverecovery.h) and written
// back when the write fails. False with the system's reason in *error; the target then
// holds its old content.
bool WriteFileSafely(const QString &path, const QByteArray &data, QString *error = nullptr);

// Copies the file from into to without ever leaving a torn to: the bytes go to a new
// file beside it, renamed over it once complete. ToDisk flushes them to the disk first;
// NoFlush is for copies that can always be made again (a web mirror of twenty thousand
// PDFs must not wait for the disk twenty thousand times), its file a dot name that
// keeps a leftover out of the collection tree. The caller checks from and to against
// the collection. False when either side fails; to is then untouched.
enum class CopyFlush { ToDisk, NoFlush };
bool CopyFileWhole(const QString &from, const QString &to, CopyFlush flush);
