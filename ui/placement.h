#pragma once

#include <QList>
#include <QMargins>
#include <QRect>
#include <QWidget>

// Where the main window goes at its first activation: as high as the work area, square,
// its left edge at the work area's width minus its own width (counted from the
// screen's edge, so a work area with a left offset leaves that much free on the right).
// The rectangle is the window's frame, title bar included.
inline QRect MainWindowPlacement(const QRect &workArea)
{
    const int height = workArea.height();
    const int width = height;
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
    const QRect inside = window.geometry();
    const QRect outside = window.frameGeometry();
    return QMargins(inside.left() - outside.left(), inside.top() - outside.top(),
                    outside.right() - inside.right(), outside.bottom() - inside.bottom());
}

// A window of the given size centred over another one.
inline QRect CentredOver(const QRect &over, const QSize &size)
{
    QRect r(QPoint(0, 0), size);
    r.moveCenter(over.center());
    return r;
}
