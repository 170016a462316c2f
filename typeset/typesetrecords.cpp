#include "typeset/typesetrecords.h"

#include "collection/layout.h"

#include <QDir>

QString TypesetRecord::text() const
{
    QStringList parts;
    if (!problem.isEmpty())
        parts.append(Layout::ProblemPdf + QStringLiteral(":\n") + problem);
    if (!solution.isEmpty())
        parts.append(Layout::SolutionPdf + QStringLiteral(":\n") + solution);
    return parts.join(QStringLiteral("\n\n"));
}

QString TypesetRecords::key(const QString &taskDir)
{
    // A node's path and a batch task's directory name one task however they are written.
    return QDir::cleanPath(taskDir);
}

void TypesetRecords::keep(const QString &taskDir, PdfChain::Document document, const QString &record)
{
    m_records[key(taskDir)].of(document) = record;
}

void TypesetRecords::keep(const QString &taskDir, const TypesetRecord &record)
{
    TypesetRecord &kept = m_records[key(taskDir)];
    // A sheet that did not run keeps the record of its last run.
    if (!record.problem.isEmpty())
        kept.problem = record.problem;
    if (!record.solution.isEmpty())
        kept.solution = record.solution;
}

TypesetRecord TypesetRecords::of(const QString &taskDir) const
{
    return m_records.value(key(taskDir));
}
