#include "publish/collectionfiles.h"

#include "collection/insideroot.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>

#include <cerrno>
#include <system_error>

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
    return usable(path, MaxTextBytes, error) && readTextLines(path, out, error);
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
    if (!usable(source, -1, nullptr))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Unbuffered))
        return false;
    // Written beside the target and renamed over it, so a failed copy never leaves a
    // half-written file. Unlike QSaveFile there is no flush to the disk per file: the
    // copies can always be made again, and a web mirror of twenty thousand PDFs must
    // not wait for the disk twenty thousand times. A dot name keeps a leftover out of
    // the collection tree.
    const QFileInfo targetInfo(target);
    const QString temporary = targetInfo.absolutePath() + QStringLiteral("/.")
        + targetInfo.fileName() + QStringLiteral(".zettora-part");
    QFile out(temporary);
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        // A leftover of a copy that was cut short.
        QFile::remove(temporary);
        if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            return false;
    }
    bool ok = true;
    // Pictures and PDFs of tasks are small; a large one is copied in pieces.
    constexpr qint64 Chunk = 64 * 1024;
    QByteArray buffer(Chunk, Qt::Uninitialized);
    for (;;) {
        const qint64 got = in.read(buffer.data(), Chunk);
        if (got < 0 || out.write(buffer.constData(), got) != got) {
            ok = false;
            break;
        }
        if (got == 0)
            break;
    }
    out.close();
    ok = ok && out.error() == QFileDevice::NoError;
    std::error_code error;
    if (ok)
        std::filesystem::rename(std::filesystem::path(temporary.toStdU16String()),
                                std::filesystem::path(target.toStdU16String()), error);
    if (!ok || error) {
        QFile::remove(temporary);
        return false;
    }
    return true;
}
