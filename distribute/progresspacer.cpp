/*
 * Paces a progress window with one clock, which show and keepAlive both restart and due compares
 * with the process-wide interval.
 */
#include "distribute/progresspacer.h"

namespace {
qint64 IntervalMs = 40;
} // namespace

void ProgressPacer::setInterval(qint64 ms)
{
    IntervalMs = ms;
}

ProgressPacer::ProgressPacer(Dialogs::Progress &progress)
    : m_progress(progress)
{
    m_clock.start();
}

bool ProgressPacer::due() const
{
    return m_clock.elapsed() >= IntervalMs;
}

bool ProgressPacer::show(int done, int total, const QString &text)
{
    // Restarted before the update, so time spent in the window counts towards the next interval.
    m_clock.restart();
    return m_progress.update(done, total, text);
}

bool ProgressPacer::keepAlive()
{
    m_clock.restart();
    return m_progress.keepAlive();
}
