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
