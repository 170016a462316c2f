#include "collection/helppage.h"

#include "collection/layout.h"
#include "util/stringutil.h"

#include <QDir>
#include <QFileInfo>

#ifndef ZETTORA_DATA_FROM_PROGRAM
#define ZETTORA_DATA_FROM_PROGRAM "../share/zettora"
#endif

QString InstalledDataDir(const QString &programDir)
{
    return IncludeBackslash(QDir::toNativeSeparators(
        QDir::cleanPath(programDir + QStringLiteral(ZETTORA_DATA_FROM_PROGRAM))));
}

QString HelpPagePath(const QString &rootDir, const QString &programDir)
{
    const QString own = rootDir + Layout::HelpPdf;
    // Only regular files: a FIFO or a directory of that name would block or fail the view.
    const QString candidates[] = {own, programDir + Layout::HelpPdf,
                                  InstalledDataDir(programDir) + Layout::HelpPdf};
    for (const QString &path : candidates) {
        if (QFileInfo(path).isFile())
            return path;
    }
    return own;
}
