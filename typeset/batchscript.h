#pragma once

#include <QString>
#include <QStringList>

class Dialogs;
struct ProgramValues;

// The script in the collection root that makes a task's two PDFs outside the program,
// given the task directory: mkpdf.bat on Windows, mkpdf.sh elsewhere. Written at every
// window start while typesetting is available.
class BatchScript
{
public:
    // The script's names: mkpdf.bat on Windows, mkpdf.sh elsewhere. A collection may hold
    // either, written on the PC it came from.
    static inline const QString BatchFileName = QStringLiteral("mkpdf.bat");
    static inline const QString ShellScriptName = QStringLiteral("mkpdf.sh");

    // The eighteen lines of mkpdf.bat. The Ghostscript program is gswin32c.exe when
    // the Ghostscript directory holds it, else gswin64c.exe.
    static QStringList batchLines(const ProgramValues &values);
    // mkpdf.sh: the same commands for a POSIX shell, with this platform's program names.
    static QStringList shellLines(const ProgramValues &values);

    // The script's path in the root for this platform.
    static QString scriptPath(const ProgramValues &values);
    // Writes the script; false with the system's reason in *error.
    static bool write(const ProgramValues &values, QString *error);

    // A failure is shown with its reason and the start goes on: nothing after it needs
    // the script.
    static void writeScript(const ProgramValues &values, Dialogs &dialogs);
};
