#pragma once

#include "distribute/collectionscan.h"
#include "distribute/distributionjob.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

class Dialogs;

// The copy of the collection for distribution (/c, /s, each with /p): a directory "Zet"
// below the chosen directory that the program can open again as a collection.
class CollectionCopier
{
public:
    CollectionCopier(const DistributionJob &job, Dialogs &dialogs);

    // The copy command: refuses a destination that overlaps the collection, asks before
    // an earlier "Zet" is replaced, builds the copy in a directory of its own beside
    // "Zet" (with the PDF-only settings file with /p) and puts it in the place of "Zet"
    // once it is complete, then reports. A copy that fails or is cancelled is removed,
    // and an earlier "Zet" stays as it was.
    void run();

    bool canceled() const { return m_canceled; }

    // The templates a copy without solutions needs and the scanned collection lacks:
    // the root's Aufgabe.pdf, Loesung.pdf and Loesung.tex and, with solutionPdfs, each
    // task's Aufgabe.pdf that stands in for its Loesung.pdf. A link that leads to a
    // solution counts as missing. Items for the message.
    static QStringList MissingTemplates(const CollectionScan &scan, bool solutionPdfs);

private:
    // Copies what a student or a colleague gets of everything below the root into dst,
    // which prepare makes once everything is checked, before the first write (empty:
    // the copy ends). Without solutions every Loesung.pdf gets the contents of its
    // directory's Aufgabe.pdf and every task's Loesung.tex those of the root's template
    // (HandoutOf); a missing template is named before anything is written. Messages
    // name the places below shownDst. The first failure ends the copy. True when
    // nothing failed and the user did not cancel.
    bool copy(const QString &shownDst, bool noSolutions,
              const std::function<std::filesystem::path()> &prepare);

    DistributionJob m_job;
    Dialogs &m_dialogs;
    bool m_canceled = false;
};

inline void CopyCommand(const DistributionJob &job, Dialogs &dialogs)
{
    CollectionCopier(job, dialogs).run();
}
