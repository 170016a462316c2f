#include "collection/insideroot.h"

#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

RootPlace PlaceOfCanonicalPath(const QString &canonical, const QString &canonicalRoot)
{
    const auto view = [](QStringView s) { return std::u16string_view(s.utf16(), size_t(s.size())); };
    return PlaceOfResolvedPath<char16_t>(view(canonical), view(canonicalRoot), u'/');
}

bool IsInsideCanonicalRoot(const QString &canonical, const QString &canonicalRoot)
{
    return PlaceOfCanonicalPath(canonical, canonicalRoot) != RootPlace::Outside;
}

QString PartBelow(const QString &path, const QString &dir, QChar separator)
{
    const auto view = [](QStringView s) { return std::u16string_view(s.utf16(), size_t(s.size())); };
    if (PlaceOfResolvedPath<char16_t>(view(path), view(dir), separator.unicode()) == RootPlace::Outside)
        return {};
    QStringView trimmed(dir);
    while (trimmed.size() > 1 && trimmed.endsWith(separator))
        trimmed.chop(1);
    // Only the root "/" keeps its separator, which belongs to the part below it.
    const qsizetype cut = trimmed.endsWith(separator) ? trimmed.size() - 1 : trimmed.size();
    QString part = path.mid(cut);
    if (part.isNull())
        part = QStringLiteral(""); // dir itself: empty, yet not null
    return part;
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

// Where writes land, by the rule of MayWriteInRoot, remembered per path for one check of
// many files: a folder's answer serves every file in it.
class WritePlaces
{
public:
    explicit WritePlaces(const QString &canonicalRoot)
        : m_root(canonicalRoot)
    {
    }

    RootPlace of(const QString &path)
    {
        if (const auto known = m_known.constFind(path); known != m_known.constEnd())
            return *known;
        const RootPlace place = find(path);
        m_known.insert(path, place);
        return place;
    }

private:
    static bool isDelimiter(QChar c) { return c == u'/' || c == QDir::separator(); }

    RootPlace find(const QString &path)
    {
        // Not cleaned: ".." after a link climbs from where the link leads, as the system
        // climbs, not from the link.
        qsizetype end = path.size();
        while (end > 1 && isDelimiter(path.at(end - 1)) && path.at(end - 2) != u':')
            --end;
        qsizetype cut = end - 1;
        while (cut >= 0 && !isDelimiter(path.at(cut)))
            --cut;
        const QString name = path.mid(cut + 1, end - cut - 1);
        // The file system's root ("/", "C:/") keeps its delimiter.
        const QString parent =
            cut < 0 || name.isEmpty() ? QString() : path.left(cut == 0 || path.at(cut - 1) == u':' ? cut + 1 : cut);
        const bool climbs = name == QLatin1String(".") || name == QLatin1String("..");

        const QFileInfo info(path);
        if (!info.isSymLink() && !climbs && !parent.isEmpty()) {
            // An entry that is no link lies where its folder lies; one still to be made
            // will lie there.
            if (of(parent) != RootPlace::Outside)
                return RootPlace::Below;
            if (!info.exists())
                return RootPlace::Outside;
        }
        // A link (one leading nowhere is refused: writing through it makes its target,
        // wherever that is), a climb, the top, or the root itself and what lies above it.
        if (!info.exists())
            return RootPlace::Outside;
        return PlaceOfCanonicalPath(info.canonicalFilePath(), m_root);
    }

    QString m_root;
    QHash<QString, RootPlace> m_known;
};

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
    WritePlaces places(root);
    const QString here = QDir::currentPath() + u'/';
    QStringList refused;
    for (const QString &path : paths) {
        if (path.isEmpty() || root.isEmpty()
            || places.of(QDir::isAbsolutePath(path) ? path : here + path) != RootPlace::Below)
            refused.append(path);
    }
    return refused;
}
