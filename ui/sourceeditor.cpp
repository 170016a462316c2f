/*
 * A plain text editor for LaTeX that draws line numbers in its left margin and marks the cursor's
 * line, as well as a brace or environment there together with its partner. A short text is
 * coloured as it goes in. A long one first gets just the state of each line; then the lines on
 * screen are coloured, and a timer works through the text in steps. m_nextToColour is the line
 * where the next step starts, or -1 when no such pass is running, and loading a text or switching
 * the highlighting ends the pass.
 */
#include "ui/sourceeditor.h"

#include "ui/latexhighlighter.h"
#include "util/texts.h"

#include <QEvent>
#include <QFontDatabase>
#include <QInputDialog>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTimer>
#include <QTextBlock>

// Passes its size and painting on to the editor, which knows the geometry of the text blocks.
class SourceEditor::LineNumberArea : public QWidget
{
public:
    explicit LineNumberArea(SourceEditor *editor)
        : QWidget(editor)
        , m_editor(editor)
    {
    }
    QSize sizeHint() const override { return QSize(m_editor->lineNumberAreaWidth(), 0); }

protected:
    void paintEvent(QPaintEvent *event) override { m_editor->paintLineNumbers(event); }

private:
    SourceEditor *m_editor;
};

namespace {

// The token around position: a brace, or a whole "\begin{name}" / "\end{name}".
struct Token {
    int start = -1;
    int end = -1;
    QChar brace;    // '{' or '}' for a brace
    bool begin = false;
    QString name;   // the environment's name for \begin / \end
};

// An odd number of backslashes right before at escapes the character. In \{ the brace is escaped;
// in \\{ the two backslashes form a pair of their own and the brace counts.
bool escaped(const QString &text, int at)
{
    int backslashes = 0;
    for (int k = at - 1; k >= 0 && text.at(k) == u'\\'; --k)
        ++backslashes;
    return backslashes % 2 == 1;
}

// An environment token wins over the braces inside it: on the { of \begin{x} the whole \begin{x}
// is returned. Its end is inclusive, so a cursor just behind it still hits it. A start of -1 means
// there is no token.
Token tokenAt(const QString &text, int position)
{
    static const QRegularExpression environment(QStringLiteral(R"(\\(begin|end)\{([^{}\n]*)\})"));
    // An environment token that covers the position, looked for in a short stretch before it.
    const int from = std::max(0, position - 80);
    // The stretch is at most 160 characters, so the cost does not grow with the text: position 200
    // in a long text searches characters 120 to 279.
    auto it = environment.globalMatch(QStringView(text).mid(from, std::min<qsizetype>(160, text.size() - from)));
    while (it.hasNext()) {
        const auto m = it.next();
        // The match counts from the start of the stretch, so from is added to get a position in
        // text.
        const int start = from + int(m.capturedStart());
        const int end = from + int(m.capturedEnd());
        if (start <= position && position <= end && !escaped(text, start))
            return {start, end, QChar(), m.captured(1) == u"begin", m.captured(2)};
    }
    // The character after the cursor is tried before the one in front of it: between } and { the {
    // is taken.
    for (const int at : {position, position - 1}) {
        if (at >= 0 && at < text.size() && (text.at(at) == u'{' || text.at(at) == u'}') && !escaped(text, at))
            return {at, at + 1, text.at(at), false, QString()};
    }
    return {};
}

} // namespace

SourceEditor::SourceEditor(QWidget *parent)
    : QPlainTextEdit(parent)
    , m_lineNumbers(new LineNumberArea(this))
{
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    setTabChangesFocus(false); // Tab types a tab
    setTabStopDistance(fontMetrics().horizontalAdvance(QLatin1Char(' ')) * 4);
    connect(this, &QPlainTextEdit::blockCountChanged, this, &SourceEditor::updateLineNumberAreaWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &SourceEditor::updateLineNumberArea);
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &SourceEditor::markCursorLine);
    m_colourSteps = new QTimer(this);
    // With an interval of 0 a step runs when the event loop has dealt with its waiting events, so
    // typing and painting go on in between.
    m_colourSteps->setInterval(0);
    connect(m_colourSteps, &QTimer::timeout, this, &SourceEditor::colourNextLines);
    // Scrolling to lines that the timer has not reached yet colours them right away.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
        if (!fullyHighlighted())
            colourVisibleLines();
    });
    updateLineNumberAreaWidth();
    setHighlighting(true);
    markCursorLine();
}

void SourceEditor::setHighlighting(bool on)
{
    if (on == highlighting())
        return;
    // Steps still pending belong to the old highlighter's pass over the text.
    m_colourSteps->stop();
    m_nextToColour = -1;
    if (on) {
        m_highlighter = new LatexHighlighter(document());
    } else {
        delete m_highlighter;
        m_highlighter = nullptr;
    }
}

namespace {

// Below this many lines a text is coloured at once.
constexpr int ColourAtOnce = 400;
// Lines coloured per step; a step stays well below a frame.
constexpr int ColourStep = 250;

} // namespace

