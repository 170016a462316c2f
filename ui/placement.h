#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QWidget>
#include <QWindow>

// Where the main window goes at its first activation: as high as the work area and as
// wide as 16:10 of that height allows (the whole area on 1600x1000 or 1024x768), its
// left edge at the work area's width minus its own width (counted from the screen's
// edge, so a work area with a left offset leaves that much free on the right). The
// rectangle is the window's frame, title bar included.
inline QRect MainWindowPlacement(const QRect &workArea)
{
    const int height = workArea.height();
    const int width = qMin(workArea.width(), height * 16 / 10);
    return QRect(workArea.width() - width, workArea.top(), width, height);
}

// Whether the frame lies wholly within one of the work areas.
inline bool FitsOnAScreen(const QRect &frame, const QList<QRect> &workAreas)
{
    for (const QRect &area : workAreas) {
        if (area.contains(frame))
            return true;
    }
    return false;
}

// The placement rule runs at the first activation after start (unless a remembered
// place was restored) and later only to bring back a window that left the work area;
// otherwise the window stays where the user put it.
inline bool NeedsPlacement(bool firstActivation, bool restored, const QRect &frame,
                           const QList<QRect> &workAreas)
{
    if (firstActivation && !restored)
        return true;
    return !FitsOnAScreen(frame, workAreas);
}

// The rectangle moved and shrunk into area (an empty area changes nothing).
inline QRect FittedInto(QRect want, const QRect &area)
{
    if (area.isEmpty())
        return want;
    want.setWidth(qMin(want.width(), area.width()));
    want.setHeight(qMin(want.height(), area.height()));
    want.moveLeft(qBound(area.left(), want.left(), area.right() + 1 - want.width()));
    want.moveTop(qBound(area.top(), want.top(), area.bottom() + 1 - want.height()));
    return want;
}

// What the window manager's frame adds around a window's inside (none before it is shown).
inline QMargins FrameMargins(const QWidget &window)
{
    // From the platform itself: geometry() and frameGeometry() may be updated apart.
    const QWindow *handle = window.windowHandle();
    return handle ? handle->frameMargins() : QMargins();
}

// A window of the given size centred over another one.
inline QRect CentredOver(const QRect &over, const QSize &size)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over.center());
    return r;
}
