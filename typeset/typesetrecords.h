#pragma once

#include "typeset/pdfchain.h"

#include <QHash>
#include <QString>

// What the last typesetting of a task ran, per sheet: each program with its arguments
// and exit code, then the part of latex's log around the error. Empty: not typeset.
struct TypesetRecord {
    QString problem;
    QString solution;

    QString &of(PdfChain::Document document)
    {
        return document == PdfChain::Document::Problem ? problem : solution;
    }
    // Both sheets, each under its PDF's name; empty when neither was typeset.
    QString text() const;
};

// The last record of each task typeset in this session, by task directory. The single
// task's rebuild and the batch build both keep theirs here, so "Protokoll" shows the
// last run whichever made it. A sheet typeset again replaces only its own record.
class TypesetRecords
{
public:
    void keep(const QString &taskDir, PdfChain::Document document, const QString &record);
    void keep(const QString &taskDir, const TypesetRecord &record);
    TypesetRecord of(const QString &taskDir) const;

private:
    static QString key(const QString &taskDir);

    QHash<QString, TypesetRecord> m_records;
};
