#include "publish/worksheetmaker.h"

#include "collection/layout.h"
#include "publish/collectionfiles.h"
#include "publish/usagelist.h"
#include "publish/worksheet.h"
#include "publish/worksheetsources.h"
#include "settings/programvalues.h"
#include "typeset/builtpdf.h"
#include "typeset/isolatedchain.h"
#include "typeset/programrunner.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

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
    // A ".blatt" or sheet folder that is a link out of the collection is not written to.
    CollectionFiles files(rootDir);
    if (!QDir().mkpath(sheetDir) || !files.insideRoot(ExcludeBackslash(sheetDir))) {
        const QString reason = QFileInfo(sheetDir).isDir() ? Texts::OutsideCollection : LastErrorText();
        m_dialogs.message(Texts::WorksheetFolderFailed(ExcludeBackslash(sheetDir), reason));
        return result;
    }

    WorksheetSources sources;
    QString error;
    if (!sources.build(rootDir, sheet, sheetDir, &error)) {
        m_dialogs.message(error);
        return result;
    }
    const struct {
        const QString &tex;
        const WorksheetSources::Document &doc;
        const QString &pdf;
    } sheets[] = {{WorksheetSources::ProblemFile, sources.problems, ProblemPdf},
                  {WorksheetSources::CombinedFile, sources.combined, CombinedPdf}};
    for (const auto &s : sheets) {
        if (!writeTextLines(sheetDir + s.tex, s.doc.text, &error)) {
            m_dialogs.message(Texts::WorksheetNotWritten(sheetDir + s.tex, error));
            return result;
        }
    }
    result.written = true;

    if (m_values.noTeX || m_values.nurPDF) {
        m_dialogs.message(Texts::WorksheetWithoutTeX(ExcludeBackslash(sheetDir)));
        return result;
    }

    // Both sheets are made beside their PDFs first and put in place together, so a
    // failure leaves the old pair as it was, never a new sheet with an old solution.
    const auto pending = [&](const QString &pdf) { return sheetDir + u'.' + pdf + QStringLiteral(".neu"); };
    struct Pending {
        QStringList paths;
        ~Pending()
        {
            for (const QString &p : paths)
                QFile::remove(p);
        }
    } cleanup;
    const std::unique_ptr<Dialogs::Progress> progress = m_dialogs.progress(Texts::WorksheetProgress);
    int done = 0;
    for (const auto &s : sheets) {
        if (!progress->update(done, 2, s.pdf)) {
            result.canceled = true;
            return result;
        }
        const IsolatedChain::Job job{sheetDir + s.tex, ExcludeBackslash(sheetDir), pending(s.pdf)};
        cleanup.paths.append(job.pdf);
        const IsolatedChain::Result chain = IsolatedChain::run(job, m_values, progress.get());
        ++done;
        switch (chain.outcome) {
        case IsolatedChain::Result::Outcome::Built:
            continue;
        case IsolatedChain::Result::Outcome::Canceled:
            result.canceled = true;
            return result;
        case IsolatedChain::Result::Outcome::StartFailed:
            // Both sheets need the same programs: one message, and no second try.
            m_dialogs.message(StartFailureText(chain.startError));
            result.startFailed = true;
            return result;
        case IsolatedChain::Result::Outcome::Failed:
            break;
        }

        BatchFailure failure;
        failure.label = sheet.title.isEmpty() ? Worksheet::DefaultTitle : sheet.title;
        failure.relPath = sheetDir.mid(rootDir.size());
        failure.dir = sheetDir;
        failure.pdf = s.pdf;
        failure.error = chain.text();
        if (chain.latexError) {
            failure.error = chain.latexError->message;
            failure.file = chain.latexError->file;
            failure.line = chain.latexError->line;
            const WorksheetSources::Origin origin =
                QFileInfo(chain.latexError->file).fileName() == s.tex
                ? sources.originOf(s.tex, chain.latexError->line)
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
        }
        result.failures.append(failure);
    }
    if (!result.failures.isEmpty())
        return result;
    for (const auto &s : sheets) {
        if (!BuiltPdf::install(pending(s.pdf), sheetDir + s.pdf, &error)) {
            m_dialogs.message(Texts::WorksheetNotWritten(sheetDir + s.pdf, error));
            return result;
        }
    }

    UsageList list;
    list.made = made;
    list.title = sheet.title.isEmpty() ? Worksheet::DefaultTitle : sheet.title;
    for (const Worksheet::Entry &e : sheet.entries())
        list.relPaths.append(e.relPath);
    if (!list.write(sheetDir + UsageList::FileName, &error)) {
        m_dialogs.message(Texts::WorksheetNotWritten(sheetDir + UsageList::FileName, error));
        return result;
    }
    result.built = true;
    return result;
}
