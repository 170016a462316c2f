#include "publish/worksheetmaker.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "publish/booktaskrewriter.h"
#include "publish/collectionfiles.h"
#include "publish/usagelist.h"
#include "publish/worksheet.h"
#include "publish/worksheetsources.h"
#include "typeset/programvalues.h"
#include "typeset/builtpdf.h"
#include "typeset/chainpool.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

const QString WorksheetMaker::ProblemPdf = QStringLiteral("Blatt.pdf");
const QString WorksheetMaker::CombinedPdf = QStringLiteral("BlattLoes.pdf");

WorksheetMaker::WorksheetMaker(const ProgramValues &values, Dialogs &dialogs)
    : m_values(values)
    , m_dialogs(dialogs)
{
}

QString WorksheetMaker::SheetDir(const QString &rootDir, const QString &title)
{
    return IncludeBackslash(rootDir) + Worksheet::Dir + PathDelim + Worksheet::SafeFolderName(title)
        + PathDelim;
}

WorksheetMaker::Result WorksheetMaker::run(const Worksheet &sheet, const QDateTime &made)
{
    Result result;
    const QString rootDir = IncludeBackslash(m_values.RootDir);
    if (sheet.isEmpty()) {
        m_dialogs.message(Texts::WorksheetEmpty);
        return result;
    }
    const QString sheetDir = SheetDir(rootDir, sheet.title);
    result.sheetDir = sheetDir;
    QString error;
    // A ".blatt" or sheet folder that is a link out of the collection is not written to.
    if (!MayWriteInRoot(sheetDir, rootDir, &error)) {
        m_dialogs.message(Texts::WorksheetFolderFailed(ExcludeBackslash(sheetDir), error));
        return result;
    }

    WorksheetSources sources;
    if (!sources.build(rootDir, sheet, sheetDir, &error)) {
        m_dialogs.message(error);
        return result;
    }
    // Tasks still being written are common: the teacher decides.
    if (!sources.withoutText.isEmpty() && !m_dialogs.confirm(Texts::WorksheetSourcesWithoutText(sources.withoutText)))
        return result;
    const struct {
        const QString &tex;
        const WorksheetSources::Document &doc;
        const QString &pdf;
    } sheets[] = {{WorksheetSources::ProblemFile, sources.problems, ProblemPdf},
                  {WorksheetSources::CombinedFile, sources.combined, CombinedPdf}};
    const bool typeset = !m_values.noTeX && !m_values.nurPDF;
    // Both sheets are made beside their PDFs first and put in place together, so a
    // failure leaves the old pair as it was, never a new sheet with an old solution.
    const auto pending = [&](const QString &pdf) { return sheetDir + u'.' + pdf + QStringLiteral(".neu"); };

    // Every file the run writes is checked before the first is written.
    QStringList targets = BookTaskRewriter::targetsOf(sources.pictures);
    for (const auto &s : sheets) {
        targets.append(sheetDir + s.tex);
        if (typeset)
            targets << pending(s.pdf) << sheetDir + s.pdf;
    }
    if (typeset)
        targets.append(sheetDir + UsageList::FileName);
    if (const QStringList refused = RefusedWrites(targets, rootDir); !refused.isEmpty()) {
        m_dialogs.message(Texts::WritesRefused(refused));
        return result;
    }
    // A folder this run makes goes again when its sources could not be written.
    struct NewFolder {
        QString path;
        const bool &keep;
        ~NewFolder()
        {
            if (!path.isEmpty() && !keep)
                QDir(path).removeRecursively();
        }
    } newFolder{QFileInfo::exists(sheetDir) ? QString() : sheetDir, result.written};
    if (!QDir().mkpath(sheetDir)) {
        m_dialogs.message(Texts::WorksheetFolderFailed(ExcludeBackslash(sheetDir), LastErrorText()));
        return result;
    }
    CollectionFiles files(rootDir);
    BookTaskRewriter::copy(files, sources.pictures);
    for (const auto &s : sheets) {
        if (!WriteTextLines(sheetDir + s.tex, s.doc.text, &error)) {
            m_dialogs.message(Texts::WorksheetNotWritten(sheetDir + s.tex, error));
            return result;
        }
    }
    result.written = true;

    if (!typeset) {
        m_dialogs.message(Texts::WorksheetWithoutTeX(ExcludeBackslash(sheetDir)));
        return result;
    }

    struct Pending {
        QStringList paths;
        ~Pending()
        {
            for (const QString &p : paths)
                QFile::remove(p);
        }
    } cleanup;
    // The two sheets are independent: both chains run at once, each in its own
    // temporary directory.
    const QString label = sheet.title.isEmpty() ? Worksheet::DefaultTitle : sheet.title;
    QList<ChainPool::Job> jobs;
    for (const auto &s : sheets) {
        jobs.append(ChainPool::Job{{sheetDir + s.tex, ExcludeBackslash(sheetDir), pending(s.pdf)},
                                   {label, sheetDir.mid(rootDir.size()), sheetDir, s.pdf, QString(), 0, QString()}});
        cleanup.paths.append(jobs.back().chain.pdf);
    }
    ChainPool::Hooks hooks;
    hooks.starting = [&](Dialogs::Progress &progress, int job) {
        if (job == 0)
            progress.update(0, 2, sheets[0].pdf);
        return true;
    };
    hooks.ended = [&](Dialogs::Progress &progress, int job, int ended) {
        progress.update(ended, 2, sheets[job].pdf);
    };
    ChainPool pool(m_values, m_dialogs);
    pool.setParallel(2);
    const ChainPool::Result ran = pool.run(jobs, Texts::WorksheetProgress, hooks);
    result.canceled = ran.canceled;
    result.startFailed = ran.startFailed;
    if (ran.canceled || ran.startFailed)
        return result;

    for (int i = 0; i < 2; ++i) {
        if (!ran.jobs[i].failure)
            continue;
        ChainFailure failure = *ran.jobs[i].failure;
        const QString &tex = sheets[i].tex;
        const WorksheetSources::Origin origin = QFileInfo(failure.file).fileName() == tex
            ? sources.originOf(tex, failure.line)
            : WorksheetSources::Origin();
        if (origin.task >= 0) {
            // The line lies in a task's source: the report names that task.
            const Worksheet::Entry &entry = sheet.entries()[origin.task];
            failure.label = entry.label;
            failure.relPath = entry.relPath;
            failure.dir = rootDir + entry.relPath + PathDelim;
            failure.file = origin.solution ? Layout::SolutionSource : Layout::ProblemSource;
            failure.line = origin.line;
        }
        result.failures.append(failure);
    }
    // An error in a task's problem fails both sheets: one row for it.
    result.failures = MergeFailures(result.failures);
    if (!result.failures.isEmpty())
        return result;
    for (const auto &s : sheets) {
        if (!BuiltPdf::Install(pending(s.pdf), sheetDir + s.pdf, rootDir, &error)) {
            m_dialogs.message(Texts::WorksheetNotWritten(sheetDir + s.pdf, error));
            return result;
        }
    }

    UsageList list;
    list.made = made;
    list.title = label;
    for (const Worksheet::Entry &e : sheet.entries())
        list.relPaths.append(e.relPath);
    if (!list.write(sheetDir + UsageList::FileName, &error)) {
        m_dialogs.message(Texts::WorksheetNotWritten(sheetDir + UsageList::FileName, error));
        return result;
    }
    result.built = true;
    return result;
}
