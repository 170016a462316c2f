#pragma once

#include "distribute/collectionscan.h"
#include "distribute/distributionjob.h"

#include <QString>
#include <QStringList>

#include <functional>

class Dialogs;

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
    // root's template, whatever the letter case of their names; a missing template is
    // named before anything is written. Temporary files of an earlier copy that was
    // killed are removed from dst. The first failed file copy ends the whole copy. True
    // when nothing failed and the user did not cancel.
    bool CopyCollection(const QString &src, const QString &dst, bool noSolutions);

    bool canceled() const { return m_canceled; }

    // The templates a copy without solutions needs and the scanned collection lacks:
    // the root's Aufgabe.pdf, Loesung.pdf and Loesung.tex and, with solutionPdfs, each
    // task's Aufgabe.pdf that stands in for its Loesung.pdf. Items for the message.
    static QStringList MissingTemplates(const CollectionScan &scan, bool solutionPdfs);
    static bool IsSolutionPdf(const CollectionScan::Name &name);
    static bool IsSolutionSource(const CollectionScan::Name &name);

private:
    // CopyCollection; prepare runs once everything is checked, before the first write,
    // and false from it ends the copy.
    bool copy(const QString &src, const QString &dst, bool noSolutions,
              const std::function<bool()> &prepare);

    DistributionJob m_job;
    Dialogs &m_dialogs;
    bool m_canceled = false;
};

inline void CopyCommand(const DistributionJob &job, Dialogs &dialogs)
{
    CollectionCopier(job, dialogs).run();
}