void SourceEditor::setSourceText(const QString &text)
{
    // A pass over the old text must not go on in the new one.
    m_colourSteps->stop();
    m_nextToColour = -1;
    const qsizetype breaks = text.count(u'\n');
    // The margin wide enough for the new line numbers first: a margin that changes
    // after the text is in lays out the lines on screen twice.
    setViewportMargins(lineNumberAreaWidth(int(std::min<qsizetype>(breaks + 1, INT_MAX))), 0, 0, 0);
    // 399 breaks, which is 400 lines, still go in at once; 400 breaks take the way in steps.
    if (!m_highlighter || breaks < ColourAtOnce) {
        setPlainText(text);
        return;
    }
    {
        // In without the highlighter: it would colour every line now. Each line gets
        // the state it ends in instead, so that any line can be coloured on its own.
        const QSignalBlocker quiet(document());
        setPlainText(text);
    }
    // The state has to be carried down from the first line, since the end state of a line depends
    // on the state it starts in.
    int state = LatexHighlighter::Text;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        state = LatexHighlighter::endState(block.text(), state);
        block.setUserState(state);
    }
    updateLineNumberAreaWidth();
    m_nextToColour = 0;
    colourVisibleLines();
    m_colourSteps->start();
}

void SourceEditor::colourVisibleLines()
{
    if (!m_highlighter)
        return;
    // Colours are no change of the text: nobody is told of one.
    const QSignalBlocker quiet(this);
    const QTextBlock first = firstVisibleBlock();
    const int bottom = viewport()->height();
    // Counts the blocks that fit and the one crossing the lower edge: two that fit and a third
    // that crosses give 3. The limit of 400 bounds the work.
    int lines = 1;
    for (QTextBlock block = first; block.isValid() && lines < 400; ++lines, block = block.next()) {
        if (blockBoundingGeometry(block).translated(contentOffset()).bottom() > bottom)
            break;
    }
    m_highlighter->colourLines(first, lines);
}

void SourceEditor::colourNextLines()
{
    if (!m_highlighter || m_nextToColour < 0) {
        m_colourSteps->stop();
        return;
    }
    const QSignalBlocker quiet(this);
    // The place is kept as a line number and looked up anew in each step, so no block is held
    // across edits made in between. An invalid block in return ends the pass.
    const QTextBlock block = m_highlighter->colourLines(document()->findBlockByNumber(m_nextToColour), ColourStep);
    if (block.isValid()) {
        m_nextToColour = block.blockNumber();
    } else {
        m_nextToColour = -1;
        m_colourSteps->stop();
    }
}

// Room for at least three digits, so the margin does not change width until the text reaches 1000
// lines: 999 takes 3 digits, 1000 takes 4.
int SourceEditor::lineNumberAreaWidth(int lines) const
{
    int digits = 1;
    for (int max = std::max(1, lines); max >= 10; max /= 10)
        ++digits;
    digits = std::max(digits, 3);
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * digits;
}

void SourceEditor::updateLineNumberAreaWidth()
{
    setViewportMargins(lineNumberAreaWidth(), 0, 0, 0);
}

void SourceEditor::updateLineNumberArea(const QRect &rect, int dy)
{
    // After a scroll the numbers already painted are moved along with the text; otherwise the
    // strip beside the repainted area is drawn again.
    if (dy)
        m_lineNumbers->scroll(0, dy);
    else
        m_lineNumbers->update(0, rect.y(), m_lineNumbers->width(), rect.height());
    // A repaint of the whole viewport can follow a change that blockCountChanged does not report,
    // such as another font.
    if (rect.contains(viewport()->rect()))
        updateLineNumberAreaWidth();
}

void SourceEditor::changeEvent(QEvent *event)
{
    QPlainTextEdit::changeEvent(event);
    if (event->type() == QEvent::ReadOnlyChange)
        viewport()->setBackgroundRole(isReadOnly() ? QPalette::Window : QPalette::Base);
}

void SourceEditor::resizeEvent(QResizeEvent *event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    // The number area is in no layout, so it has to be placed by hand at each resize.
    m_lineNumbers->setGeometry(QRect(area.left(), area.top(), lineNumberAreaWidth(), area.height()));
}

