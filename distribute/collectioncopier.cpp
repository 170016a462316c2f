#include "distribute/collectioncopier.h"

#include "collection/layout.h"
#include "distribute/collectionscan.h"
#include "distribute/filecopy.h"
#include "distribute/nativepath.h"
#include "distribute/progresspacer.h"
#include "settings/pcsettings.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

namespace fs = std::filesystem;

namespace {

using Name = CollectionScan::Name;

const QString CopyDirName = QStringLiteral("Zet");

Name native(const QString &name)
{
    return ToNativePath(name).native();
}

bool contains(const Name &name, const Name &part)
{
    return name.find(part) != Name::npos;
}

// dir + the entry's directory below the root + delimiter, as the messages name it.
QString directoryOf(const QString &dir, const CollectionScan &scan,
                    const CollectionScan::Entry &entry)
{
    if (entry.parent == CollectionScan::NoParent)
        return dir;
    return dir + FromNativePath(scan.entries()[entry.parent].relative) + PathDelim;
}

} // namespace

CollectionCopier::CollectionCopier(const DistributionJob &job, Dialogs &dialogs)
    : m_job(job)
    , m_dialogs(dialogs)
{
}

void CollectionCopier::run()
{
    const QString &root = m_job.sourceRoot;
    const fs::path nativeRoot = ToNativePath(root);
    CollectionScan probe;
    if (!probe.open(nativeRoot)) {
        m_dialogs.message(Texts::RootMissing(root));
        return;
    }
    const QString dest = IncludeBackslash(m_job.destDir) + CopyDirName;
    const fs::path nativeDest = ToNativePath(dest);
    // Checked before anything is written: a copy inside the collection would meet
    // itself, a collection inside the copy would be overwritten by itself.
    if (CollectionScan::isWithin(probe.root(), nativeDest)) {
        m_dialogs.message(Texts::CopyOverRoot(dest, root));
        return;
    }
    if (CollectionScan::isWithin(nativeDest, probe.root())) {
        m_dialogs.message(Texts::CopyIntoRoot(dest, root));
        return;
    }
    const auto prepare = [&] {
        QString reason;
        if (m_job.createDestDir && !MakeDestination(m_job.destDir, &reason)) {
            m_dialogs.message(Texts::CannotCreateDirectory(m_job.destDir, reason));
            return false;
        }
        if (!MakeDirectory(nativeDest, nullptr)) {
            m_dialogs.message(Texts::DirectoryNotCreated(dest));
            return false;
        }
        if (m_job.onlyPdf) {
            const QString ini = dest + PathDelim + SettingsFileName;
            if (!WriteCopySettings(ini, &reason)) {
                m_dialogs.message(Texts::CannotWriteFile(ini, reason));
                return false;
            }
        }
        return true;
    };
    if (copy(root, dest, m_job.noSolutions, prepare))
        m_dialogs.message(Texts::CopyFinished);
    else if (m_canceled)
        m_dialogs.message(Texts::CopyCanceled);
}

QStringList CollectionCopier::MissingTemplates(const CollectionScan &scan, bool solutionPdfs)
{
    QStringList missing;
    const QString root = IncludeBackslash(FromNativePath(scan.root()));
    for (const QString &name : {Layout::ProblemPdf, Layout::SolutionPdf, Layout::SolutionSource}) {
        QString reason;
        if (scan.resolveFile(ToNativePath(root + name), &reason).empty())
            missing.append(Texts::TemplateMissing(root + name));
    }
    if (!solutionPdfs)
        return missing;
    // Each Loesung.pdf below the root is replaced by its task's Aufgabe.pdf.
    QStringList tasks;
    for (const CollectionScan::Entry &e : scan.entries()) {
        if (e.isDirectory || e.parent == CollectionScan::NoParent || !IsSolutionPdf(e.name))
            continue;
        const fs::path problem = scan.sourceDir(e) / ToNativePath(Layout::ProblemPdf);
        QString reason;
        if (scan.resolveFile(problem, &reason).empty())
            tasks.append(Texts::ProblemPdfMissing(directoryOf(root, scan, e) + Layout::ProblemPdf));
    }
    // The walk's order is the file system's; the message lists them sorted, each once.
    tasks.sort();
    tasks.removeDuplicates();
    return missing + tasks;
}

