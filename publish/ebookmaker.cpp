#include "publish/ebookmaker.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "collection/treenode.h"
#include "publish/collectionfiles.h"
#include "typeset/isolatedchain.h"
#include "typeset/programvalues.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

// What a page is collected as: the page and its style sheet.
const char *const PageExtensions[] = {".html", ".css"};

} // namespace

EbookMaker::EbookMaker(const ProgramValues &values, Dialogs &dialogs)
    : EbookMaker(values, dialogs, &RunProgramAndWait, ProgramNames::native())
{
    m_checkPrograms = true;
}

EbookMaker::EbookMaker(const ProgramValues &values, Dialogs &dialogs, Runner runner,
                       const ProgramNames &names)
    : m_values(values)
    , m_dialogs(dialogs)
    , m_runner(std::move(runner))
    , m_names(names)
{
}

EbookMaker::~EbookMaker() = default;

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
    const QString base = wrapperBase(document);
    const PdfChain::Step latex
        = IsolatedChain::latexStep(values, names, scratchDir, values.RootDir + base + QStringLiteral(".tex"));
    // tex4ht and t4ht find latex's output beside them and write the page there.
    return {
        {latex.program, latex.arguments, ExcludeBackslash(taskDir)},
        {values.MikTexDir + names.tex4ht, base, scratchDir},
        {values.MikTexDir + names.t4ht, base, scratchDir},
    };
}

bool EbookMaker::runChain(Document document, const QString &taskDir)
{
    // A directory of its own per chain: nothing of the task before can be collected
    // under this task's number.
    m_scratch = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/zettora-XXXXXX"));
    const QString wrapper = m_values.RootDir + wrapperBase(document) + QStringLiteral(".tex");
    if (!m_scratch->isValid() || !IsolatedChain::placeWrapper(wrapper, m_scratch->path()))
        return false;

    const QList<Step> steps = chain(document, m_values, m_names, taskDir, m_scratch->path());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const Step &step = steps.at(i);
        const QProcessEnvironment env = i == 0 ? IsolatedChain::latexEnvironment(m_values) : QProcessEnvironment();
        if (!m_runner(step.program, step.arguments, step.workingDir, ShowNormal, m_dialogs,
                      m_whileWaiting, env))
            return false;
        if (m_canceled)
            return true;
    }
    return true;
}

QString EbookMaker::pagePath(Document document, const QString &page) const
{
    return m_values.RootDir + EbookDir + PathDelim
        + (document == Document::Problem ? QStringLiteral("A_") : QStringLiteral("L_")) + page;
}

void EbookMaker::collect(Document document, const QString &page)
{
    const QString target = pagePath(document, page);
    for (const char *ext : PageExtensions)
        // A page of an earlier run must not pass for this run's page of the number.
        QFile::remove(target + QLatin1String(ext));
    if (m_scratch && m_scratch->isValid()) {
        // Only what the chain wrote in its own directory; a failed copy is passed over.
        CollectionFiles files(m_scratch->path());
        for (const char *ext : PageExtensions) {
            const QString from = m_scratch->path() + u'/' + wrapperBase(document) + QLatin1String(ext);
            if (QFileInfo::exists(from))
                files.copyFile(from, target + QLatin1String(ext));
        }
    }
    m_scratch.reset();
}

QStringList EbookMaker::missingPieces() const
{
    QStringList missing;
    for (const QString &wrapper : {Layout::ProblemHtmlWrapper, Layout::SolutionHtmlWrapper}) {
        const QString path = m_values.RootDir + wrapper;
        if (!QFileInfo(path).isFile())
            missing.append(path);
    }
    if (m_checkPrograms) {
        for (const QString &name : {m_names.latex, m_names.tex4ht, m_names.t4ht}) {
            const QString program = m_values.MikTexDir + name;
            if (!ProgramStartable(program))
                missing.append(program);
        }
    }
    return missing;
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
    const auto isTaskSource = [](const TreeNode *node) {
        return node->label == Layout::ProblemSource && node->parent();
    };
    int total = 0;
    for (const TreeNode *node = start->firstChild(); node; node = node->next())
        total += isTaskSource(node) ? 1 : 0;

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

    const auto progress = m_dialogs.progress(Texts::EbookTitle);
    m_whileWaiting = [this, &progress] {
        if (!progress->keepAlive())
            m_canceled = true;
    };

    int counter = 0;
    int done = 0;
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (!isTaskSource(node))
            continue;
        const TreeNode *task = node->parent();
        if (!progress->update(counter, total, Texts::EbookProgress(counter + 1, total, task->label)))
            m_canceled = true;
        if (m_canceled)
            break;
        const QString taskDir = task->path();

        const QString page = pageNumber(++counter);
        if (!runChain(Document::Problem, taskDir))
            m_dialogs.message(Texts::ProblemHtmlFailed);
        if (m_canceled)
            break;
        collect(Document::Problem, page);

        if (!runChain(Document::Solution, taskDir))
            m_dialogs.message(Texts::SolutionHtmlFailed());
        if (m_canceled)
            break;
        collect(Document::Solution, page);
        ++done;
    }
    m_whileWaiting = nullptr;
    m_scratch.reset();
    return done;
}

void MakeEbook(const ProgramValues &values, const TreeNode *start, Dialogs &dialogs)
{
    EbookMaker(values, dialogs).run(start);
}
