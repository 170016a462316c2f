/*
 * Keeps one fixed set of program names per platform and picks the Ghostscript name by a look at
 * the disk.
 */
#include "typeset/programnames.h"

#include <QFileInfo>

const ProgramNames &ProgramNames::of(Platform platform)
{
    // Values go to the fields by position, so their order must follow the struct's declaration.
    static const ProgramNames windows{
        QStringLiteral("latex.exe"),    QStringLiteral("dvips.exe"),
        QStringLiteral("tex4ht.exe"),   QStringLiteral("t4ht.exe"),
        QStringLiteral("gswin32c.exe"), QStringLiteral("gswin64c.exe"),
        QStringLiteral("yap.exe"),      true,
    };
    // TeX Live has no DVI viewer to look for, so latex itself marks its directory.
    static const ProgramNames posix{
        QStringLiteral("latex"), QStringLiteral("dvips"), QStringLiteral("tex4ht"),
        QStringLiteral("t4ht"),  QStringLiteral("gs"),    QStringLiteral("gs"),
        QStringLiteral("latex"), false,
    };
    return platform == Platform::Windows ? windows : posix;
}

const ProgramNames &ProgramNames::native()
{
#ifdef Q_OS_WIN
    return of(Platform::Windows);
#else
    return of(Platform::Posix);
#endif
}

QString ProgramNames::ghostScriptExe(const QString &ghostScriptDir) const
{
    // The 64-bit name is also the answer when neither file exists, so a result does not prove that
    // Ghostscript is there.
    return QFileInfo(ghostScriptDir + ghostScript32).isFile() ? ghostScript32 : ghostScript64;
}
