#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <vector>

// Directory listing and small reads for the tree loader, with as few system calls as
// the platform allows: one pass over a directory gives every entry with its type, and
// a description is read with one small read. Paths handed to the system are kept in the
// platform's own form, so nothing is converted back and forth per entry.

#ifdef Q_OS_WIN
using NativePath = QString;
#else
using NativePath = QByteArray;
#endif

enum class EntryType : unsigned char {
    File,    // regular file
    Dir,     // directory
    Symlink, // to be resolved by the caller
    Other,   // FIFO, socket, device, or a broken entry
};

struct DirEntry {
    QString name;
    EntryType type;
};

NativePath ToNativePath(const QString &path);
// dir must end with the delimiter.
NativePath NativeChild(const NativePath &dir, const QString &name);

// Lists dir except "." and "..". Hidden (dot) entries are left out. Names that are not
// valid UTF-8 go to *undecodable as raw bytes instead of the list. False when the
// directory cannot be listed.
bool ListDirectory(const NativePath &dir, std::vector<DirEntry> &out,
                   QList<QByteArray> *undecodable);

// What a symlink leads to: its resolved path (empty when broken) and the type of the
// final target.
struct ResolvedLink {
    QString canonical;
    EntryType type = EntryType::Other;
};
ResolvedLink ResolveLink(const NativePath &path);
// The resolved path of a directory, or empty when it does not exist.
QString CanonicalPath(const NativePath &path);

// The first line of a short text file (encoding by its byte-order mark), read with one
// small read; more only when that holds no line end. Never waits on a FIFO or device.
// Empty when the file cannot be read.
QString ReadFirstLineQuickly(const NativePath &path);
