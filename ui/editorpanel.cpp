/*
 * Puts the source editor above its find bar and binds the search keys to both. Find, replace and
 * go to line are actions, so a menu can share them, while F3, Shift+F3 and Esc are bare shortcuts.
 * All of them work only while the focus is inside the panel.
 */
#include "ui/editorpanel.h"

#include "ui/findbar.h"
#include "ui/sourceeditor.h"
#include "util/texts.h"

#include <QAction>
#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

// The class declares editor before findBar, so the editor already exists when the find bar
// receives it.
EditorPanel::EditorPanel(QWidget *parent)
    : QWidget(parent)
    , editor(new SourceEditor(this))
    , findBar(new FindBar(editor, this))
{
    setObjectName(QStringLiteral("editorPanel"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(editor, 1);
    layout->addWidget(findBar);

    const auto key = [this](const QKeySequence &sequence, auto handler) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    const auto action = [this](const QString &text, const QKeySequence &sequence, auto handler) {
        auto *a = new QAction(text, this);
        a->setShortcut(sequence);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, handler);
        // An action's shortcut takes effect only once the action belongs to a widget, here the
        // panel.
        addAction(a);
        return a;
    };
    findAction = action(Texts::MenuFind, QKeySequence(Qt::CTRL | Qt::Key_F), [this] { findBar->showFind(); });
    replaceAction = action(Texts::MenuReplace, QKeySequence(Qt::CTRL | Qt::Key_H), [this] { findBar->showReplace(); });
    goToLineAction = action(Texts::MenuGoToLine, QKeySequence(Qt::CTRL | Qt::Key_G), [this] { editor->askForLine(); });
    key(QKeySequence(Qt::Key_F3), [this] {
        // With nothing to search for, F3 opens the bar instead of searching.
        if (findBar->findEdit->text().isEmpty())
            findBar->showFind();
        else
            findBar->findNext();
    });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findBar->findPrevious(); });
    key(QKeySequence(Qt::Key_Escape), [this] {
        if (findBar->isVisible())
            findBar->closeBar();
    });
}
