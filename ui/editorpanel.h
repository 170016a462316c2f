#pragma once

#include <QWidget>

class FindBar;
class QAction;
class SourceEditor;

// The source editor with its find bar below it and the keys of both: Ctrl+F, Ctrl+H,
// F3, Shift+F3, Ctrl+G, Esc for the bar.
class EditorPanel : public QWidget
{
    Q_OBJECT
public:
    explicit EditorPanel(QWidget *parent = nullptr);

    SourceEditor *editor = nullptr;
    FindBar *findBar = nullptr;
    // With their keys, for the window's menu too; the keys work while the focus is in
    // the panel.
    QAction *findAction = nullptr;
    QAction *replaceAction = nullptr;
    QAction *goToLineAction = nullptr;
};
