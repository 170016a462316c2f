/*
 * Holds link lines to the collection's root and makes raw names printable. A line is judged twice:
 * LinkTargetInRoot goes by its words, then FollowLinkLine resolves what passed and tests it again,
 * which catches a symlink on the way that leads out.
 */
#include "collection/loadrules.h"

#include "collection/dirlisting.h"
#include "collection/layout.h"
#include "util/stringutil.h"

#include <QDir>

QString EscapeRawName(const QByteArray &name)
{
    QString out;
    out.reserve(name.size() * 2);
    for (const char c : name) {
        // Plain char may be signed; the range test and the hex digits need 0 to 255.
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && b != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(uint(b), 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString LinkTargetInRoot(const QString &rootDir, const QString &line)
{
    const QString rel = LinkLineToRelPath(line);
    if (QDir::isAbsolutePath(rel) || rel.startsWith(PathDelim))
        return {};
    // Joined directly, so a non-empty rootDir must end with its delimiter.
    const QString target = rootDir + rel;
    // Decided on the words alone: the target need not exist, and a link in the
    // collection is followed (and checked again) only when it is loaded.
    const QDir current;
    // With root "/c/", the line "A\..\..\x" cleans to "/x" and is refused.
    const QString clean = QDir::cleanPath(current.absoluteFilePath(target));
    const QString cleanRoot = QDir::cleanPath(current.absoluteFilePath(rootDir.isEmpty() ? QStringLiteral(".") : rootDir));
    if (PlaceOfCanonicalPath(clean, cleanRoot) == RootPlace::Outside)
        return {};
    return target;
}

LinkTarget FollowLinkLine(const QString &rootDir, const QString &canonicalRoot, const QString &line)
{
    LinkTarget t;
    t.path = LinkTargetInRoot(rootDir, line);
    if (t.path.isEmpty()) {
        t.outside = true;
        return t;
    }
    t.canonical = CanonicalPath(ToNativePath(t.path));
    // An empty canonical means the target does not exist: path is kept and outside stays false.
    if (!t.canonical.isEmpty() && !IsInsideCanonicalRoot(t.canonical, canonicalRoot)) {
        t = LinkTarget();
        t.outside = true;
    }
    return t;
}
