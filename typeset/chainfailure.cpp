/*
 * Reduces a list of failures to what a report shows. Merging looks each failure up by dir and file
 * among the rows so far and keeps the order of first appearance; counting goes by dir alone.
 */
#include "typeset/chainfailure.h"

#include "collection/layout.h"

#include <QFileInfo>
#include <QStringList>

#include <algorithm>

QString ChainFailure::taskSource() const
{
    // latex names the root's wrappers by their bare names too; those are not the task's.
    if (line <= 0 || file.isEmpty() || file.contains(u'/') || file == Layout::ProblemWrapper
        || file == Layout::SolutionWrapper || !QFileInfo(dir + file).isFile())
        return QString();
    return dir + file;
}

QList<ChainFailure> MergeFailures(const QList<ChainFailure> &failures)
{
    QList<ChainFailure> rows;
    for (const ChainFailure &f : failures) {
        auto same = std::find_if(rows.begin(), rows.end(), [&f](const ChainFailure &row) {
            return row.dir == f.dir && row.file == f.file;
        });
        if (same == rows.end()) {
            // The first failure of a pair gives the row its label, line and error; later ones add
            // only their PDF's name, and a name already listed is not added twice.
            rows.append(f);
        } else if (!same->pdf.split(QStringLiteral(", ")).contains(f.pdf)) {
            same->pdf += QStringLiteral(", ") + f.pdf;
        }
    }
    return rows;
}

int FailedTaskCount(const QList<ChainFailure> &failures)
{
    QStringList dirs;
    for (const ChainFailure &f : failures)
        if (!dirs.contains(f.dir))
            dirs.append(f.dir);
    return int(dirs.size());
}
