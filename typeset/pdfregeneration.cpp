#include "typeset/pdfregeneration.h"

#include "settings/programvalues.h"
#include "typeset/builtpdf.h"
#include "typeset/isolatedchain.h"
#include "typeset/latexlog.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

PdfRegeneration::PdfRegeneration(ProgramValues &values, Dialogs &dialogs, Callbacks callbacks)
    : PdfRegeneration(values, dialogs, std::move(callbacks), &RunProgram, ProgramNames::native())
{
}

PdfRegeneration::PdfRegeneration(ProgramValues &values, Dialogs &dialogs, Callbacks callbacks,
                                 Runner runner, const ProgramNames &names)
    : m_values(values)
    , m_dialogs(dialogs)
    , m_callbacks(std::move(callbacks))
    , m_runner(std::move(runner))
    , m_names(names)
{
}

bool PdfRegeneration::run(const QString &taskPath)
{
    m_values.GhostScriptExe = m_names.ghostScriptExe(m_values.GhostScriptDir);
    if (m_callbacks.showHelpPage)
        m_callbacks.showHelpPage();

    // Held until the end of this function, an exception included.
    const auto notice = m_dialogs.notice(Texts::PdfNotice);

    const QString workDir = ExcludeBackslash(taskPath);
    if (!runChain(PdfChain::Document::Problem, workDir))
        m_dialogs.message(Texts::ProblemPdfFailed);
    const bool solutionStarted = runChain(PdfChain::Document::Solution, workDir);
    if (!solutionStarted)
        m_dialogs.message(Texts::SolutionPdfFailed());
    else if (m_callbacks.showTaskAgain)
        m_callbacks.showTaskAgain();
    return solutionStarted;
}

bool PdfRegeneration::runChain(PdfChain::Document document, const QString &workDir)
{
    // The batch's chain, one task at a time: every scratch file goes to a temporary
    // directory of its own and none is left in the collection.
    QTemporaryDir scratchDir(QDir::tempPath() + QStringLiteral("/zettora-XXXXXX"));
    if (!scratchDir.isValid()) {
        m_dialogs.warning(Texts::PdfNotInstalled(scratchDir.errorString()));
        return true;
    }
    const QString scratch = scratchDir.path();
    const QString wrapperName = PdfChain::wrapperBase(document) + QStringLiteral(".tex");
    const QString wrapper = IsolatedChain::wrapperArgument(m_values.RootDir + wrapperName, scratch);
    if (wrapper.isEmpty())
        return true;
    const QString base = scratch + u'/' + PdfChain::wrapperBase(document);
    const QString pdfName = PdfChain::pdfName(document);
    // Ghostscript writes into the scratch directory; the task's PDF is replaced only by
    // a complete one.
    const QString built = scratch + u'/' + pdfName;
    const QList<PdfChain::Step> steps = IsolatedChain::steps(m_values, m_names, scratch, wrapper, pdfName);
    // Each later step needs the file the one before wrote; without it the step would
    // only replace the task's PDF from an earlier run with an empty one.
    const QString needs[] = {QString(), base + QStringLiteral(".dvi"), base + QStringLiteral(".ps")};
    for (int i = 0; i < steps.size(); ++i) {
        if (!needs[i].isEmpty() && !QFileInfo::exists(needs[i]))
            return true;
        const QProcessEnvironment env = i == 0 ? IsolatedChain::latexEnvironment(m_values) : QProcessEnvironment();
        if (!m_runner(steps[i].program, steps[i].arguments, workDir, ShowNormal, true, m_dialogs, env))
            return false;
        if (i == 0) {
            // A document with errors is not made: the old PDF stays, and the user
            // learns where the first error is.
            if (const auto error = ReadLatexError(base + QStringLiteral(".log"), wrapperName)) {
                m_dialogs.message(LatexErrorText(*error));
                return true;
            }
        }
    }
    if (BuiltPdf::isComplete(built)) {
        const QString target = IncludeBackslash(workDir) + pdfName;
        QString error;
        if (!BuiltPdf::install(built, target, &error))
            m_dialogs.warning(Texts::CannotWriteFile(target, error));
    }
    return true;
}
