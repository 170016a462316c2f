/*
 * Works through the jobs with a fixed number of places, each holding one IsolatedChain that is
 * used for job after job. In run, the lambdas share next, running, ended and stop: startNext gives
 * a place its next job, and the chain's finished signal files the outcome under that job's index
 * and calls startNext for the same place. A nested event loop drives this until no chain is
 * running or the user cancels.
 */
#include "typeset/chainpool.h"

#include "collection/layout.h"
#include "typeset/latexlog.h"
#include "util/stringutil.h"
#include "typeset/programrunner.h"

#include <QEventLoop>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace {

// How often the progress window repaints and takes a cancel while programs run.
constexpr int KeepAliveMs = 100;

// Why this program cannot be started (an error number), or 0.
int programProblem(const QString &program)
{
    // The probe is only prepared and never started, so asking costs no run of the program.
    QProcess probe;
    return PrepareProgram(probe, program, {}, QString(), ShowNormal);
}

} // namespace

ChainPool::ChainPool(const ProgramValues &values, Dialogs &dialogs, const ProgramNames &names)
    : m_values(values)
    , m_dialogs(dialogs)
    , m_names(names)
    , m_parallel(qMax(1, QThread::idealThreadCount()))
{
}

int ChainPool::missingProgram(const QList<Job> &jobs) const
{
    // Both kinds of chain begin with latex; the other programs are looked for only if some job
    // needs them, so a list of page jobs runs without Ghostscript.
    QStringList programs{m_values.MikTexDir + m_names.latex};
    const auto uses = [&jobs](IsolatedChain::Output output) {
        return std::any_of(jobs.begin(), jobs.end(), [output](const Job &job) { return job.chain.output == output; });
    };
    if (uses(IsolatedChain::Output::Pdf))
        programs << m_values.MikTexDir + m_names.dvips
                 << m_values.GhostScriptDir + m_names.ghostScriptExe(m_values.GhostScriptDir);
    if (uses(IsolatedChain::Output::Page))
        programs << m_values.MikTexDir + m_names.tex4ht << m_values.MikTexDir + m_names.t4ht;
    for (const QString &program : std::as_const(programs))
        if (const int code = programProblem(program))
            return code;
    return 0;
}

ChainPool::Job ChainPool::sheet(const QString &rootDir, PdfChain::Document document, const QString &label,
                               const QString &relPath, const QString &dir)
{
    const QString pdf = PdfChain::pdfName(document);
    return {{rootDir + PdfChain::wrapperBase(document) + QStringLiteral(".tex"), ExcludeBackslash(dir), dir + pdf},
            {label, relPath, dir, pdf, QString(), 0, QString()}};
}

QString ChainPool::sheetWithoutText(const Job &job, QString *source)
{
    const QString own = job.report.pdf == Layout::SolutionPdf ? Layout::SolutionSource : Layout::ProblemSource;
    const QString why = SourceWithoutTextReason(job.report.dir + own);
    if (!why.isEmpty())
        *source = own;
    return why;
}

ChainFailure ChainPool::failure(const ChainFailure &report, const IsolatedChain::Result &chain)
{
    ChainFailure f = report;
    // The caller's report serves as a template: only label, relPath, dir and pdf survive, and the
    // error fields are filled from the chain alone.
    f.file.clear();
    f.line = 0;
    f.error = chain.reason;
    f.inLog = false;
    if (chain.latexError) {
        f.file = chain.latexError->file;
        f.line = chain.latexError->line;
        f.error = LatexErrorMessage(*chain.latexError);
        f.inLog = true;
    } else if (!chain.source.isEmpty()) {
        // A source with nothing to typeset: its first line is where the teacher writes.
        f.file = chain.source;
        f.line = 1;
    }
    return f;
}

