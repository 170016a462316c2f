#pragma once

#include "typeset/programvalues.h"

#include <QByteArray>
#include <QString>

class Dialogs;

inline const QString SettingsFileName = QStringLiteral("Zettora.ini");

// The section name that stands for a PC name in the file: one that reads back as
// itself (no ']', no control characters, no blanks around it). The messages still
// name the PC as it is.
QString SectionNameFor(const QString &pcName);

// Reads this PC's section into values. A missing section is reported; the result is
// then true (the first-run offer is due) and the root is the program's directory.
bool ReadPcSection(const QString &iniPath, const QString &pcName, const QString &programDir,
                   ProgramValues &values, Dialogs &dialogs);

// Asks whether to write a section for this PC and, on Yes, appends it to the file
// (after its existing lines and one empty line), asking for the data folder. Lines it
// does not change keep their bytes. A folder whose name holds a line break is refused
// and asked for again. A file
// that cannot be written is reported with the system's reason; the values held stay.
void FirstRunOffer(const QString &iniPath, const QString &pcName, ProgramValues &values,
                   Dialogs &dialogs);

// Makes root the collection of the next start: the Root key of this PC's section,
// the file's other lines kept byte for byte. Without a section nothing is written (the
// next start offers one). True when written; a file that cannot be written is told.
bool RememberPcRoot(const QString &iniPath, const QString &pcName, const QString &root, Dialogs &dialogs);

// noTeX is on when a tool is marked not found or PDF-only mode is on.
void SettleNoTeX(ProgramValues &values);

// The collection root of the command-line modes: [Paths] root of the given file,
// defaulting to the program's directory; a trailing delimiter unless empty.
QString ReadCommandLineRoot(const QString &iniPath, const QString &programDir);
// The collection root this PC's section of the file names, as the window reads it;
// empty when there is no such section, no root in it or no such directory. Shows
// nothing.
QString ReadPcRoot(const QString &iniPath, const QString &pcName);

// The four-line settings file that copies of the collection carry: "[Paths]", an
// empty line, "[Options]", "nurPDF=1", Windows-1252, every line ended by CR LF.
QByteArray CopySettingsBytes();
bool WriteCopySettings(const QString &path, QString *error);
