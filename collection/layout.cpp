#include "collection/layout.h"

#include "util/stringutil.h"

#include <QDirIterator>
#include <QFileInfo>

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

bool HoldsAnyTask(const QString &dir)
{
    // A program folder such as /usr/local/bin holds few directories; a collection
    // shows a task long before this many.
    constexpr int MaxDirectories = 20000;
    QDirIterator it(dir, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    for (int seen = 0; it.hasNext() && seen < MaxDirectories; ++seen) {
        const QFileInfo info = it.nextFileInfo();
        if (info.fileName().startsWith(u'_') && !info.isSymLink()
            && QFileInfo(info.filePath() + u'/' + Layout::DescriptionFile).isFile())
            return true;
    }
    return false;
}

bool IsTaskDirName(QStringView name)
{
    return name.startsWith(u'_');
}

QString TaskDirOfRelPath(const QString &relPath)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype slash = relPath.indexOf(u'/', start);
        if (slash < 0)
            return QString();
        if (IsTaskDirName(QStringView(relPath).mid(start, slash - start)))
            return relPath.left(slash);
        start = slash + 1;
    }
}
