#include "publish/ebookmaker.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "collection/treenode.h"
#include "publish/collectionfiles.h"
#include "publish/epspicture.h"
#include "typeset/chainpool.h"
#include "typeset/isolatedchain.h"
#include "typeset/latexlog.h"
#include "typeset/programvalues.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "util/dialogs.h"
#include "util/safewrite.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

namespace {

// What a page is collected as: the page and its style sheet.
const char *const PageExtensions[] = {".html", ".css"};

// A page is read this far; tex4ht's pages of one task are far smaller.
constexpr qint64 MaxPageBytes = 16 * 1024 * 1024;

// The line without its comment: from the first "%" that no backslash escapes.
QString withoutComment(const QString &line)
{
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line.at(i) == u'\\')
            ++i;
        else if (line.at(i) == u'%')
            return line.left(i);
    }
    return line;
}

} // namespace

EbookMaker::EbookMaker(const ProgramValues &values, Dialogs &dialogs, const ProgramNames &names)
    : m_values(values)
    , m_dialogs(dialogs)
    , m_names(names)
    , m_parallel(qMax(1, QThread::idealThreadCount()))
{
}

QString EbookMaker::wrapperBase(Document document)
{
    const QString &wrapper = document == Document::Problem ? Layout::ProblemHtmlWrapper
                                                           : Layout::SolutionHtmlWrapper;
    return wrapper.chopped(4); // without ".tex"
}

QString EbookMaker::pageNumber(int counter)
{
    return QStringLiteral("%1").arg(counter, 5, 10, QLatin1Char('0'));
}

QList<EbookMaker::Step> EbookMaker::chain(Document document, const ProgramValues &values,
                                          const ProgramNames &names, const QString &taskDir,
                                          const QString &scratchDir)
{
    const QList<PdfChain::Step> steps
        = PdfChain::pageSteps(values, names, scratchDir, values.RootDir + wrapperBase(document) + QStringLiteral(".tex"));
    // tex4ht and t4ht find latex's output beside them and write the page there.
    return {
        {steps.at(0).program, steps.at(0).arguments, ExcludeBackslash(taskDir)},
        {steps.at(1).program, steps.at(1).arguments, scratchDir},
        {steps.at(2).program, steps.at(2).arguments, scratchDir},
    };
}

QString EbookMaker::pagePath(Document document, const QString &page) const
{
    return m_values.RootDir + EbookDir + PathDelim
        + (document == Document::Problem ? QStringLiteral("A_") : QStringLiteral("L_")) + page;
}

bool EbookMaker::collect(Document document, const QString &page, const ChainFailure &report,
                         const IsolatedChain::Result &chain, QList<ChainFailure> &rows)
{
    const QString target = pagePath(document, page);
    for (const char *ext : PageExtensions)
        // A page of an earlier run must not pass for this run's page of the number.
        QFile::remove(target + QLatin1String(ext));
    if (!chain.scratch) {
        // The chain's directory could not be made or the wrapper not placed in it.
        rows.append(ChainPool::failure(report, chain));
        return false;
    }
    const QString scratchDir = chain.scratch->path();
    const QString scratch = scratchDir + u'/' + wrapperBase(document);
    const QString html = scratch + QStringLiteral(".html");
    PageContent content = PageContent::NotHtml;
    bool there = false;
    QByteArray bytes;
    if (QFileInfo(html).isFile()) {
        QFile file(html);
        there = file.open(QIODevice::ReadOnly);
        if (there) {
            bytes = file.read(MaxPageBytes);
            content = pageContent(bytes);
        }
    }
    QStringList missingPictures;
    bool collected = false;
    // Only what the chain wrote in its own directory; a failed copy is passed over.
    // Text that is no page is not put under a page's name.
    if (there && content != PageContent::NotHtml) {
        CollectionFiles files(scratchDir);
        // A page cut off at the bound is copied as it is, never written back shortened.
        const QByteArray made = QFileInfo(html).size() > MaxPageBytes
            ? bytes
            : withPictures(bytes, target, report.dir, scratchDir, missingPictures);
        if (made != bytes) {
            WriteFileSafely(target + QStringLiteral(".html"), made);
            files.copyFile(scratch + QStringLiteral(".css"), target + QStringLiteral(".css"));
        } else {
            for (const char *ext : PageExtensions) {
                const QString from = scratch + QLatin1String(ext);
                if (QFileInfo::exists(from))
                    files.copyFile(from, target + QLatin1String(ext));
            }
        }
        collected = QFileInfo(target + QStringLiteral(".html")).isFile();
        if (collected)
            ++m_pages;
    }

    // The log reader's reasons, as for a task's PDFs.
    const QString wrapper = wrapperBase(document) + QStringLiteral(".tex");
    const QString log = scratch + QStringLiteral(".log");
    const QString workDir = ExcludeBackslash(report.dir);
    IsolatedChain::Result result;
    result.latexError = ReadLatexError(log, wrapper, workDir);
    if (!result.latexError) {
        if (there && content == PageContent::NotHtml) {
            result.reason = Texts::EbookPageNotHtml(wrapper);
        } else if (there && content == PageContent::Empty) {
            result.reason = Texts::EbookPageEmpty;
        } else if (!there) {
            const auto noPage = ReadNoPageReason(log, workDir);
            result.reason = noPage ? noPage->reason : Texts::EbookNoPage;
            result.source = noPage ? noPage->file : QString();
        }
    }
    // latex has named a picture it did not find; one that only the page lacks is named here.
    if (!result.latexError && result.reason.isEmpty() && !missingPictures.isEmpty())
        result.reason = Texts::PictureMissing(missingPictures.join(QStringLiteral("“, „")));
    if (result.latexError || !result.reason.isEmpty())
        rows.append(ChainPool::failure(report, result));
    return collected;
}

