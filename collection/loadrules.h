#pragma once

#include "collection/insideroot.h"

#include <QByteArray>
#include <QString>

// Rules that keep a load of a collection from outside inside its root.

// A name as raw bytes made readable: printable ASCII stays, every other byte (and the
// backslash) becomes \xHH, so "\xdcbungen" names the Windows-1252 "Übungen".
QString EscapeRawName(const QByteArray &name);

// The target of a link file line, or an empty string when the line climbs out of the
// root or is absolute: root plus the line with the platform's delimiters.
QString LinkTargetInRoot(const QString &rootDir, const QString &line);

// Where a link file line leads, as a load follows it: path is LinkTargetInRoot (what the
// link's node carries), canonical that path with every link, "." and ".." resolved by the
// system (empty when it does not exist). outside: the line leads out of the root, by its
// words or once resolved, and nothing is followed through it.
struct LinkTarget {
    QString path;
    QString canonical;
    bool outside = false;
};
LinkTarget FollowLinkLine(const QString &rootDir, const QString &canonicalRoot, const QString &line);
