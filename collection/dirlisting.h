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
// A name (no delimiter) in the system's form.
NativePath ToNativeName(const QString &name);

// Where a directory is: its full path, and (POSIX) the open parent directory and its
// name there, so the system need not walk the whole path again. parentFd -1: the full
// path is used.
struct DirPlace {
    const NativePath &path;
    int parentFd = -1;
    const NativePath *name = nullptr;
};

// Lists a directory except "." and "..". Hidden (dot) entries are left out. Names that
// are not valid UTF-8 go to *undecodable as raw bytes instead of the list. With keepFd
// the directory stays open for relative opens below it and its handle (or -1) is put
// there; CloseDirectory lets go of it. False when the directory cannot be listed.
bool ListDirectory(const DirPlace &place, std::vector<DirEntry> &out,
                   QList<QByteArray> *undecodable, int *keepFd = nullptr);
void CloseDirectory(int fd);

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
// The file name in dir (which ends with the delimiter); opened relative to dirFd when
// that is not -1.
QString ReadFirstLineQuickly(const NativePath &dir, const NativePath &name, int dirFd = -1);
