#pragma once

#include "distribute/distributionjob.h"

#include <QString>

class Dialogs;
class CollectionScan;

// The copy of the collection for distribution (/c, /s, each with /p): a directory "Zet"
// below the chosen directory that the program can open again as a collection.
class CollectionCopier
{
public:
    CollectionCopier(const DistributionJob &job, Dialogs &dialogs);

    // The copy command: refuses a destination that overlaps the collection, creates
    // (or reuses) "Zet", writes the PDF-only settings file with /p, copies, and reports.
    void run();

    // Copies everything below src into dst. Without solutions, every "Loesung.pdf" gets
    // the contents of its directory's "Aufgabe.pdf" and every "Loesung.tex" those of the
    // root's template. The first failed file copy ends the whole copy. True when nothing
    // failed and the user did not cancel.
    bool CopyCollection(const QString &src, const QString &dst, bool noSolutions);

    bool canceled() const { return m_canceled; }

private:
    DistributionJob m_job;
    Dialogs &m_dialogs;
    bool m_canceled = false;
};

inline void CopyCommand(const DistributionJob &job, Dialogs &dialogs)
{
    CollectionCopier(job, dialogs).run();
}
