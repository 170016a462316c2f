/*
 * Writes the books' sources, turns pictures into EPS where needed and typesets all books in
 * parallel, gathering PDFs and failures in one Result. The order in run is fixed: BookMaker has to
 * copy the pictures before convert can read them, and the EPS files have to be there before the
 * latex chains start. Every output path is checked between these steps, before the first
 * conversion.
 */
#include "publish/booktypesetter.h"

#include "collection/insideroot.h"
#include "publish/epspicture.h"
#include "typeset/chainpool.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "typeset/programvalues.h"
#include "util/dialogs.h"
#include "util/safewrite.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Both arguments are kept as references, so they must outlive this object.
BookTypesetter::BookTypesetter(const ProgramValues &values, Dialogs &dialogs)
    : m_values(values)
    , m_dialogs(dialogs)
{
}

// An empty return means that there is nothing to report: the EPS was written, or Ghostscript is
// missing. PDF pictures go through Ghostscript, the others through EpsPicture::FromImage; both
// leave the EPS in data, which is written at the end.
QString BookTypesetter::convert(const QString &picture) const
{
    const QString eps = EpsPicture::EpsFor(picture);
    QByteArray data;
    if (QFileInfo(picture).suffix().toLower() == QLatin1String("pdf")) {
        const QString gs = m_values.GhostScriptDir + ProgramNames::native().ghostScriptExe(m_values.GhostScriptDir);
        // Ghostscript missing: the chain's own check says so, once.
        if (!ProgramStartable(gs))
            return QString();
        // Deleted with its contents at the end of this block, so the EPS is read into data before
        // that.
        QTemporaryDir scratch(m_scratchBase.isEmpty() ? QDir::tempPath() + QStringLiteral("/zettora-XXXXXX")
                                                      : IncludeBackslash(m_scratchBase) + QStringLiteral("zettora-XXXXXX"));
        // Each test below needs the one before it: a valid directory, a finished program, a
        // readable file of at most four times MaxBytes, then EPS content.
        const QString out = scratch.filePath(QStringLiteral("bild.eps"));
        if (!scratch.isValid()
            || !RunProgramAndWait(gs, EpsPicture::PdfArguments(picture, out), scratch.path(), ShowNormal, m_dialogs, {})
            || !ReadRegularFile(out, EpsPicture::MaxBytes * 4, data) || !EpsPicture::IsEps(data))
            return Texts::PictureNotConverted;
    } else {
        QString why;
        bool tooLarge = false;
        if (!ReadRegularFile(picture, EpsPicture::MaxBytes, data, nullptr, &tooLarge))
            return tooLarge ? Texts::PictureTooLarge : Texts::PictureNotReadable;
        // From here on data holds the EPS instead of the image; empty data means failure, with the
        // reason in why.
        data = EpsPicture::FromImage(data, &why);
        if (data.isEmpty())
            return why;
    }
    QString reason;
    return WriteFileSafely(eps, data, &reason) ? QString() : reason;
}

QString BookTypesetter::PdfFile(int book)
{
    return QFileInfo(BookMaker::BookFile(book)).completeBaseName() + QStringLiteral(".pdf");
}

