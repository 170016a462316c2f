#pragma once

#include "util/safewrite.h"
#include "util/textfile.h"

#include <QFileInfo>
#include <QHash>
#include <QString>
#include <QStringList>

// Reading and copying the files of a collection for publishing. Collections come from
// colleagues and USB sticks, so every file taken from one must be a regular file (no
// FIFO or device that would block or never end), of sensible size, and must lie inside
// the collection once symbolic links are resolved: a planted link must not carry a
// file from elsewhere into a published book or web page.
class CollectionFiles
{
public:
    // Task sources and headers larger than this are refused.
    static constexpr qint64 MaxTextBytes = MaxSourceSize;

    explicit CollectionFiles(const QString &rootDir);

    // Reads a text file of the collection (byte-order mark, else Windows-1252). False
    // with a German reason in *error when it is missing, no regular file, too large,
    // outside the collection or unreadable.
    bool readText(const QString &path, TextLines &out, QString *error = nullptr);
    // The same for a run that checks every file before it writes anything: a file that
    // cannot be read adds "path: reason" to problems.
    bool readText(const QString &path, TextLines &out, QStringList &problems);

    // Copies a file of the collection to target, replacing it at once by a rename (no
    // half-written target, ever). False
    // when the source is missing, no regular file or outside the collection, or when
    // writing fails; the callers ignore a failed copy.
    bool copyFile(const QString &source, const QString &target);

    // Whether path, once its links are resolved, lies inside the collection root.
    bool insideRoot(const QString &path);

private:
    // Checks everything but the reading itself; the German reason in *error.
    bool usable(const QString &path, qint64 maxBytes, QString *error);
    bool canonicalInside(const QString &canonical) const;
    bool inside(const QFileInfo &info);
    // Whether a directory (absolute path) lies inside the root, links resolved.
    bool dirInside(const QString &dir);

    QString m_rootPath; // absolute, clean, as given
    QString m_canonicalRoot;
    // Canonical answer per directory, so a task's files cost one lookup together.
    QHash<QString, bool> m_dirInside;
};
