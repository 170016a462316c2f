#pragma once

#include <QRect>

// Where the main window goes on every activation: as high as the work area, square,
// its left edge at the work area's width minus its own width (counted from the
// screen's edge, so a work area with a left offset leaves that much free on the right).
inline QRect MainWindowPlacement(const QRect &workArea)
{
    const int height = workArea.height();
    const int width = height;
    return QRect(workArea.width() - width, workArea.top(), width, height);
}
