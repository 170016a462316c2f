/*
 * Drops empty parts: "\a\\b\" becomes "a\b".
 */
#include "settings/registry.h"

QString Registry::normalizedPath(const QString &path)
{
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}
