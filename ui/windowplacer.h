#pragma once

class QEvent;
class QWidget;

// Keeps the main window on the screen: placed by the rule when first shown or first
// activated (unless its remembered place was taken), and placed again once the window
// manager has said how wide its frame is.
class WindowPlacer
{
public:
    // restored: the remembered place was taken at start.
    WindowPlacer(QWidget &window, bool restored);

    // Called after the window handled e. True at the first Show.
    bool handle(const QEvent *e);

private:
    void place(bool first);

    QWidget &m_window;
    bool m_restored;
    bool m_placedOnce = false;
    bool m_activatedOnce = false;
    bool m_frameUnknown = false; // placed before the window manager framed the window
};