// Each early return hands back what was reached so far. After refused paths, written is true but
// pdfs is empty, so built() is false.
BookTypesetter::Result BookTypesetter::run(const TreeNode *start)
{
    Result result;
    BookMaker maker(m_values.RootDir, m_dialogs);
    maker.setReview(m_review);
    // dvips places EPS only: a picture that cannot become one is named in the check.
    maker.setPictureCheck([](const QString &picture) {
        return EpsPicture::NeedsConversion(picture) ? EpsPicture::Problem(picture) : QString();
    });
    if (!maker.run(start))
        return result;
    result.written = true;
    result.bookDir = maker.bookDir();
    result.leftOut = int(maker.leftOut().size());

    const QString rootDir = IncludeBackslash(m_values.RootDir);
    QStringList targets;
    // Indexed by book number, like the jobs and their results below; the three must stay in the
    // same order.
    for (int b = 0; b < BookMaker::BookCount; ++b)
        targets.append(result.bookDir + PdfFile(b));
    // Two PNG pictures and three books give five paths in writes: the PDFs first, then one EPS for
    // each picture to convert.
    QList<BookMaker::Picture> conversions;
    QStringList writes = targets;
    for (const BookMaker::Picture &picture : maker.pictures()) {
        if (EpsPicture::NeedsConversion(picture.copy)) {
            conversions.append(picture);
            writes.append(EpsPicture::EpsFor(picture.copy));
        }
    }
    // One refused path ends the run before any EPS or PDF is written; the book sources are already
    // there.
    if (const QStringList refused = RefusedWrites(writes, rootDir); !refused.isEmpty()) {
        m_dialogs.message(Texts::WritesRefused(refused));
        return result;
    }
    // A picture that fails adds a row here but does not stop the run; the books are typeset all
    // the same.
    QList<ChainFailure> pictureFailures;
    for (const BookMaker::Picture &picture : std::as_const(conversions)) {
        if (const QString why = convert(picture.copy); !why.isEmpty()) {
            // No EPS of an earlier run may stand in for it.
            QFile::remove(EpsPicture::EpsFor(picture.copy));
            ChainFailure row = maker.rowAt(picture.task, picture.solution, picture.line,
                                           Texts::PictureNotConvertible(QFileInfo(picture.source).fileName(), why));
            // The books that place the picture.
            row.pdf = PdfFile(picture.solution ? BookMaker::SolutionBook : BookMaker::ProblemBook)
                + QStringLiteral(", ") + PdfFile(BookMaker::CombinedBook);
            pictureFailures.append(row);
        }
    }

    // The three books are independent: all chains at once, each in its own temporary
    // directory; latex runs in ".book", where the pictures are.
    QList<ChainPool::Job> jobs;
    for (int b = 0; b < BookMaker::BookCount; ++b) {
        const QString tex = BookMaker::BookFile(b);
        // The first group is the chain's input: source, working directory, target PDF. The second
        // is the report row for a failure, with source file, line and error still open.
        jobs.append(ChainPool::Job{{result.bookDir + tex, ExcludeBackslash(result.bookDir), targets[b]},
                                   {tex, BookMaker::BookDir, result.bookDir, PdfFile(b), QString(), 0, QString()}});
    }
    ChainPool::Hooks hooks;
    hooks.starting = [&](Dialogs::Progress &progress, int job) {
        // All books start together, so only the first start sets the display.
        if (job == 0)
            progress.update(0, BookMaker::BookCount, PdfFile(0));
        return true;
    };
    // The chains may end in any order: ended drives the bar, while job only picks the name shown.
    hooks.ended = [&](Dialogs::Progress &progress, int job, int ended) {
        progress.update(ended, BookMaker::BookCount, PdfFile(job));
    };
    ChainPool pool(m_values, m_dialogs);
    pool.setParallel(BookMaker::BookCount);
    if (!m_scratchBase.isEmpty())
        pool.setScratchBase(m_scratchBase);
    const ChainPool::Result ran = pool.run(jobs, Texts::BooksTypesetTitle, hooks);
    result.canceled = ran.canceled;
    result.startFailed = ran.startFailed;
    // Each picture's own row first: latex's complaint about it then joins that row.
    result.failures = pictureFailures;
    // A job that neither built nor left a failure adds nothing, so after a cancel pdfs may be
    // short without a row to explain it.
    for (int b = 0; b < BookMaker::BookCount && b < ran.jobs.size(); ++b) {
        if (ran.jobs[b].built())
            result.pdfs.append(targets[b]);
        else if (ran.jobs[b].failure)
            result.failures.append(maker.locate(b, *ran.jobs[b].failure));
    }
    // An error in a task's problem fails the problem and the combined book: one row.
    result.failures = MergeFailures(result.failures);
    // built() looks at the PDFs alone, so a result may count as built and still carry picture
    // rows.
    return result;
}
