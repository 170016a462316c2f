#include "typeset/isolatedchain.h"

#include "collection/layout.h"
#include "typeset/builtpdf.h"
#include "typeset/pdfchain.h"
#include "typeset/programrunner.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

QString IsolatedChain::Result::text() const
{
    if (latexError)
        return LatexErrorText(*latexError);
    return reason;
}

IsolatedChain::IsolatedChain(const ProgramValues &values, const QString &scratchBase,
                             const ProgramNames &names, QObject *parent)
    : QObject(parent)
    , m_values(values)
    , m_scratchBase(scratchBase.isEmpty() ? QDir::tempPath() : scratchBase)
    , m_names(names)
{
}

IsolatedChain::~IsolatedChain()
{
    stopProcess();
}

QString IsolatedChain::scratchFile(const QString &suffix) const
{
    return m_scratch->path() + u'/' + m_base + suffix;
}

void IsolatedChain::start(const Job &job)
{
    stopProcess();
    m_job = job;
    m_protocol.clear();
    m_base = QFileInfo(job.wrapper).completeBaseName();
    m_scratch = std::make_unique<QTemporaryDir>(m_scratchBase + QStringLiteral("/zettora-XXXXXX"));
    m_step = 0;
    if (!m_scratch->isValid()) {
        Result result;
        result.reason = Texts::PdfNotInstalled(m_scratch->errorString());
        finishLater(result);
        return;
    }
    if (!placeWrapper(job.wrapper, m_scratch->path())) {
        Result result;
        result.reason = Texts::NoDviMade;
        finishLater(result);
        return;
    }
    startStep();
}

bool IsolatedChain::placeWrapper(const QString &wrapper, const QString &scratchDir)
{
    // TeX cannot be handed this path; it takes a relative name from its output
    // directory first, so a copy of the wrapper there stands in for it.
    const QString input = PdfChain::latexInput(wrapper);
    return input == wrapper || QFile::copy(wrapper, scratchDir + u'/' + input);
}

QProcessEnvironment IsolatedChain::latexEnvironment(const ProgramValues &values)
{
    QProcessEnvironment environment;
#ifndef Q_OS_WIN
    // TeX Live takes no -include-directory; its search path carries the directory.
    if (const QString texInputs = PdfChain::texInputs(values.IncludeDir); !texInputs.isEmpty())
        environment.insert(QStringLiteral("TEXINPUTS"), texInputs);
#endif
    // Unbroken log lines: the log is read for the first error and its file.
    environment.insert(QStringLiteral("max_print_line"), QStringLiteral("100000"));
    return environment;
}

void IsolatedChain::startStep()
{
    const bool page = m_job.output == Output::Page;
    const PdfChain::Step step = page
        ? PdfChain::pageSteps(m_values, m_names, m_scratch->path(), m_job.wrapper).at(m_step)
        : PdfChain::steps(m_values, m_names, m_scratch->path(), m_job.wrapper,
                          m_scratch->path() + u'/' + QFileInfo(m_job.pdf).fileName())
              .at(m_step);
    const QString &program = step.program;
    const QStringList &arguments = step.arguments;
    const QProcessEnvironment environment = m_step == 0 ? latexEnvironment(m_values) : QProcessEnvironment();
    // tex4ht and t4ht take latex's output by name from where they run.
    const QString workDir = page && m_step > 0 ? m_scratch->path() : m_job.workDir;

    m_process = new QProcess(this);
    m_arguments = CommandLineText(arguments);
    if (const int code = PrepareProgram(*m_process, program, arguments, workDir, ShowNormal, environment)) {
        m_protocol.append(Texts::ProtocolNotStarted(program, m_arguments));
        Result result;
        result.outcome = Result::Outcome::StartFailed;
        result.program = program;
        result.startError = code;
        result.reason = Texts::ProgramNotStarted(QFileInfo(program).fileName());
        finishLater(result);
        return;
    }
    // Many chains at once would mix their output on the console. latex's own output is
    // kept: a fatal error (a line too long for its buffer) reaches only the terminal,
    // on its error channel.
    if (m_step == 0) {
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        m_process->setStandardOutputFile(scratchFile(QStringLiteral(".terminal")));
    } else {
        m_process->setStandardOutputFile(QProcess::nullDevice());
        m_process->setStandardErrorFile(QProcess::nullDevice());
    }
    connect(m_process, &QProcess::finished, this, &IsolatedChain::onProcessFinished);
    connect(m_process, &QProcess::errorOccurred, this, &IsolatedChain::onProcessError);
    m_process->start();
}

