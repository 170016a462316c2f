#include "collection/layout.h"

#include "util/stringutil.h"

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
