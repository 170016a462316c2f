#include "distribute/collectioncopier.h"

#include "collection/layout.h"
#include "distribute/collectionscan.h"
#include "distribute/distribution.h"
#include "distribute/filecopy.h"
#include "distribute/handout.h"
#include "distribute/nativepath.h"
#include "distribute/progresspacer.h"
#include "settings/pcsettings.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <system_error>

namespace fs = std::filesystem;

namespace {

using Name = CollectionScan::Name;

const QString CopyDirName = QStringLiteral("Zet");

Name native(const QString &name)
{
    return ToFsPath(name).native();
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
    return dir + FromFsPath(scan.entries()[entry.parent].relative) + PathDelim;
}

Handout handoutOf(const CollectionScan &scan, const CollectionScan::Entry &entry)
{
    return HandoutOf(FromFsPath(entry.name), scan.targetName(entry),
                     entry.parent == CollectionScan::NoParent);
}

// Where the Aufgabe.pdf in dir is read, which a copy without solutions puts in the place
// of Loesung.pdf. Empty where it is missing or where it is no file a student may get
// (*toSolution where it is a link to a solution).
fs::path problemPdfIn(const CollectionScan &scan, const fs::path &dir, bool *toSolution, QString *reason)
{
    *toSolution = false;
    const fs::path path = dir / ToFsPath(Layout::ProblemPdf);
    const fs::path source = scan.resolveFile(path, reason);
    if (source.empty() || source == path)
        return source;
    const QString target = FromFsPath(source.filename());
    if (HandoutOf(Layout::ProblemPdf, target, false) == Handout::Ship)
        return source;
    *toSolution = IsSolutionName(target);
    if (reason)
        *reason = *toSolution ? Texts::LinkToSolution : Texts::NotRegularFile;
    return {};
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
    const fs::path nativeRoot = ToFsPath(root);
    CollectionScan probe;
    if (!probe.open(nativeRoot)) {
        m_dialogs.message(Texts::RootMissing(root));
        return;
    }
    const QString dest = IncludeBackslash(m_job.destDir) + CopyDirName;
    const fs::path nativeDest = ToFsPath(dest);
    // Checked before anything is written: a copy inside the collection would meet
    // itself, a collection inside the copy would be replaced by it.
    if (CollectionScan::isWithin(probe.root(), nativeDest)) {
        m_dialogs.message(Texts::CopyOverRoot(dest, root));
        return;
    }
    if (CollectionScan::isWithin(nativeDest, probe.root())) {
        m_dialogs.message(Texts::CopyIntoRoot(dest, root));
        return;
    }
    // An earlier copy (or a link in its place, which is replaced, never entered) goes
    // only when the user says so; a file of that name is no copy and stays.
    std::error_code ec;
    const fs::file_status there = fs::symlink_status(nativeDest, ec);
    if (fs::exists(there)) {
        if (!fs::is_directory(there) && !fs::is_symlink(there)) {
            m_dialogs.message(Texts::DirectoryNotCreated(dest));
            return;
        }
        if (!m_dialogs.confirm(Texts::ReplaceCopy(dest, m_job.noSolutions, m_job.onlyPdf),
                               Dialogs::Answer::No))
            return;
    }

    fs::path building;
    const auto prepare = [&]() -> fs::path {
        QString reason;
        if (m_job.createDestDir && !MakeDestination(m_job.destDir, &reason)) {
            m_dialogs.message(Texts::CannotCreateDirectory(m_job.destDir, reason));
            return {};
        }
        // What an earlier copy cut short by a kill left behind.
        RemoveLeftoverTemporaries(m_job.destDir);
        building = MakeBuildDirectory(nativeDest, &reason);
        if (building.empty()) {
            m_dialogs.message(Texts::DirectoryNotCreated(dest));
            return {};
        }
        if (m_job.onlyPdf) {
            const fs::path ini = building / ToFsPath(SettingsFileName);
            if (!WriteCopySettings(FromFsPath(ini), &reason)) {
                m_dialogs.message(Texts::CannotWriteFile(dest + PathDelim + SettingsFileName, reason));
                return {};
            }
        }
        return building;
    };
    const bool copied = copy(dest, m_job.noSolutions, prepare);
    if (!copied) {
        if (!building.empty())
            RemoveTree(building, nullptr);
        if (m_canceled)
            m_dialogs.message(Texts::CopyCanceled);
        return;
    }
    fs::path old;
    QString reason;
    if (!PutInPlace(building, nativeDest, &old, &reason)) {
        RemoveTree(building, nullptr);
        m_dialogs.message(Texts::CopyNotPlaced(dest, reason));
        return;
    }
    // The earlier copy may hold solutions the new one leaves out: nothing of it may stay.
    if (!old.empty() && !RemoveTree(old, &reason))
        m_dialogs.warning(Texts::OldCopyNotRemoved(dest, FromFsPath(old), reason));
    ShowFinished(Texts::CopyDone(dest, m_job.noSolutions, m_job.onlyPdf), dest, m_job, m_dialogs);
}

QStringList CollectionCopier::MissingTemplates(const CollectionScan &scan, bool solutionPdfs)
{
    QStringList missing;
    const QString root = IncludeBackslash(FromFsPath(scan.root()));
    bool toSolution = false;
    QString reason;
    if (problemPdfIn(scan, scan.root(), &toSolution, &reason).empty())
        missing.append(toSolution ? Texts::TemplateIsSolution(root + Layout::ProblemPdf)
                                  : Texts::TemplateMissing(root + Layout::ProblemPdf));
    for (const QString &name : {Layout::SolutionPdf, Layout::SolutionSource}) {
        if (scan.resolveFile(ToFsPath(root + name), &reason).empty())
            missing.append(Texts::TemplateMissing(root + name));
    }
    if (!solutionPdfs)
        return missing;
    // Each Loesung.pdf below the root is replaced by its task's Aufgabe.pdf.
    QStringList tasks;
    for (const CollectionScan::Entry &e : scan.entries()) {
        if (e.isDirectory || e.parent == CollectionScan::NoParent
            || handoutOf(scan, e) != Handout::SolutionPdf)
            continue;
        if (problemPdfIn(scan, scan.sourceDir(e), &toSolution, &reason).empty()) {
            const QString path = directoryOf(root, scan, e) + Layout::ProblemPdf;
            tasks.append(toSolution ? Texts::ProblemPdfIsSolution(path) : Texts::ProblemPdfMissing(path));
        }
    }
    // The walk's order is the file system's; the message lists them sorted, each once.
    tasks.sort();
    tasks.removeDuplicates();
    return missing + tasks;
}

bool CollectionCopier::copy(const QString &shownDst, bool noSolutions,
                            const std::function<fs::path()> &prepare)
{
    const QString srcDir = IncludeBackslash(m_job.sourceRoot);
    const QString dstDir = IncludeBackslash(shownDst);
    m_canceled = false;

    CollectionScan scan;
    if (!scan.open(ToFsPath(srcDir)))
        return false;

    auto progress = m_dialogs.progress(Texts::CopyTitle);
    ProgressPacer pacer(*progress);
    const bool scanned = pacer.show(0, 0, Texts::CountingFiles)
        && scan.scan([&](std::size_t found) {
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
    const std::vector<CollectionScan::Entry> &entries = scan.entries();
    std::vector<Handout> handouts(entries.size(), Handout::Never);
    int total = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CollectionScan::Entry &e = entries[i];
        if (e.isDirectory)
            continue;
        Handout h = handoutOf(scan, e);
        if (h == Handout::Solution && noSolutions)
            h = Handout::Never;
        else if (!noSolutions && h != Handout::Never)
            h = Handout::Ship;
        if (m_job.onlyPdf && !contains(e.name, pdf) && !contains(e.name, diz) && !contains(e.name, exe))
            h = Handout::Never;
        handouts[i] = h;
        if (h != Handout::Never)
            ++total;
    }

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
    const fs::path building = prepare();
    if (building.empty())
        return false;
    Name nativeDst = building.native();
    nativeDst += fs::path::preferred_separator;
    bool toSolution = false;
    int done = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const CollectionScan::Entry &entry = entries[i];
        const fs::path target(nativeDst + scan.relativeOf(entry));
        if (entry.isDirectory) {
            if (!MakeDirectory(target, nullptr)) {
                m_dialogs.message(Texts::DirectoryNotCreated(dstDir + FromFsPath(scan.relativeOf(entry))));
                return false;
            }
            continue;
        }
        QString reason;
        fs::path from;
        switch (handouts[i]) {
        case Handout::Never:
        case Handout::Solution:
            continue;
        case Handout::SolutionPdf:
            from = problemPdfIn(scan, scan.sourceDir(entry), &toSolution, &reason);
            break;
        case Handout::SolutionSource:
            from = scan.resolveFile(ToFsPath(srcDir + Layout::SolutionSource), &reason);
            break;
        case Handout::Ship:
            from = scan.sourceOf(entry);
            break;
        }
        if (from.empty() || !CopyFileInto(from, target, &reason)) {
            m_dialogs.message(Texts::CopyFailed(directoryOf(srcDir, scan, entry),
                                                FromFsPath(entry.name),
                                                directoryOf(dstDir, scan, entry), reason));
            return false;
        }
        ++done;
        if (pacer.due() && !pacer.show(done, total, FromFsPath(scan.relativeOf(entry)))) {
            m_canceled = true;
            return false;
        }
    }
    pacer.show(done, total, QString());
    return true;
}