void IsolatedChain::onProcessError(QProcess::ProcessError error)
{
    if (error != QProcess::FailedToStart || !m_process)
        return;
    Result result;
    result.outcome = Result::Outcome::StartFailed;
    result.program = m_process->program();
    result.startError = StartFailureCode(*m_process);
    m_protocol.append(Texts::ProtocolNotStarted(result.program, m_arguments));
    result.reason = Texts::ProgramNotStarted(QFileInfo(result.program).fileName());
    finishLater(result);
}

void IsolatedChain::onProcessFinished(int exitCode, QProcess::ExitStatus status)
{
    if (!m_process)
        return;
    const bool clean = status == QProcess::NormalExit;
    m_protocol.append(Texts::ProtocolStep(m_process->program(), m_arguments, clean ? exitCode : -1));
    m_process->deleteLater();
    m_process = nullptr;

    Result result;
    if (m_job.output == Output::Page) {
        // The page and the log are the caller's to judge, whatever the exit codes say.
        if (m_step < 2) {
            ++m_step;
            startStep();
            return;
        }
        result.outcome = Result::Outcome::Built;
        result.scratch = std::shared_ptr<QTemporaryDir>(m_scratch.release());
        finishLater(result);
        return;
    }
    switch (m_step) {
    case 0: {
        // latex ends with an error code for errors it went on from; the log decides.
        const QString wrapperName = QFileInfo(m_job.wrapper).fileName();
        const QString log = scratchFile(QStringLiteral(".log"));
        result.latexError = ReadLatexError(log, wrapperName, m_job.workDir);
        if (!result.latexError && (!clean || exitCode != 0))
            result.latexError = ReadLatexError(scratchFile(QStringLiteral(".terminal")), wrapperName, m_job.workDir);
        if (result.latexError || !clean || !QFileInfo(scratchFile(QStringLiteral(".dvi"))).size()) {
            if (result.latexError) {
                m_protocol.append(LatexErrorRecord(*result.latexError));
            } else if (const auto noPage = clean ? ReadNoPageReason(log, m_job.workDir) : std::nullopt) {
                // No page and no error: a source with nothing to typeset, named.
                result.reason = noPage->reason;
                result.source = noPage->file;
                m_protocol.append(noPage->reason + u'\n' + Texts::ProtocolLogExcerpt + u'\n' + ReadLatexLogTail(log));
            } else {
                // As the single task's record: the log's last lines stand for the error.
                const QString tail = ReadLatexLogTail(log);
                m_protocol.append(Texts::ProtocolLogExcerpt + u'\n' + tail);
                result.reason = Texts::LatexFailedWithoutError(tail);
            }
            finishLater(result);
            return;
        }
        break;
    }
    case 1:
        if (!clean || exitCode != 0 || !QFileInfo(scratchFile(QStringLiteral(".ps"))).size()) {
            result.reason = Texts::NoPsMade;
            finishLater(result);
            return;
        }
        break;
    default: {
        const QString built = m_scratch->path() + u'/' + QFileInfo(m_job.pdf).fileName();
        if (!clean || exitCode != 0 || !BuiltPdf::IsComplete(built)) {
            result.reason = Texts::NoPdfMade;
        } else {
            QString error;
            if (BuiltPdf::Install(built, m_job.pdf, m_values.RootDir, &error))
                result.outcome = Result::Outcome::Built;
            else
                result.reason = Texts::PdfNotInstalled(error);
        }
        finishLater(result);
        return;
    }
    }
    ++m_step;
    startStep();
}

void IsolatedChain::finishLater(Result result)
{
    if (m_process) {
        m_process->disconnect(this);
        m_process->deleteLater();
        m_process = nullptr;
    }
    m_scratch.reset();
    m_step = -1;
    result.protocol = m_protocol.join(QStringLiteral("\n\n"));
    // Queued, so that a caller never sees finished() inside its own start(); a cancel
    // or a new start in between drops it.
    const int generation = m_generation;
    QMetaObject::invokeMethod(
        this,
        [this, result, generation] {
            if (generation == m_generation)
                emit finished(result);
        },
        Qt::QueuedConnection);
}

void IsolatedChain::stopProcess()
{
    ++m_generation;
    if (m_process) {
        m_process->disconnect(this);
        if (m_process->state() != QProcess::NotRunning) {
            m_process->kill();
            m_process->waitForFinished(-1);
        }
        delete m_process;
        m_process = nullptr;
    }
    m_scratch.reset();
    m_step = -1;
}

void IsolatedChain::cancel()
{
    stopProcess();
}
