#pragma once

#include <QString>

// The program-wide values set at start and only read afterwards.
struct ProgramValues {
    QString RootDir;        // collection root, with trailing delimiter
    QString MikTexDir;      // TeX programs' directory with delimiter, empty, or "-\"
    QString GhostScriptDir; // Ghostscript's directory with delimiter, empty, or "-\"
    QString IncludeDir;     // TeX include directory, no trailing delimiter
    QString GhostScriptExe; // set before each PDF run
    bool nurPDF = false;    // PDF-only mode: no tool is tested, searched or started
    bool noTeX = false;     // typesetting not available
};

// "-\": the tool was searched for and not found.
inline const QString ToolNotFound = QStringLiteral("-\\");
