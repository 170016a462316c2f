#pragma once

#include <QList>
#include <QString>

// One document that could not be made, as the error report lists it: a task's PDF in a
// batch, or a worksheet's sheet (named after the task whose source holds the error).
struct ChainFailure {
    QString label;   // the task's label
    QString relPath; // the task's directory relative to the root
    QString dir;     // the task's directory with trailing delimiter
    QString pdf;     // the sheets that stayed old: "Aufgabe.pdf", "Loesung.pdf" or both, ", " between
    QString file;    // the file the first LaTeX error is in; empty without one
    int line = 0;    // its line, 0 when unknown
    QString error;   // the error's text, or why nothing was made
    bool inLog = false; // a LaTeX error: file and line are where latex's log puts it

    // The task's own source the error lies in (dir + file), which the teacher can be
    // taken to; empty for a wrapper, a shared header or an error without a line.
    QString taskSource() const;
};

// One row per task and source file: the failures of both sheets of a task that meet the
// same file (an error in Aufgabe.tex fails both) become one row naming both PDFs.
QList<ChainFailure> MergeFailures(const QList<ChainFailure> &failures);
// How many tasks the rows name.
int FailedTaskCount(const QList<ChainFailure> &failures);
