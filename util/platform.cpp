#include "util/platform.h"

#include "util/stringutil.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcessEnvironment>
#include <QSysInfo>

QString ProgramDir()
{
    QString dir = QCoreApplication::applicationDirPath();
    if (dir.isEmpty())
        dir = QDir::currentPath();
    return IncludeBackslash(QDir::toNativeSeparators(dir));
}

QString PcName()
{
    // Windows matches environment names without regard to case; do the same here.
    const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString &key : env.keys()) {
        if (key.compare(QLatin1String("userdomain"), Qt::CaseInsensitive) == 0)
            return env.value(key);
    }
    return QSysInfo::machineHostName();
}
