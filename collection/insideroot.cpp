#include "collection/insideroot.h"

#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

RootPlace PlaceOfCanonicalPath(const QString &canonical, const QString &canonicalRoot)
{
    const auto view = [](QStringView s) { return std::u16string_view(s.utf16(), size_t(s.size())); };
    return PlaceOfResolvedPath<char16_t>(view(canonical), view(canonicalRoot), u'/');
}

bool IsInsideCanonicalRoot(const QString &canonical, const QString &canonicalRoot)
{
    return PlaceOfCanonicalPath(canonical, canonicalRoot) != RootPlace::Outside;
}

QString CanonicalRoot(const QString &rootDir)
{
    const QString plain = ExcludeBackslash(rootDir);
    // "/" given as the root is "" once its delimiter is gone.
    if (plain.isEmpty() && !rootDir.isEmpty())
        return QFileInfo(rootDir).canonicalFilePath();
    return QFileInfo(plain.isEmpty() ? QStringLiteral(".") : plain).canonicalFilePath();
}

RootPlace PlaceInRoot(const QString &path, const QString &rootDir)
{
    if (path.isEmpty())
        return RootPlace::Outside;
    return PlaceOfCanonicalPath(QFileInfo(path).canonicalFilePath(), CanonicalRoot(rootDir));
}

bool IsInsideRoot(const QString &path, const QString &rootDir)
{
    return PlaceInRoot(path, rootDir) != RootPlace::Outside;
}

bool IsBelowRoot(const QString &path, const QString &rootDir)
{
    return PlaceInRoot(path, rootDir) == RootPlace::Below;
}

namespace {

// Where a write to path lands, by the rule of MayWriteInRoot.
RootPlace placeOfWrite(const QString &path, const QString &canonicalRoot)
{
    // Not cleaned: ".." after a link must climb from the link's target, as the system
    // climbs, not from the link.
    QString existing = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + u'/' + path;
    bool below = false; // something is still to be made below existing
    for (;;) {
        const QFileInfo info(existing);
        if (info.exists())
            break;
        if (info.isSymLink())
            return RootPlace::Outside; // leads nowhere
        QString name;
        do {
            const qsizetype cut = std::max(existing.lastIndexOf(u'/'), existing.lastIndexOf(QDir::separator()));
            // The file system's root ("/", "C:/") keeps its delimiter.
            const bool atTop = cut == 0 || (cut > 0 && existing.at(cut - 1) == u':');
            if (cut < 0 || (atTop && cut + 1 == existing.size()))
                return RootPlace::Outside; // not even the file system's root exists
            name = existing.mid(cut + 1);
            existing.truncate(atTop ? cut + 1 : cut);
        } while (name.isEmpty()); // a doubled or trailing delimiter
        if (name == QLatin1String(".") || name == QLatin1String(".."))
            return RootPlace::Outside;
        below = true;
    }
    const RootPlace place = PlaceOfCanonicalPath(QFileInfo(existing).canonicalFilePath(), canonicalRoot);
    return below && place == RootPlace::Root ? RootPlace::Below : place;
}

} // namespace

bool MayWriteInRoot(const QString &path, const QString &rootDir, QString *reason)
{
    if (RefusedWrites({path}, rootDir).isEmpty())
        return true;
    if (reason)
        *reason = Texts::LeadsOutOfCollection;
    return false;
}

QStringList RefusedWrites(const QStringList &paths, const QString &rootDir)
{
    const QString root = CanonicalRoot(rootDir);
    QStringList refused;
    for (const QString &path : paths) {
        if (path.isEmpty() || root.isEmpty() || placeOfWrite(path, root) != RootPlace::Below)
            refused.append(path);
    }
    return refused;
}
