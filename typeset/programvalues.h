#pragma once

#include <QString>

// The program-wide values set at start and only read afterwards.
struct ProgramValues {
    QString RootDir;        // collection root, with trailing delimiter
    QString MikTexDir;      // TeX programs' directory with delimiter, empty, or "-\"
    QString GhostScriptDir; // Ghostscript's directory with delimiter, empty, or "-\"
    QString IncludeDir;     // TeX include directory, no trailing delimiter
    bool nurPDF = false;    // PDF-only mode: no tool is tested, searched or started
    bool noTeX = false;     // typesetting not available
    QString AuthorName;     // the teacher named on the web page; empty: no author row
    QString AuthorHome;     // the teacher's home page the name links to; may be empty
};

// "-\": the tool was searched for and not found.
inline const QString ToolNotFound = QStringLiteral("-\\");
