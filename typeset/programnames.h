#pragma once

#include <QString>

// The file names of the outside typesetting programs. The Windows names stay in use on
// every platform for the batch file, which is always written for Windows.
struct ProgramNames {
    enum class Platform { Windows, Posix };

    QString latex;
    QString dvips;
    QString tex4ht;
    QString t4ht;
    QString ghostScript32;
    QString ghostScript64;
    // Never started; its presence marks a directory of the TeX programs.
    QString texSign;
    // MiKTeX's latex takes -include-directory=; TeX Live's warns about it on every run
    // and gets the directory through TEXINPUTS instead.
    bool includeDirectoryOption = false;

    static const ProgramNames &of(Platform platform);
    // The names of the platform this program was built for.
    static const ProgramNames &native();

    // The Ghostscript console program in dir: the 32-bit name when dir holds it, else
    // the 64-bit one. Where both names are the same (POSIX) that name.
    QString ghostScriptExe(const QString &ghostScriptDir) const;
};
