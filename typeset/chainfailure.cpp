#include "typeset/chainfailure.h"

#include <QStringList>

#include <algorithm>

QList<ChainFailure> MergeFailures(const QList<ChainFailure> &failures)
{
    QList<ChainFailure> rows;
    for (const ChainFailure &f : failures) {
        auto same = std::find_if(rows.begin(), rows.end(), [&f](const ChainFailure &row) {
            return row.dir == f.dir && row.file == f.file;
        });
        if (same == rows.end()) {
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
