#pragma once

#include "util/dialogs.h"

#include <QElapsedTimer>

// Keeps a long run from spending its time on the progress window: the window is given
// the state only every few hundredths of a second, and the caller builds the item text
// only then.
class ProgressPacer
{
public:
    explicit ProgressPacer(Dialogs::Progress &progress);

    // True when the window is due for the next state.
    bool due() const;
    // Shows the state now; false once the user asked to cancel.
    bool show(int done, int total, const QString &text);
    // Lets the window take a cancel click while nothing new is to be shown.
    bool keepAlive();
    bool canceled() const { return m_progress.canceled(); }

    // How long the window waits between two states; tests set 0 to see every step.
    static void setInterval(qint64 ms);

private:
    Dialogs::Progress &m_progress;
    QElapsedTimer m_clock;
};
