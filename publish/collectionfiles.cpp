#include "publish/collectionfiles.h"

#include "collection/insideroot.h"
#include "util/safewrite.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

CollectionFiles::CollectionFiles(const QString &rootDir)
{
    const QString root = ExcludeBackslash(rootDir);
    m_rootPath = QDir::cleanPath(QFileInfo(root.isEmpty() ? QStringLiteral(".") : root).absoluteFilePath());
    m_canonicalRoot = CanonicalRoot(m_rootPath);
}

bool CollectionFiles::canonicalInside(const QString &canonical) const
{
    return IsInsideCanonicalRoot(canonical, m_canonicalRoot);
}

bool CollectionFiles::dirInside(const QString &dir)
{
    if (const auto it = m_dirInside.constFind(dir); it != m_dirInside.constEnd())
        return it.value();
    bool inside = false;
    if (dir == m_rootPath) {
        inside = !m_canonicalRoot.isEmpty();
    } else if (!dir.startsWith(m_rootPath + u'/') || QDir::cleanPath(dir) != dir) {
        // Not plainly below the root, or with "." or ".." in it: let the system resolve it.
        inside = canonicalInside(QFileInfo(dir).canonicalFilePath());
    } else {
        const QFileInfo info(dir);
        // A directory that is no link lies where its parent lies; asking the parents
        // (cached) costs one lookup per directory instead of one per path component.
        inside = info.isSymLink() ? canonicalInside(info.canonicalFilePath())
                                  : info.exists() && dirInside(info.path());
    }
    m_dirInside.insert(dir, inside);
    return inside;
}

bool CollectionFiles::insideRoot(const QString &path)
{
    return inside(QFileInfo(path));
}

bool CollectionFiles::inside(const QFileInfo &info)
{
    if (info.isSymLink())
        return canonicalInside(info.canonicalFilePath());
    // A plain entry lies where its directory lies.
    return dirInside(info.absolutePath());
}

bool CollectionFiles::usable(const QString &path, qint64 maxBytes, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo info(path);
    // Asked first: the one look at the entry itself then answers the rest as well.
    const bool outside = !inside(info);
    if (!info.exists())
        return fail(LastErrorText(ENOENT));
    if (!info.isFile())
        return fail(Texts::NotARegularFile);
    if (outside)
        return fail(Texts::OutsideCollection);
    if (maxBytes >= 0 && info.size() > maxBytes)
        return fail(Texts::PublishSourceTooLarge(info.size(), maxBytes));
    return true;
}

bool CollectionFiles::readText(const QString &path, TextLines &out, QString *error)
{
    return usable(path, MaxTextBytes, error) && ReadTextLines(path, out, error);
}

bool CollectionFiles::readText(const QString &path, TextLines &out, QStringList &problems)
{
    QString reason;
    if (readText(path, out, &reason))
        return true;
    problems.append(Texts::FileProblem(path, reason));
    return false;
}

bool CollectionFiles::copyFile(const QString &source, const QString &target)
{
    // The copies can always be made again: no flush to the disk per file.
    return usable(source, -1, nullptr) && CopyFileWhole(source, target, CopyFlush::NoFlush);
}
