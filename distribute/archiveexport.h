#pragma once

#include "distribute/distributionjob.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <vector>

class CollectionScan;
class Dialogs;
class ProgressPacer;

// The zip archive of the collection for distribution (/z, /u, each with /p):
// "Zettora.zip" in the chosen directory, entries named by their path below the root
// with "/" separators. What is packed follows HandoutOf: without solutions no solution
// file is packed (the root's templates stay), and dot files, backups and the generated
// script never are; in PDF-only mode only PDFs, descriptions, programs and settings
// files are packed, and the archive's top-level "Zettora.ini" is the four-line PDF-only
// file. Every file is deflated, and stored where that does not make it smaller.
class ArchiveExport
{
public:
    ArchiveExport(const DistributionJob &job, Dialogs &dialogs);

    // Builds the archive and reports the result. An earlier "Zettora.zip" is replaced
    // only when the user says so; the archive is written to a temporary file beside it
    // and renamed into place when complete, so a failed or cancelled run leaves an
    // earlier one as it was (a link in its place is removed, never written through).
    void run();

    // The archive's path as the messages name it.
    QString archivePath() const;

private:
    bool packs(bool topLevel, const QString &name, const QString &target) const;
    // libzip's callbacks while it writes the archive.
    void onProgress(double fraction);
    bool onCancel();

    DistributionJob m_job;
    Dialogs &m_dialogs;
    QByteArray m_settings;
    // What the progress window shows while libzip writes.
    const CollectionScan *m_scan = nullptr;
    std::vector<std::size_t> m_packed;
    ProgressPacer *m_pacer = nullptr;
    bool m_canceled = false;
};

inline void ArchiveCommand(const DistributionJob &job, Dialogs &dialogs)
{
    ArchiveExport(job, dialogs).run();
}
