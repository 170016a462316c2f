/*
 * Converts link lines to paths and back, and tells task folders from others by their name and
 * description file.
 */
#include "collection/layout.h"

#include "util/stringutil.h"

#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

QString LinkLineToRelPath(const QString &line)
{
    QString rel = line;
    rel.replace(u'\\', PathDelim);
    return rel;
}

QString RelPathToLinkLine(const QString &relPath)
{
    QString line = relPath;
    line.replace(PathDelim, u'\\');
    return line;
}

bool IsTaskName(QStringView name)
{
    return name.startsWith(u'_');
}

bool IsTaskDir(const QString &dir)
{
    QStringView path(dir);
    // Without this, "A/_001/" would yield an empty last part instead of "_001". With no delimiter
    // left, cut is -1 and the whole path is the name.
    while (path.endsWith(u'/') || path.endsWith(PathDelim))
        path.chop(1);
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(PathDelim));
    return IsTaskName(path.mid(cut + 1)) && QFileInfo::exists(path.toString() + u'/' + Layout::DescriptionFile);
}

bool HoldsAnyTask(const QString &dir)
{
    // A program folder such as /usr/local/bin holds few directories; a collection
    // shows a task long before this many.
    constexpr int MaxDirectories = 20000;
    QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    for (int seen = 0; it.hasNext() && seen < MaxDirectories; ++seen) {
        const QFileInfo info = it.nextFileInfo();
        // The iterator lists links to directories even though it does not enter them, so they are
        // skipped here.
        if (!info.isSymLink() && IsTaskDir(info.filePath()))
            return true;
    }
    return false;
}

QString TaskDirOfRelPath(const QString &relPath)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype slash = relPath.indexOf(u'/', start);
        // What follows the last slash is never tested. In "A/_001/x.tex" the part "A" fails, then
        // "_001" ends at 6 and left(6) gives "A/_001"; the outermost match wins.
        if (slash < 0)
            return QString();
        if (IsTaskName(QStringView(relPath).mid(start, slash - start)))
            return relPath.left(slash);
        start = slash + 1;
    }
}
