#include "typeset/pdfregeneration.h"

#include "typeset/programvalues.h"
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

namespace {

// What the runner has to say while the notice is up waits for the notice to go.
class AfterNotice : public Dialogs
{
public:
    AfterNotice(Dialogs &dialogs, std::function<void(const QString &)> keep)
        : m_dialogs(dialogs)
        , m_keep(std::move(keep))
    {
    }
    void message(const QString &text) override { m_keep(text); }
    void warning(const QString &text) override { m_keep(text); }
    bool confirm(const QString &text, Answer defaultAnswer) override { return m_dialogs.confirm(text, defaultAnswer); }
    int choose(const QString &text, const QStringList &buttons, int defaultButton, int escapeButton) override
    {
        return m_dialogs.choose(text, buttons, defaultButton, escapeButton);
    }
    QString chooseDirectory() override { return m_dialogs.chooseDirectory(); }
    QString chooseFolder(const QString &title) override { return m_dialogs.chooseFolder(title); }
    std::unique_ptr<Notice> notice(const QString &text) override { return m_dialogs.notice(text); }
    std::unique_ptr<Progress> progress(const QString &title) override { return m_dialogs.progress(title); }

private:
    Dialogs &m_dialogs;
    std::function<void(const QString &)> m_keep;
};

} // namespace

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
    m_record = {};
    m_pending.clear();
    if (m_callbacks.showHelpPage)
        m_callbacks.showHelpPage();

    bool solutionStarted = false;
    {
        // Held until the chains are done, an exception included.
        const auto notice = m_dialogs.notice(Texts::PdfNotice);

        const QString workDir = ExcludeBackslash(taskPath);
        if (!runChain(PdfChain::Document::Problem, workDir))
            m_pending.append({Texts::ProblemPdfFailed, QString(), 0});
        solutionStarted = runChain(PdfChain::Document::Solution, workDir);
        if (!solutionStarted)
            m_pending.append({Texts::SolutionPdfFailed(), QString(), 0});
        else if (m_callbacks.showTaskAgain)
            m_callbacks.showTaskAgain();
    }
    for (const Pending &p : std::as_const(m_pending)) {
        if (p.source.isEmpty() || !m_callbacks.goToSource) {
            m_dialogs.message(p.text);
        } else if (m_dialogs.choose(p.text, {Texts::Ok, Texts::GoToSource}, 0, 0) == 1) {
            m_callbacks.goToSource(p.source, p.line);
            break; // the teacher is at the first error; the next one shows after the fix
        }
    }
    return solutionStarted;
}

bool PdfRegeneration::runChain(PdfChain::Document document, const QString &workDir)
{
    m_protocol.clear();
    const bool started = runSteps(document, workDir);
    m_record.of(document) = m_protocol.join(QStringLiteral("\n\n"));
    return started;
}

bool PdfRegeneration::runSteps(PdfChain::Document document, const QString &workDir)
{
    // The batch's chain, one task at a time: every scratch file goes to a temporary
    // directory of its own and none is left in the collection.
    QTemporaryDir scratchDir(QDir::tempPath() + QStringLiteral("/zettora-XXXXXX"));
    if (!scratchDir.isValid()) {
        m_pending.append({Texts::PdfNotInstalled(scratchDir.errorString()), QString(), 0});
        return true;
    }
    const QString scratch = scratchDir.path();
    const QString wrapperName = PdfChain::wrapperBase(document) + QStringLiteral(".tex");
    const QString wrapper = IsolatedChain::wrapperArgument(m_values.RootDir + wrapperName, scratch);
    if (wrapper.isEmpty())
        return true;
    const QString base = scratch + u'/' + PdfChain::wrapperBase(document);
    const QString dvi = base + QStringLiteral(".dvi");
    const QString log = base + QStringLiteral(".log");
    const QString pdfName = PdfChain::pdfName(document);
    // Ghostscript writes into the scratch directory; the task's PDF is replaced only by
    // a complete one.
    const QString built = scratch + u'/' + pdfName;
    const QList<PdfChain::Step> steps = IsolatedChain::steps(m_values, m_names, scratch, wrapper, pdfName);
    // Each later step needs the file the one before wrote; without it the step would
    // only replace the task's PDF from an earlier run with an empty one.
    const QString needs[] = {QString(), dvi, base + QStringLiteral(".ps")};
    for (int i = 0; i < steps.size(); ++i) {
        if (!needs[i].isEmpty() && !QFileInfo::exists(needs[i]))
            return true;
        const QProcessEnvironment env = i == 0 ? IsolatedChain::latexEnvironment(m_values) : QProcessEnvironment();
        AfterNotice later(m_dialogs, [this](const QString &text) { m_pending.append({text, QString(), 0}); });
        if (!m_runner(steps[i].program, steps[i].arguments, workDir, ShowNormal, true, later, env)) {
            m_protocol.append(Texts::ProtocolNotStarted(steps[i].program, steps[i].arguments));
            return false;
        }
        m_protocol.append(Texts::ProtocolStep(steps[i].program, steps[i].arguments, Texts::ProtocolUnknownExit));
        if (i == 0) {
            // A document with errors is not made: the old PDF stays, and the user
            // learns where the first error is.
            if (const auto error = ReadLatexError(log, wrapperName, workDir)) {
                m_protocol.append(Texts::ProtocolLogExcerpt + u'\n' + error->excerpt);
                // Only a source of the task itself is opened in the editor.
                const QString source = IncludeBackslash(workDir) + error->file;
                const bool inTask = error->line > 0 && !error->file.contains(u'/')
                    && QFileInfo(source).isFile() && error->file != wrapperName;
                m_pending.append({LatexErrorText(*error), inTask ? source : QString(), error->line});
                return true;
            }
            // latex stopped without naming an error (a line too long for its buffer
            // is only told to the terminal): say so rather than nothing.
            if (!QFileInfo(dvi).size()) {
                const QString tail = ReadLatexLogTail(log);
                m_protocol.append(Texts::ProtocolLogExcerpt + u'\n' + tail);
                m_pending.append({Texts::LatexFailedWithoutError(tail), QString(), 0});
                return true;
            }
        }
    }
    if (BuiltPdf::isComplete(built)) {
        const QString target = IncludeBackslash(workDir) + pdfName;
        QString error;
        if (!BuiltPdf::install(built, target, &error))
            m_pending.append({Texts::CannotWriteFile(target, error), QString(), 0});
    }
    return true;
}