ChainPool::Result ChainPool::run(const QList<Job> &jobs, const QString &progressTitle, const Hooks &hooks)
{
    Result result;
    // Sized before the programs are checked, so even a run that starts nothing returns one entry
    // per job, with ended false.
    result.jobs.resize(jobs.size());

    // A missing program would fail every chain alike: one message, before anything runs.
    if (const int code = missingProgram(jobs)) {
        result.startFailure = StartFailureText(code);
        if (!m_quiet)
            m_dialogs.message(result.startFailure);
        result.startFailed = true;
        return result;
    }

    // Quiet leaves progress null, and both of these hooks are handed *progress.
    Q_ASSERT(!m_quiet || (!hooks.starting && !hooks.ended));
    const auto progress = m_quiet ? nullptr : m_dialogs.progress(progressTitle);
    QEventLoop loop;
    // With 8 cores and 3 jobs there are 3 places; with no jobs there are none and the event loop
    // is not entered.
    const int chainCount = int(qMin<qsizetype>(m_parallel, jobs.size()));
    std::vector<std::unique_ptr<IsolatedChain>> chains;
    // The job each place is working on, or -1 before its first; a finished chain reports only its
    // place.
    std::vector<int> placeJob(chainCount, -1);
    int next = 0;
    int running = 0;
    int ended = 0;
    bool stop = false;

    const auto cancelAll = [&] {
        stop = true;
        result.canceled = true;
        for (auto &chain : chains)
            chain->cancel();
        // A canceled chain sends no finished signal, so nothing else would count it down. The zero
        // also keeps run from entering the loop when the cancel comes while the places are first
        // filled, where quit() has no effect yet.
        running = 0;
        loop.quit();
    };
    const auto end = [&](int job, std::optional<ChainFailure> failure) {
        result.jobs[job].ended = true;
        result.jobs[job].failure = std::move(failure);
        ++ended;
        if (hooks.ended)
            hooks.ended(*progress, job, ended);
    };

    // Goes on past refused jobs until one is handed to the place's chain. If jobs 0 and 1 are
    // refused, place 0 gets job 2 and place 1 begins at job 3.
    const std::function<void(int)> startNext = [&](int place) {
        while (!stop && next < jobs.size()) {
            const int job = next++;
            if (hooks.starting && !hooks.starting(*progress, job)) {
                cancelAll();
                return;
            }
            // Asked again because a hook that lets events through can have stop set by the timer
            // or by another chain.
            if (stop)
                return;
            if (const QString refused = hooks.refusal ? hooks.refusal(job) : QString(); !refused.isEmpty()) {
                ChainFailure f = jobs[job].report;
                f.error = refused;
                end(job, f);
                continue;
            }
            placeJob[place] = job;
            ++running;
            chains[place]->start(jobs[job].chain);
            return;
        }
        if (running == 0)
            loop.quit();
    };

    const auto finished = [&](int place, const IsolatedChain::Result &chain) {
        if (result.canceled)
            return;
        --running;
        // Read before startNext below, which overwrites the entry with the place's next job.
        const int job = placeJob[place];
        result.jobs[job].record = chain.protocol;
        if (hooks.chainEnded && (chain.outcome == IsolatedChain::Result::Outcome::Built
                                 || chain.outcome == IsolatedChain::Result::Outcome::Failed))
            hooks.chainEnded(job, chain);
        switch (chain.outcome) {
        case IsolatedChain::Result::Outcome::Built:
            end(job, std::nullopt);
            break;
        case IsolatedChain::Result::Outcome::StartFailed:
            // Looking for the program again tells one that is gone, which would fail the remaining
            // jobs too, from a single failed start, which costs only this job.
            if (const int code = programProblem(chain.program)) {
                // The program itself is gone: say so once and start nothing more.
                if (!result.startFailed) {
                    result.startFailure = StartFailureText(code);
                    if (!m_quiet)
                        m_dialogs.message(result.startFailure);
                }
                result.startFailed = true;
                // Chains still running are not killed: they end and are recorded as usual, and the
                // last of them quits the loop. This job itself keeps ended false.
                stop = true;
            } else {
                ChainFailure f = jobs[job].report;
                f.error = StartFailureText(chain.startError);
                result.jobs[job].notStarted = true;
                end(job, f);
            }
            break;
        case IsolatedChain::Result::Outcome::Failed:
            end(job, failure(jobs[job].report, chain));
            break;
        case IsolatedChain::Result::Outcome::Canceled:
            break;
        }
        startNext(place);
        if (stop && running == 0)
            loop.quit();
    };

    for (int place = 0; place < chainCount; ++place) {
        chains.push_back(std::make_unique<IsolatedChain>(m_values, m_scratchBase, m_names));
        // The chain queues this signal, so finished never runs inside the start() call in
        // startNext, and running is already counted up when it comes.
        QObject::connect(chains.back().get(), &IsolatedChain::finished, &loop,
                         [&finished, place](const IsolatedChain::Result &r) { finished(place, r); });
    }

    QTimer keepAlive;
    QObject::connect(&keepAlive, &QTimer::timeout, &loop, [&] {
        if (!stop && progress && !progress->keepAlive())
            cancelAll();
    });
    keepAlive.start(KeepAliveMs);

    for (int place = 0; place < chainCount && !stop; ++place)
        startNext(place);
    // Everything may be over already (all refused, or canceled on the first update).
    if (running > 0)
        loop.exec(m_inputHeld ? QEventLoop::ExcludeUserInputEvents : QEventLoop::AllEvents);
    keepAlive.stop();
    // The chains go only here, outside their own signal handlers; destroying one stops its process
    // and removes its temporary directory.
    chains.clear();
    return result;
}
