#include "collection/insideroot.h"

#include "util/stringutil.h"

#include <QFileInfo>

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