QByteArray EbookMaker::withPictures(const QByteArray &page, const QString &target, const QString &taskDir,
                                    const QString &scratchDir, QStringList &missing) const
{
    // tex4ht names a picture as the source does (relative to the task) or, for one it
    // drew itself, beside the page in the scratch directory. All pages share one folder,
    // and every task may call its picture "bild.png": each is copied under the page's
    // name with a number and the page names that copy.
    static const QRegularExpression img(QStringLiteral("(<img\\s[^>]*?src=\")([^\"]*)(\")"),
                                        QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(page);
    QString out;
    qsizetype from = 0;
    int n = 0;
    CollectionFiles files(m_values.RootDir);
    for (auto it = img.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QString src = m.captured(2);
        out += text.mid(from, m.capturedStart(2) - from);
        from = m.capturedEnd(2);
        // An address or a path from the site's root is the author's business.
        if (src.isEmpty() || src.contains(u':') || src.startsWith(u'/') || src.startsWith(u'#')) {
            out += src;
            continue;
        }
        const QString drawn = scratchDir + u'/' + src;
        const QString own = IncludeBackslash(taskDir) + src;
        const QString source = QFileInfo(drawn).isFile() ? drawn : QFileInfo(own).isFile() ? own : QString();
        const QString suffix = QFileInfo(src).suffix();
        const QString copy = target + u'-' + QString::number(++n) + (suffix.isEmpty() ? QString() : u'.' + suffix);
        bool made = false;
        if (MayWriteInRoot(copy, m_values.RootDir)) {
            if (!source.isEmpty()) {
                made = (source == drawn ? CollectionFiles(scratchDir) : files).copyFile(source, copy);
            } else if (suffix.compare(QLatin1String("png"), Qt::CaseInsensitive) == 0) {
                // tex4ht names "parabel.png" for the source's parabel.eps and leaves the
                // drawing to a converter it may not have: Ghostscript draws it.
                const QString base = QFileInfo(own).path() + u'/' + QFileInfo(own).completeBaseName();
                for (const QString &drawing : {base + QStringLiteral(".eps"), base + QStringLiteral(".pdf")}) {
                    if (!QFileInfo(drawing).isFile() || !files.insideRoot(drawing))
                        continue;
                    QFile::remove(copy);
                    const QString gs = m_values.GhostScriptDir + m_names.ghostScriptExe(m_values.GhostScriptDir);
                    // Waited for without a turn for the window: the other chains' ends
                    // must not come in while this page is collected.
                    made = ProgramStartable(gs)
                        && RunProgramAndWait(gs, EpsPicture::PngArguments(drawing, copy), scratchDir, ShowNormal,
                                             m_dialogs, nullptr, QProcessEnvironment())
                        && QFileInfo(copy).size() > 0;
                    break;
                }
            }
        }
        if (!made) {
            missing.append(src);
            out += src;
            continue;
        }
        out += QFileInfo(copy).fileName();
    }
    if (n == 0)
        return page;
    out += text.mid(from);
    return out.toLatin1();
}

QString EbookMaker::refusedWithoutText(Document document, const QString &page, const ChainFailure &report,
                                       QList<ChainFailure> &rows)
{
    // As for the task's PDFs: a page whose own source has no text is named, not made.
    // The solution's wrapper would show the problem alone and pass for a page.
    const QString source = document == Document::Problem ? Layout::ProblemSource : Layout::SolutionSource;
    const QString why = SourceWithoutTextReason(report.dir + source);
    if (why.isEmpty())
        return why;
    const QString target = pagePath(document, page);
    for (const char *ext : PageExtensions)
        QFile::remove(target + QLatin1String(ext));
    rows.append({report.label, report.relPath, report.dir, report.pdf, source, 1, why});
    return why;
}

QStringList EbookMaker::missingPieces() const
{
    QStringList missing;
    for (const QString &wrapper : {Layout::ProblemHtmlWrapper, Layout::SolutionHtmlWrapper}) {
        const QString path = m_values.RootDir + wrapper;
        if (!QFileInfo(path).isFile())
            missing.append(path);
    }
    for (const QString &name : {m_names.latex, m_names.tex4ht, m_names.t4ht}) {
        const QString program = m_values.MikTexDir + name;
        if (!ProgramStartable(program))
            missing.append(program);
    }
    return missing;
}

QStringList EbookMaker::wrappersWithoutTex4ht() const
{
    QStringList without;
    for (const QString &wrapper : {Layout::ProblemHtmlWrapper, Layout::SolutionHtmlWrapper}) {
        const QString path = m_values.RootDir + wrapper;
        TextLines text;
        // One that cannot be read is the chain's to report.
        if (CollectionFiles(m_values.RootDir).readText(path, text) && !loadsTex4ht(text.lines.join(u'\n')))
            without.append(path);
    }
    return without;
}

bool EbookMaker::loadsTex4ht(const QString &wrapperText)
{
    QString code;
    for (const QString &line : SplitLines(wrapperText))
        code += withoutComment(line) + u'\n';
    static const QRegularExpression package(QStringLiteral(
        "\\\\(?:usepackage|RequirePackage)\\s*(?:\\[[^\\]]*\\])?\\s*\\{[^}]*\\btex4ht\\b[^}]*\\}"));
    static const QRegularExpression input(QStringLiteral("\\\\input\\s*\\{?\\s*tex4ht(?:\\.sty)?\\b"));
    return package.match(code).hasMatch() || input.match(code).hasMatch();
}

EbookMaker::PageContent EbookMaker::pageContent(const QByteArray &html)
{
    const QByteArray lower = html.toLower();
    qsizetype from = lower.indexOf("<body");
    if (from < 0 && !lower.contains("<html"))
        return PageContent::NotHtml;
    from = from < 0 ? 0 : lower.indexOf('>', from) + 1;
    qsizetype to = lower.indexOf("</body", from);
    if (from <= 0 || to < 0)
        to = lower.size();
    QByteArray body = lower.mid(from, to - from);
    // A picture or a formula is something to see, even without a word.
    for (const char *seen : {"<img", "<math", "<svg", "<object", "<embed"}) {
        if (body.contains(seen))
            return PageContent::Content;
    }
    body.replace("&nbsp;", " ").replace("&#160;", " ").replace("&#xa0;", " ").replace("\xc2\xa0", " ");
    bool inTag = false;
    for (const char c : std::as_const(body)) {
        if (c == '<')
            inTag = true;
        else if (c == '>')
            inTag = false;
        else if (!inTag && !QChar::isSpace(uchar(c)) && uchar(c) != 0xa0)
            return PageContent::Content;
    }
    return PageContent::Empty;
}

int EbookMaker::run(const TreeNode *start)
{
    m_canceled = false;
    if (!start)
        return 0;
    // Hundreds of latex runs that cannot give a page: say so before the first.
    if (const QStringList missing = missingPieces(); !missing.isEmpty()) {
        m_dialogs.message(Texts::EbookPiecesMissing(missing));
        return 0;
    }
    // Without tex4ht every page would be plain text under an ".html" name.
    if (const QStringList without = wrappersWithoutTex4ht(); !without.isEmpty()
        && !m_dialogs.confirm(Texts::EbookWithoutTex4ht(without), Dialogs::Answer::No))
        return 0;
    QList<const TreeNode *> tasks;
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (node->label == Layout::ProblemSource && node->parent())
            tasks.append(node->parent());
    }
    const int total = int(tasks.size());

    // Every page the run may collect is checked before the first program runs.
    QStringList targets;
    for (int k = 1; k <= total; ++k) {
        for (const Document document : {Document::Problem, Document::Solution}) {
            for (const char *ext : PageExtensions)
                targets.append(pagePath(document, pageNumber(k)) + QLatin1String(ext));
        }
    }
    if (const QStringList refused = RefusedWrites(targets, m_values.RootDir); !refused.isEmpty()) {
        m_dialogs.message(Texts::WritesRefused(refused));
        return 0;
    }
    const QString ebookDir = m_values.RootDir + EbookDir;
    if (!QFileInfo(ebookDir).isDir())
        QDir().mkpath(ebookDir);

    // Job 2k is task k's problem, 2k + 1 its solution; the number is the task's place
    // in the tree, whatever order the chains end in.
    const auto documentOf = [](int job) { return job % 2 == 0 ? Document::Problem : Document::Solution; };
    const auto pageOf = [](int job) { return pageNumber(job / 2 + 1); };
    QList<ChainPool::Job> jobs;
    for (int k = 0; k < total; ++k) {
        const QString dir = IncludeBackslash(tasks[k]->path());
        for (const Document document : {Document::Problem, Document::Solution}) {
            const QString wrapper = m_values.RootDir + wrapperBase(document) + QStringLiteral(".tex");
            const QString page = QFileInfo(pagePath(document, pageNumber(k + 1))).fileName() + QStringLiteral(".html");
            jobs.append({{wrapper, ExcludeBackslash(dir), QString(), IsolatedChain::Output::Page},
                         {tasks[k]->label, dir.mid(m_values.RootDir.size()).chopped(1), dir, page, {}, 0, {}}});
        }
    }

    m_failures.clear();
    m_firstPage.clear();
    m_pages = 0;
    QList<QList<ChainFailure>> rows(jobs.size()); // per job, joined in tree order at the end
    QList<bool> collected(jobs.size(), false);
    ChainPool::Hooks hooks;
    hooks.starting = [&](Dialogs::Progress &progress, int job) {
        const int k = job / 2;
        return documentOf(job) == Document::Solution
            || progress.update(k, total, tasks[k]->label);
    };
    hooks.refusal = [&](int job) {
        return refusedWithoutText(documentOf(job), pageOf(job), jobs[job].report, rows[job]);
    };
    hooks.chainEnded = [&](int job, const IsolatedChain::Result &chain) {
        collected[job] = collect(documentOf(job), pageOf(job), jobs[job].report, chain, rows[job]);
    };
    ChainPool pool(m_values, m_dialogs, m_names);
    pool.setParallel(m_parallel);
    const ChainPool::Result ran = pool.run(jobs, Texts::EbookTitle, hooks);
    m_canceled = ran.canceled;

    int done = 0;
    bool problemNotStarted = false;
    bool solutionNotStarted = false;
    for (int job = 0; job < jobs.size(); ++job) {
        const ChainPool::JobResult &r = ran.jobs[job];
        if (r.notStarted) {
            // Said by the runner; its missing page is no news, but an old one must go.
            (documentOf(job) == Document::Problem ? problemNotStarted : solutionNotStarted) = true;
            for (const char *ext : PageExtensions)
                QFile::remove(pagePath(documentOf(job), pageOf(job)) + QLatin1String(ext));
        }
        m_failures += rows[job];
        if (collected[job] && m_firstPage.isEmpty())
            m_firstPage = pagePath(documentOf(job), pageOf(job)) + QStringLiteral(".html");
        if (job % 2 == 1 && r.ended && ran.jobs[job - 1].ended)
            ++done;
    }
    if (problemNotStarted)
        m_dialogs.message(Texts::ProblemHtmlFailed);
    if (solutionNotStarted || ran.startFailed)
        m_dialogs.message(Texts::SolutionHtmlFailed());
    finish(done, total);
    return done;
}

