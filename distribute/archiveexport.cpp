#include "distribute/archiveexport.h"

#include "distribute/archivefile.h"
#include "distribute/collectioncopier.h"
#include "distribute/collectionscan.h"
#include "distribute/distribution.h"
#include "distribute/filecopy.h"
#include "distribute/handout.h"
#include "distribute/nativepath.h"
#include "distribute/paralleldeflate.h"
#include "distribute/progresspacer.h"
#include "settings/pcsettings.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QScopeGuard>

#include <zip.h>

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;

namespace {

const QString ArchiveName = QStringLiteral("Zettora.zip");

// An archive without entries: only the end-of-central-directory record. libzip writes
// nothing at all for one.
const QByteArray EmptyArchive = QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0');

// Masks match names the way Windows does: without regard to case.
bool endsWithAny(const QString &name, std::initializer_list<const char *> suffixes)
{
    for (const char *s : suffixes) {
        if (name.endsWith(QLatin1String(s), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString zipReason(zip_error_t *error)
{
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

} // namespace

ArchiveExport::ArchiveExport(const DistributionJob &job, Dialogs &dialogs)
    : m_job(job)
    , m_dialogs(dialogs)
{
}

QString ArchiveExport::archivePath() const
{
    return IncludeBackslash(m_job.destDir) + ArchiveName;
}

bool ArchiveExport::packs(bool topLevel, const QString &name, const QString &target) const
{
    if (m_job.onlyPdf) {
        if (!endsWithAny(name, {".pdf", ".diz", ".exe", ".ini"}))
            return false;
        // The archive carries its own settings file in place of the collection's.
        if (topLevel && name == SettingsFileName)
            return false;
    }
    switch (HandoutOf(name, target, topLevel)) {
    case Handout::Ship:
        return true;
    case Handout::Never:
        return false;
    case Handout::SolutionPdf:
        // The root's Loesung.pdf belongs to the templates for new tasks.
        return !m_job.noSolutions || topLevel;
    case Handout::Solution:
    case Handout::SolutionSource:
        break;
    }
    return !m_job.noSolutions;
}

void ArchiveExport::onProgress(double fraction)
{
    if (!m_pacer || !m_pacer->due())
        return;
    // Files are read and deflated while libzip writes the ones before them.
    const int total = int(m_packed.size());
    const int done = qBound(0, int(fraction * total), total);
    const QString item = done < total
        ? FromFsPath(m_scan->relativeOf(m_scan->entries()[m_packed[std::size_t(done)]]))
        : QString();
    if (!m_pacer->show(done, total, item))
        m_canceled = true;
}

bool ArchiveExport::onCancel()
{
    if (m_pacer && m_pacer->due() && !m_pacer->keepAlive())
        m_canceled = true;
    return m_canceled || (m_pacer && m_pacer->canceled());
}

void ArchiveExport::run()
{
    const QString &root = m_job.sourceRoot;
    const QString archive = archivePath();
    CollectionScan scan;
    if (!scan.open(ToFsPath(root))) {
        m_dialogs.message(Texts::RootMissing(root));
        return;
    }
    // An archive inside the collection would meet itself among the files to pack.
    const fs::path nativeArchive = ToFsPath(archive);
    if (CollectionScan::isWithin(nativeArchive, scan.root())) {
        m_dialogs.message(Texts::ArchiveIntoRoot(archive, root));
        return;
    }
    // An earlier archive goes only when the user says so. A directory of that name is
    // no archive: writing fails on it and says so.
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(nativeArchive, ec);
    if (fs::exists(there) && !fs::is_directory(there)
        && !m_dialogs.confirm(Texts::ReplaceArchive(archive, m_job.noSolutions, m_job.onlyPdf),
                              Dialogs::Answer::No))
        return;

    auto progress = m_dialogs.progress(Texts::ArchiveTitle);
    ProgressPacer pacer(*progress);
    // Files are read, and deflated where that gains anything, on all cores as the walk
    // finds them; libzip then only writes.
    ParallelDeflate parallel;
    m_packed.clear();

    // libzip's archive is opened before the walk (nothing is written until it is
    // closed), so that this thread adds the entries while the walk runs on its own.
    QString failure;
    ArchiveFile file(archive);
    zip_error_t openError;
    zip_error_init(&openError);
    zip_source_t *target = file.source(&openError);
    zip_t *za = target ? zip_open_from_source(target, ZIP_CREATE | ZIP_TRUNCATE, &openError) : nullptr;
    if (!za) {
        zip_source_free(target);
        failure = zipReason(&openError);
        zip_error_fini(&openError);
        progress.reset();
        m_dialogs.message(Texts::ArchiveFailed(failure, archive));
        return;
    }
    zip_error_fini(&openError);
    // Every way out before the archive is closed leaves it unwritten; the sources it
    // holds refer to parallel, which outlives this.
    auto discard = qScopeGuard([&] {
        if (za)
            zip_discard(za);
    });
    // The file's own reason where writing it failed, else libzip's.
    auto reasonOf = [&]() { return file.failure().isEmpty() ? zipReason(zip_get_error(za)) : file.failure(); };
    auto addFailed = [&]() {
        failure = reasonOf();
        zip_discard(za);
        za = nullptr;
        progress.reset();
        m_dialogs.message(Texts::ArchiveFailed(failure, archive));
    };

    int added = 0;
    if (m_job.onlyPdf) {
        m_settings = CopySettingsBytes();
        zip_source_t *src = zip_source_buffer(za, m_settings.constData(),
                                              zip_uint64_t(m_settings.size()), 0);
        if (!src || zip_file_add(za, SettingsFileName.toUtf8().constData(), src, ZIP_FL_ENC_GUESS) < 0) {
            zip_source_free(src);
            return addFailed();
        }
        ++added;
    }

    // The walk runs on a thread of its own and hands each file to the workers, and its
    // entry name to this thread, which adds the entries to libzip meanwhile and keeps
    // the progress window alive. The walk's entries are this thread's again once it ended.
    struct Found {
        std::size_t index;
        std::string name;
    };
    std::mutex foundMutex;
    std::condition_variable foundReady;
    std::vector<Found> foundQueue;
    bool walkEnded = false;
    std::atomic<bool> stopWalk{false};
    std::atomic<std::size_t> filesFound{0};
    bool scanned = false;
    std::thread walker([&] {
        const auto &entries = scan.entries();
        std::size_t taken = 0;
        auto takeFound = [&] {
            std::vector<Found> batch;
            for (; taken < entries.size(); ++taken) {
                const CollectionScan::Entry &e = entries[taken];
                if (e.isDirectory)
                    continue;
                const QString name = FromFsPath(e.name);
                if (!packs(e.parent == CollectionScan::NoParent, name, scan.targetName(e)))
                    continue;
                m_packed.push_back(taken);
                parallel.add({scan.sourceOf(e)});
                batch.push_back({taken, ToEntryName(fs::path(scan.relativeOf(e)))});
            }
            if (batch.empty())
                return;
            std::lock_guard<std::mutex> lock(foundMutex);
            std::move(batch.begin(), batch.end(), std::back_inserter(foundQueue));
            foundReady.notify_one();
        };
        scanned = scan.scan([&](std::size_t found) {
            takeFound();
            filesFound = found;
            return !stopWalk.load();
        });
        takeFound();
        std::lock_guard<std::mutex> lock(foundMutex);
        walkEnded = true;
        foundReady.notify_one();
    });
    bool canceled = !pacer.show(0, 0, Texts::CountingFiles);
    bool addError = false;
    std::size_t k = 0;
    std::vector<Found> batch;
    for (bool ended = false; !ended && !canceled && !addError;) {
        {
            std::unique_lock<std::mutex> lock(foundMutex);
            foundReady.wait_for(lock, std::chrono::milliseconds(40),
                                [&] { return !foundQueue.empty() || walkEnded; });
            batch.swap(foundQueue);
            ended = walkEnded;
        }
        for (const Found &found : batch) {
            const zip_uint64_t entry = zip_uint64_t(zip_get_num_entries(za, 0));
            zip_source_t *src = parallel.source(za, k, entry);
            const zip_int64_t at = src ? zip_file_add(za, found.name.c_str(), src, ZIP_FL_ENC_GUESS) : -1;
            if (at < 0) {
                zip_source_free(src);
                addError = true;
                break;
            }
            // Entries are numbered in the order they are added; the source relies on it.
            Q_ASSERT(zip_uint64_t(at) == entry);
            ++added;
            ++k;
        }
        batch.clear();
        if (pacer.due() && !pacer.show(0, int(filesFound.load()), Texts::CountingFiles))
            canceled = true;
    }
    stopWalk = true;
    walker.join();
    if (addError)
        return addFailed();
    if (canceled || !scanned) {
        progress.reset();
        m_dialogs.message(Texts::ArchiveCanceled(archive));
        return;
    }
    if (m_job.noSolutions) {
        if (const QStringList missing = CollectionCopier::MissingTemplates(scan, false); !missing.isEmpty()) {
            progress.reset();
            m_dialogs.message(Texts::CopyTemplatesMissing(missing));
            return;
        }
    }
    QString notMade;
    if (m_job.createDestDir && !MakeDestination(m_job.destDir, &notMade)) {
        progress.reset();
        m_dialogs.message(Texts::CannotCreateDirectory(m_job.destDir, notMade));
        return;
    }
    // The archive is written beside its place and renamed; what a killed run left goes now.
    RemoveLeftoverTemporaries(m_job.destDir);
    // A link in the archive's place is replaced, never written through: it may lead out
    // of the chosen folder.
    if (fs::is_symlink(fs::symlink_status(nativeArchive, ec)))
        fs::remove(nativeArchive, ec);
    m_scan = &scan;

    if (added == 0) {
        zip_discard(za);
        za = nullptr;
        progress.reset();
        QString reason;
        if (WriteFileSafely(archive, EmptyArchive, &reason))
            ShowFinished(Texts::ArchiveDone(archive, m_job.noSolutions, m_job.onlyPdf),
                         ExcludeBackslash(m_job.destDir), m_job, m_dialogs);
        else
            m_dialogs.message(Texts::ArchiveFailed(reason, archive));
        return;
    }

    m_pacer = &pacer;
    // While libzip waits for a file that is still being read or deflated.
    parallel.setWhileWaiting([this] { return !onCancel(); });
    zip_register_progress_callback_with_state(
        za, 0.0,
        [](zip_t *, double fraction, void *self) {
            static_cast<ArchiveExport *>(self)->onProgress(fraction);
        },
        nullptr, this);
    zip_register_cancel_callback_with_state(
        za, [](zip_t *, void *self) { return static_cast<ArchiveExport *>(self)->onCancel() ? 1 : 0; },
        nullptr, this);
    const bool closed = zip_close(za) == 0;
    if (!closed) {
        failure = reasonOf();
        zip_discard(za);
    }
    za = nullptr;
    m_pacer = nullptr;
    m_scan = nullptr;
    progress.reset();
    if (closed)
        ShowFinished(Texts::ArchiveDone(archive, m_job.noSolutions, m_job.onlyPdf),
                     ExcludeBackslash(m_job.destDir), m_job, m_dialogs);
    else if (m_canceled)
        m_dialogs.message(Texts::ArchiveCanceled(archive));
    else
        m_dialogs.message(Texts::ArchiveFailed(failure, archive));
}
