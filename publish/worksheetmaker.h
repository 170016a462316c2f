#pragma once

#include "typeset/chainfailure.h"

#include <QDateTime>
#include <QList>
#include <QString>

class Dialogs;
class Worksheet;
struct ProgramValues;

// "Blatt erzeugen": writes the worksheet's two sources into its folder
// RootDir/.blatt/<title as a folder name>/, typesets them with the collection's chain
// (latex, dvips, Ghostscript, each run isolated in a temporary directory) into
// "Blatt.pdf" and "BlattLoes.pdf", and leaves "Aufgaben.lst" beside them. A PDF is
// replaced only by a complete new one. LaTeX errors come back as report entries that
// name the task whose source holds the failing line.
class WorksheetMaker
{
public:
    static const QString ProblemPdf;  // "Blatt.pdf"
    static const QString CombinedPdf; // "BlattLoes.pdf"

    struct Result {
        bool written = false;     // both sources were written
        bool built = false;       // both PDFs were made, and the usage list written
        bool canceled = false;
        bool startFailed = false; // a program could not be started; its message was shown
        QString sheetDir;         // the sheet's folder, with trailing delimiter
        QList<ChainFailure> failures;
    };

    WorksheetMaker(const ProgramValues &values, Dialogs &dialogs);

    // made: the date and time the usage list records.
    Result run(const Worksheet &sheet, const QDateTime &made = QDateTime::currentDateTime());

    // The folder of a worksheet with this title, with trailing delimiter.
    static QString SheetDir(const QString &rootDir, const QString &title);

private:
    const ProgramValues &m_values;
    Dialogs &m_dialogs;
};
