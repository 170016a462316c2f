/*
 * Searches and replaces in a text editor, or passes searches on to a function when there is no
 * editor. A null m_editor marks the second mode, and the methods test it before touching a
 * document. Both directions and Enter end in find, which reports a miss in statusLabel for the
 * editor, while the search function does its own reporting. Replacing uses the editor's current
 * selection as the place found, so replaceOne and find work hand in hand.
 */
#include "ui/findbar.h"

#include "util/texts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <utility>

namespace {

QPushButton *button(const QString &caption, QWidget *parent)
{
    auto *b = new QPushButton(caption, parent);
    b->setAccessibleName(caption);
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Delegates with a null editor, so all widgets exist in this mode as well, then sets the search
// function and the widget that gets the focus back.
FindBar::FindBar(Search search, QWidget *focusBack, QWidget *parent)
    : FindBar(nullptr, parent)
{
    m_search = std::move(search);
    m_focusBack = focusBack;
    matchCaseBox->hide();
}

FindBar::FindBar(QPlainTextEdit *editor, QWidget *parent)
    : QWidget(parent)
    , m_editor(editor)
    , m_focusBack(editor)
{
    setObjectName(QStringLiteral("findBar"));
    auto *rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);

    auto *findRow = new QHBoxLayout;
    auto *findLabel = new QLabel(Texts::FindLabel, this);
    findEdit = new QLineEdit(this);
    findEdit->setAccessibleName(Texts::FindLabel);
    findLabel->setBuddy(findEdit);
    auto *previous = button(Texts::FindPrevious, this);
    auto *next = button(Texts::FindNext, this);
    matchCaseBox = new QCheckBox(Texts::MatchCase, this);
    statusLabel = new QLabel(this);
    auto *close = button(Texts::CloseBar, this);
    findRow->addWidget(findLabel);
    findRow->addWidget(findEdit, 1);
    findRow->addWidget(previous);
    findRow->addWidget(next);
    findRow->addWidget(matchCaseBox);
    findRow->addWidget(statusLabel);
    findRow->addWidget(close);
    rows->addLayout(findRow);

    m_replaceRow = new QWidget(this);
    auto *replaceRow = new QHBoxLayout(m_replaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    auto *replaceLabel = new QLabel(Texts::ReplaceLabel, m_replaceRow);
    replaceEdit = new QLineEdit(m_replaceRow);
    replaceEdit->setAccessibleName(Texts::ReplaceLabel);
    replaceLabel->setBuddy(replaceEdit);
    auto *one = button(Texts::ReplaceOne, m_replaceRow);
    auto *all = button(Texts::ReplaceAll, m_replaceRow);
    replaceRow->addWidget(replaceLabel);
    replaceRow->addWidget(replaceEdit, 1);
    replaceRow->addWidget(one);
    replaceRow->addWidget(all);
    rows->addWidget(m_replaceRow);

    connect(findEdit, &QLineEdit::returnPressed, this, &FindBar::findNext);
    connect(replaceEdit, &QLineEdit::returnPressed, this, &FindBar::replaceOne);
    connect(next, &QPushButton::clicked, this, &FindBar::findNext);
    connect(previous, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(one, &QPushButton::clicked, this, &FindBar::replaceOne);
    connect(all, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(close, &QPushButton::clicked, this, &FindBar::closeBar);
    // textEdited fires for typing but not for setText, so an old message goes as soon as the user
    // changes the search text.
    connect(findEdit, &QLineEdit::textEdited, statusLabel, &QLabel::clear);
    hide();
}

void FindBar::showFind()
{
    // selectedText marks line breaks with U+2029, the paragraph separator, which is why the test
    // below looks for that and not for a newline.
    const QString selected = m_editor ? m_editor->textCursor().selectedText() : QString();
    // A selection over several lines is not what one searches for.
    if (!selected.isEmpty() && !selected.contains(QChar::ParagraphSeparator))
        findEdit->setText(selected);
    m_replaceRow->hide();
    show();
    findEdit->setFocus();
    findEdit->selectAll();
}

void FindBar::showReplace()
{
    // showFind hides the replace row, so it has to run before the row is shown.
    showFind();
    if (!m_editor)
        return;
    m_replaceRow->show();
    // Checked at each opening, because the editor may have become read-only or writable since the
    // last one.
    m_replaceRow->setEnabled(!m_editor->isReadOnly());
}

void FindBar::closeBar()
{
    hide();
    if (m_focusBack)
        m_focusBack->setFocus();
}

bool FindBar::find(bool backward)
{
    const QString text = findEdit->text();
    if (text.isEmpty())
        return false;
    if (!m_editor)
        return m_search && m_search(text, backward);
    QTextDocument::FindFlags flags;
    if (backward)
        flags |= QTextDocument::FindBackward;
    if (matchCaseBox->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    // The search starts at the edge of the current selection, so a match already selected is not
    // found again and repeated calls move on.
    QTextCursor found = m_editor->document()->find(text, m_editor->textCursor(), flags);
    if (found.isNull()) {
        // Round the end: from the other end of the text.
        QTextCursor start(m_editor->document());
        if (backward)
            start.movePosition(QTextCursor::End);
        found = m_editor->document()->find(text, start, flags);
    }
    // Still null after the second search means the text occurs nowhere, and the editor's cursor
    // stays where it was.
    if (found.isNull()) {
        statusLabel->setText(Texts::NotFound);
        return false;
    }
    statusLabel->clear();
    m_editor->setTextCursor(found);
    m_editor->centerCursor();
    return true;
}

bool FindBar::findNext()
{
    return find(false);
}

bool FindBar::findPrevious()
{
    return find(true);
}

// Tells whether the selection equals the search text, with the same case rule as find: "Abc"
// matches "abc" unless the box is checked.
bool FindBar::selectionIsMatch() const
{
    if (!m_editor)
        return false;
    const QString selected = m_editor->textCursor().selectedText();
    return !selected.isEmpty()
        && selected.compare(findEdit->text(), matchCaseBox->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive)
        == 0;
}

void FindBar::replaceOne()
{
    if (!m_editor || m_editor->isReadOnly())
        return;
    // The selection is replaced only if it is a match. Otherwise the first call just finds a
    // place, and the second one replaces it.
    if (selectionIsMatch())
        m_editor->textCursor().insertText(replaceEdit->text());
    findNext();
}

int FindBar::replaceAll()
{
    const QString text = findEdit->text();
    if (text.isEmpty() || !m_editor || m_editor->isReadOnly())
        return 0;
    QTextDocument::FindFlags flags;
    if (matchCaseBox->isChecked())
        flags |= QTextDocument::FindCaseSensitively;
    QTextDocument *document = m_editor->document();
    QTextCursor edit(document);
    // The edit block joins all replacements into one undo step, so it must be closed on the way
    // out.
    edit.beginEditBlock();
    int count = 0;
    QTextCursor found = document->find(text, 0, flags);
    while (!found.isNull()) {
        // Afterwards the cursor stands behind the new text, so the search never looks into a
        // replacement. Replacing "a" by "aa" in "aba" gives "aabaa" with a count of 2, and the
        // loop ends.
        found.insertText(replaceEdit->text());
        ++count;
        found = document->find(text, found, flags);
    }
    edit.endEditBlock();
    statusLabel->setText(Texts::Replaced(count));
    return count;
}
