#include "publish/booktypesetter.h"

#include "collection/insideroot.h"
#include "typeset/chainpool.h"
#include "typeset/programvalues.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QFileInfo>

BookTypesetter::BookTypesetter(const ProgramValues &values, Dialogs &dialogs)
    : m_values(values)
    , m_dialogs(dialogs)
{
}

QString BookTypesetter::PdfFile(int book)
{
    return QFileInfo(BookMaker::BookFile(book)).completeBaseName() + QStringLiteral(".pdf");
}

BookTypesetter::Result BookTypesetter::run(const TreeNode *start)
{
    Result result;
    BookMaker maker(m_values.RootDir, m_dialogs);
    maker.setReview(m_review);
    if (!maker.run(start))
        return result;
    result.written = true;
    result.bookDir = maker.bookDir();
    result.leftOut = int(maker.leftOut().size());

    const QString rootDir = IncludeBackslash(m_values.RootDir);
    QStringList targets;
    for (int b = 0; b < BookMaker::BookCount; ++b)
        targets.append(result.bookDir + PdfFile(b));
    if (const QStringList refused = RefusedWrites(targets, rootDir); !refused.isEmpty()) {
        m_dialogs.message(Texts::WritesRefused(refused));
        return result;
    }

    // The three books are independent: all chains at once, each in its own temporary
    // directory; latex runs in ".book", where the pictures are.
    QList<ChainPool::Job> jobs;
    for (int b = 0; b < BookMaker::BookCount; ++b) {
        const QString tex = BookMaker::BookFile(b);
        jobs.append(ChainPool::Job{{result.bookDir + tex, ExcludeBackslash(result.bookDir), targets[b]},
                                   {tex, BookMaker::BookDir, result.bookDir, PdfFile(b), QString(), 0, QString()}});
    }
    ChainPool::Hooks hooks;
    hooks.starting = [&](Dialogs::Progress &progress, int job) {
        if (job == 0)
            progress.update(0, BookMaker::BookCount, PdfFile(0));
        return true;
    };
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
    for (int b = 0; b < BookMaker::BookCount && b < ran.jobs.size(); ++b) {
        if (ran.jobs[b].built())
            result.pdfs.append(targets[b]);
        else if (ran.jobs[b].failure)
            result.failures.append(maker.locate(b, *ran.jobs[b].failure));
    }
    // An error in a task's problem fails the problem and the combined book: one row.
    result.failures = MergeFailures(result.failures);
    return result;
}