void EbookMaker::finish(int done, int total)
{
    m_failures = MergeFailures(m_failures);
    if (!m_failures.isEmpty()) {
        if (m_showFailures) {
            m_showFailures(m_failures, total);
        } else {
            QStringList rows;
            for (const ChainFailure &f : std::as_const(m_failures))
                rows << Texts::FileProblem(f.relPath + QStringLiteral(" (") + f.pdf + u')', f.error);
            m_dialogs.message(Texts::EbookPagesFailed(rows));
        }
    }
    const QString text = Texts::EbookWritten(ExcludeBackslash(m_values.RootDir + EbookDir), m_pages,
                                             FailedTaskCount(m_failures), done, total, m_canceled);
    if (!m_openInBrowser || m_firstPage.isEmpty())
        m_dialogs.message(text);
    else if (m_dialogs.choose(text, {Texts::Ok, Texts::OpenInBrowser}, 0, 0) == 1)
        m_openInBrowser(m_firstPage);
}

void MakeEbook(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs)
{
    EbookMaker(values, dialogs).run(start);
}

void MakeEbook(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs,
               std::function<void(const QList<ChainFailure> &, int total)> showFailures,
               std::function<void(const QString &)> openInBrowser)
{
    EbookMaker maker(values, dialogs);
    maker.setFailureReport(std::move(showFailures));
    maker.setBrowserOpener(std::move(openInBrowser));
    maker.run(start);
}
