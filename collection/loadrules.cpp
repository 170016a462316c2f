#include "collection/loadrules.h"

#include "collection/layout.h"
#include "util/stringutil.h"

#include <QDir>

QString EscapeRawName(const QByteArray &name)
{
    QString out;
    out.reserve(name.size() * 2);
    for (const char c : name) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x20 && b < 0x7f && b != '\\')
            out += QLatin1Char(c);
        else
            out += QStringLiteral("\\x%1").arg(uint(b), 2, 16, QLatin1Char('0'));
    }
    return out;
}

bool IsInsideCanonicalRoot(const QString &canonical, const QString &canonicalRoot)
{
    if (canonical.isEmpty() || canonicalRoot.isEmpty())
        return false;
    if (canonical == canonicalRoot)
        return true;
    // "/" as root: every absolute path is inside.
    if (canonicalRoot.endsWith(u'/'))
        return canonical.startsWith(canonicalRoot);
    return canonical.size() > canonicalRoot.size() && canonical.startsWith(canonicalRoot)
        && canonical.at(canonicalRoot.size()) == u'/';
}

QString LinkTargetInRoot(const QString &rootDir, const QString &line)
{
    const QString rel = LinkLineToRelPath(line);
    if (QDir::isAbsolutePath(rel) || rel.startsWith(PathDelim))
        return {};
    const QString target = rootDir + rel;
    const QString clean = QDir::cleanPath(target);
    const QString cleanRoot = QDir::cleanPath(ExcludeBackslash(rootDir));
    if (clean != cleanRoot && !clean.startsWith(IncludeBackslash(cleanRoot)))
        return {};
    return target;
}
