#include "publish/collectionfiles.h"

#include "util/stringutil.h"
#include "util/texts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>

CollectionFiles::CollectionFiles(const QString &rootDir)
{
    const QString root = ExcludeBackslash(rootDir);
    m_canonicalRoot = QFileInfo(root.isEmpty() ? QStringLiteral(".") : root).canonicalFilePath();
}

bool CollectionFiles::canonicalInside(const QString &canonical) const
{
    if (canonical.isEmpty() || m_canonicalRoot.isEmpty())
        return false;
    return canonical == m_canonicalRoot || canonical.startsWith(IncludeBackslash(m_canonicalRoot));
}

bool CollectionFiles::insideRoot(const QString &path)
{
    const QFileInfo info(path);
    if (info.isSymLink())
        return canonicalInside(info.canonicalFilePath());
    // A plain entry lies where its directory lies.
    const QString dir = info.absolutePath();
    auto it = m_dirInside.constFind(dir);
    if (it == m_dirInside.constEnd())
        it = m_dirInside.insert(dir, canonicalInside(QFileInfo(dir).canonicalFilePath()));
    return it.value();
}

bool CollectionFiles::usable(const QString &path, qint64 maxBytes, QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const QFileInfo info(path);
    if (!info.exists())
        return fail(LastErrorText(ENOENT));
    if (!info.isFile())
        return fail(Texts::NotARegularFile);
    if (!insideRoot(path))
        return fail(Texts::OutsideCollection);
    if (maxBytes >= 0 && info.size() > maxBytes)
        return fail(Texts::FileTooLarge(maxBytes));
    return true;
}

bool CollectionFiles::readText(const QString &path, TextLines &out, QString *error)
{
    return usable(path, MaxTextBytes, error) && readTextLines(path, out, error);
}

bool CollectionFiles::copyFile(const QString &source, const QString &target)
{
    if (!usable(source, -1, nullptr))
        return false;
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(target);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    // Pictures and PDFs of tasks are small; a large one is copied in pieces.
    constexpr qint64 Chunk = 1024 * 1024;
    while (!in.atEnd()) {
        const QByteArray data = in.read(Chunk);
        if (in.error() != QFileDevice::NoError || out.write(data) != data.size()) {
            out.cancelWriting();
            return false;
        }
        if (data.isEmpty())
            break;
    }
    return out.commit();
}