// Walks down from the first visible block, the bottom of one block being the top of the next,
// until the area to repaint ends. A wrapped block gets a single number, beside its first screen
// line.
void SourceEditor::paintLineNumbers(QPaintEvent *event)
{
    QPainter painter(m_lineNumbers);
    painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
    painter.setFont(font());
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    const int current = textCursor().blockNumber();
    while (block.isValid() && top <= event->rect().bottom()) {
        const int bottom = top + qRound(blockBoundingRect(block).height());
        if (block.isVisible() && bottom >= event->rect().top()) {
            painter.setPen(block.blockNumber() == current ? palette().color(QPalette::Text)
                                                         : palette().color(QPalette::PlaceholderText));
            painter.drawText(0, top, m_lineNumbers->width() - 4, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        }
        block = block.next();
        top = bottom;
    }
}

QPair<int, int> SourceEditor::partnerOf(int position) const
{
    return partnerIn(document()->toPlainText(), position);
}

// Finds the other half of the token at position by following the nesting, and returns its start
// and end. Without a token or a partner the result is {-1, -1}.
QPair<int, int> SourceEditor::partnerIn(const QString &text, int position)
{
    const Token token = tokenAt(text, position);
    if (token.start < 0)
        return {-1, -1};
    if (!token.brace.isNull()) {
        const bool forward = token.brace == u'{';
        int depth = 0;
        // The scan starts on the token's own brace, which sets the depth to 1; the partner is
        // where it returns to 0. From the first brace of {a{b}c} the depth runs 1, 2, 1, 0. Going
        // backwards, } counts up and { counts down.
        for (int i = token.start; forward ? i < text.size() : i >= 0; i += forward ? 1 : -1) {
            const QChar c = text.at(i);
            if ((c != u'{' && c != u'}') || escaped(text, i))
                continue;
            depth += (c == u'{') == forward ? 1 : -1;
            if (depth == 0)
                return {i, i + 1};
        }
        return {-1, -1};
    }
    // Environments of other names are ignored in the count. The name is escaped because it may
    // hold characters with a meaning in a pattern, like the star in align*.
    const QRegularExpression same(QStringLiteral(R"(\\(begin|end)\{%1\})")
                                      .arg(QRegularExpression::escape(token.name)));
    if (token.begin) {
        int depth = 0;
        auto it = same.globalMatch(text, token.start);
        while (it.hasNext()) {
            const auto m = it.next();
            if (escaped(text, int(m.capturedStart())))
                continue;
            depth += m.captured(1) == u"begin" ? 1 : -1;
            if (depth == 0)
                return {int(m.capturedStart()), int(m.capturedEnd())};
        }
        return {-1, -1};
    }
    // Backwards: the \begin whose nesting the \end closes.
    QList<QPair<int, int>> open;
    // The view starts at 0, so its offsets hold for text as well, and it stops before the \end
    // itself.
    auto it = same.globalMatch(QStringView(text).left(token.start));
    while (it.hasNext()) {
        const auto m = it.next();
        if (escaped(text, int(m.capturedStart())))
            continue;
        // Each \end takes away the latest open \begin, so the last one left is the partner. From
        // the second \end of \begin{x}\begin{x}\end{x}\end{x} the inner pair cancels out and the
        // first \begin remains.
        if (m.captured(1) == u"begin")
            open.append({int(m.capturedStart()), int(m.capturedEnd())});
        else if (!open.isEmpty())
            open.removeLast();
    }
    return open.isEmpty() ? QPair<int, int>(-1, -1) : open.last();
}

// The marks are extra selections, which lie over the text without changing the document or its
// undo history. Each call replaces the whole set, so all marks are collected before they are
// handed over.
void SourceEditor::markCursorLine()
{
    QList<QTextEdit::ExtraSelection> marks;
    QTextEdit::ExtraSelection line;
    line.format.setBackground(QColor(0xff, 0xf8, 0xd0));
    line.format.setProperty(QTextFormat::FullWidthSelection, true);
    line.cursor = textCursor();
    line.cursor.clearSelection();
    marks.append(line);

    const int position = textCursor().position();
    // Cheap test first: only a brace or a backslash nearby can have a partner.
    const QString around = textCursor().block().text();
    // A \begin{name} or \end{name} contains braces itself, so this test covers environments too.
    if (around.contains(u'{') || around.contains(u'}')) {
        const QString text = document()->toPlainText();
        const auto partner = partnerIn(text, position);
        if (partner.first >= 0) {
            // A partner was found, so there is a token here and its positions are valid.
            const Token own = tokenAt(text, position);
            for (const auto &range : {QPair<int, int>(own.start, own.end), partner}) {
                QTextEdit::ExtraSelection mark;
                mark.format.setBackground(QColor(0xc8, 0xf0, 0xc8));
                mark.cursor = QTextCursor(document());
                mark.cursor.setPosition(range.first);
                mark.cursor.setPosition(range.second, QTextCursor::KeepAnchor);
                marks.append(mark);
            }
        }
    }
    setExtraSelections(marks);
    // The number of the cursor's line has its own colour, so the numbers are redrawn after a move.
    m_lineNumbers->update();
}

void SourceEditor::goToLine(int line)
{
    const int number = std::clamp(line, 1, std::max(1, blockCount()));
    QTextCursor cursor(document()->findBlockByNumber(number - 1));
    setTextCursor(cursor);
    centerCursor();
    setFocus();
}

void SourceEditor::askForLine()
{
    bool ok = false;
    const int line = QInputDialog::getInt(this, Texts::GoToLineTitle, Texts::GoToLinePrompt(blockCount()),
                                          textCursor().blockNumber() + 1, 1, std::max(1, blockCount()), 1, &ok);
    if (ok)
        goToLine(line);
}
