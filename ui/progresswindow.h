#pragma once

#include "util/dialogs.h"

#include <QElapsedTimer>

class QDialog;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

// The progress window of a long run. It stays hidden for the first moment so that
// short runs do not flash a window, then shows "done of total", the item at work and
// "Abbrechen". Every update lets the event loop run, so the window repaints and the
// cancel click arrives while the core works in this thread.
class ProgressWindow : public Dialogs::Progress
{
public:
    ProgressWindow(QWidget *parent, const QString &title);
    ~ProgressWindow() override;

    bool update(int done, int total, const QString &text) override;
    bool keepAlive() override;
    bool canceled() const override { return m_canceled; }

    QDialog *window() const { return m_window; }

private:
    void showWhenDue();

    QDialog *m_window = nullptr;
    QLabel *m_count = nullptr;
    QLabel *m_item = nullptr;
    QProgressBar *m_bar = nullptr;
    QPushButton *m_cancel = nullptr;
    QElapsedTimer m_clock;
    bool m_canceled = false;
};
