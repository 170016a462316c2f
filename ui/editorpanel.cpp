#include "ui/editorpanel.h"

#include "ui/findbar.h"
#include "ui/sourceeditor.h"

#include <QLineEdit>
#include <QShortcut>
#include <QVBoxLayout>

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
    key(QKeySequence(Qt::CTRL | Qt::Key_F), [this] { findBar->showFind(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_H), [this] { findBar->showReplace(); });
    key(QKeySequence(Qt::Key_F3), [this] {
        if (findBar->findEdit->text().isEmpty())
            findBar->showFind();
        else
            findBar->findNext();
    });
    key(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findBar->findPrevious(); });
    key(QKeySequence(Qt::CTRL | Qt::Key_G), [this] { editor->askForLine(); });
    key(QKeySequence(Qt::Key_Escape), [this] {
        if (findBar->isVisible())
            findBar->closeBar();
    });
}
