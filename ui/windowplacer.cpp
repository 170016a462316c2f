#include "ui/windowplacer.h"

#include "ui/placement.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <utility>

WindowPlacer::WindowPlacer(QWidget &window, bool restored)
    : m_window(window)
    , m_restored(restored)
{
}

bool WindowPlacer::handle(const QEvent *e)
{
    switch (e->type()) {
    case QEvent::Show:
        // Without a window manager nothing activates the window before the first click:
        // it is placed when first shown.
        if (std::exchange(m_placedOnce, true))
            return false;
        place(true);
        return true;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_frameUnknown && !FrameMargins(m_window).isNull())
            place(true);
        return false;
    case QEvent::WindowActivate:
        place(!std::exchange(m_activatedOnce, true));
        return false;
    default:
        return false;
    }
}

void WindowPlacer::place(bool first)
{
    const QScreen *screen = m_window.screen() ? m_window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QList<QRect> workAreas;
    for (const QScreen *each : QGuiApplication::screens())
        workAreas << each->availableGeometry();
    if (!NeedsPlacement(first, m_restored, m_window.frameGeometry(), workAreas))
        return;
    // The rule places the frame; the title bar and borders come off the inside. Until
    // the window manager has said how wide its frame is, that is not known: place
    // again once it is.
    const QMargins frame = FrameMargins(m_window);
    m_frameUnknown = frame.isNull();
    const QRect place = MainWindowPlacement(screen->availableGeometry());
    QRect inside = place.marginsRemoved(frame);
    inside.setSize(inside.size().expandedTo(m_window.minimumSizeHint()));
    m_window.setGeometry(inside);
}