bool CollectionCopier::IsSolutionPdf(const CollectionScan::Name &name)
{
    // Any letter case: "loesung.pdf" on a stick from Windows is the same solution.
    return FromNativePath(name).compare(Layout::SolutionPdf, Qt::CaseInsensitive) == 0;
}

bool CollectionCopier::IsSolutionSource(const CollectionScan::Name &name)
{
    return FromNativePath(name).compare(Layout::SolutionSource, Qt::CaseInsensitive) == 0;
}

bool CollectionCopier::CopyCollection(const QString &src, const QString &dst, bool noSolutions)
{
    return copy(src, dst, noSolutions, {});
}

bool CollectionCopier::copy(const QString &src, const QString &dst, bool noSolutions,
                            const std::function<bool()> &prepare)
{
    const QString srcDir = IncludeBackslash(src);
    const QString dstDir = IncludeBackslash(dst);
    m_canceled = false;

    CollectionScan scan;
    if (!scan.open(ToNativePath(srcDir)))
        return true; // nothing there to copy

    auto progress = m_dialogs.progress(Texts::CopyTitle);
    ProgressPacer pacer(*progress);
    const bool scanned = pacer.show(0, 0, Texts::CountingFiles)
        && scan.scan(true, [&](std::size_t found) {
               return !pacer.due() || pacer.show(0, int(found), Texts::CountingFiles);
           });
    if (!scanned) {
        m_canceled = true;
        return false;
    }

    // PDF-only copies keep the PDFs, the descriptions and programs: the name test is
    // exact lower case, anywhere in the name.
    const Name pdf = native(QStringLiteral(".pdf")), diz = native(QStringLiteral(".diz")),
               exe = native(QStringLiteral(".exe"));
    const auto kept = [&](const CollectionScan::Entry &e) {
        if (noSolutions && e.parent == CollectionScan::NoParent
            && IsSolutionScratch(FromNativePath(e.name)))
            return false;
        return !m_job.onlyPdf || contains(e.name, pdf) || contains(e.name, diz)
            || contains(e.name, exe);
    };

    const std::vector<CollectionScan::Entry> &entries = scan.entries();
    int total = 0;
    for (const CollectionScan::Entry &e : entries) {
        if (!e.isDirectory && kept(e))
            ++total;
    }

    const Name nativeDst = native(dstDir);
    const fs::path rootTemplate = ToNativePath(IncludeBackslash(m_job.sourceRoot) + Layout::SolutionSource);
    bool ok = true;
    int done = 0;
    if (!pacer.show(0, total, QString())) {
        m_canceled = true;
        return false;
    }
    // Every template the copy needs is looked for before anything is written.
    if (noSolutions) {
        if (const QStringList missing = MissingTemplates(scan, true); !missing.isEmpty()) {
            progress.reset();
            m_dialogs.message(Texts::CopyTemplatesMissing(missing));
            return false;
        }
    }
    if (prepare && !prepare())
        return false;
    // What an earlier copy cut short by a kill left behind.
    RemoveLeftoverTemporaries(dstDir, true);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CollectionScan::Entry &entry = entries[i];
        const fs::path target(nativeDst + scan.relativeOf(entry));
        if (entry.isDirectory) {
            if (!MakeDirectory(target, nullptr)) {
                // Reported and left out; the copy goes on, but is not complete.
                m_dialogs.message(Texts::DirectoryNotCreated(FromNativePath(target)));
                ok = false;
                i = entry.end - 1;
            }
            continue;
        }
        if (!kept(entry))
            continue;

        QString reason;
        fs::path from;
        if (noSolutions && IsSolutionPdf(entry.name))
            from = scan.resolveFile(scan.sourceDir(entry) / ToNativePath(Layout::ProblemPdf), &reason);
        else if (noSolutions && IsSolutionSource(entry.name))
            from = scan.resolveFile(rootTemplate, &reason);
        else
            from = scan.sourceOf(entry);
        if (from.empty() || !CopyFileReplacing(from, target, &reason)) {
            m_dialogs.message(Texts::CopyFailed(directoryOf(srcDir, scan, entry),
                                                FromNativePath(entry.name),
                                                directoryOf(dstDir, scan, entry), reason));
            return false;
        }
        ++done;
        if (pacer.due() && !pacer.show(done, total, FromNativePath(scan.relativeOf(entry)))) {
            m_canceled = true;
            return false;
        }
    }
    pacer.show(done, total, QString());
    return ok;
}
