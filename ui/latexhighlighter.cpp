/*
 * Colours LaTeX line by line with one scanner, scanLine(), which takes the state a line starts in
 * and returns the one it ends in, so math can run over several lines. highlightBlock() feeds it
 * from Qt's own highlighting, colourLines() writes a run of lines straight into their layouts, and
 * endState() keeps only the resulting state. The block's userState links them: a line can be
 * coloured correctly only when the line before has its state.
 */
#include "ui/latexhighlighter.h"

#include <QTextDocument>
#include <QTextLayout>

namespace {

bool isCommandLetter(QChar c)
{
    // "@" counts as a letter, as in package code, so "\foo@bar" is one command.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'@';
}

// Indexes the formats arrays in highlightBlock() and colourLines(); all three must keep the same
// order.
enum Kind { Command, Comment, Math, Environment, Brace };

// One line: paint(start, count, kind) for each coloured stretch; the state the line
// ends in. One pass, no regular expressions: a long source must go in fast.
template <typename Paint>
int scanLine(const QString &text, int state, Paint paint)
{
    using State = LatexHighlighter::State;
    constexpr int Text = State::Text, InlineMath = State::InlineMath, DisplayMath = State::DisplayMath,
                  BracketMath = State::BracketMath;

    // Start of the open math stretch, or -1 in text. A line that begins inside math is math from
    // its first character.
    qsizetype mathStart = state == Text ? -1 : 0;
    const qsizetype length = text.size();
    const auto endMath = [&](qsizetype end) {
        paint(int(mathStart), int(end - mathStart), Math);
        state = Text;
        mathStart = -1;
    };

    qsizetype i = 0;
    while (i < length) {
        const QChar c = text.at(i);
        // Only an unescaped "%" gets here, as "\%" is consumed below. From text, "$a % b" paints
        // math over 0 to 2 and a comment over 3 to 5, and the line ends in InlineMath.
        if (c == u'%') {
            if (state != Text)
                paint(int(mathStart), int(i - mathStart), Math);
            paint(int(i), int(length - i), Comment);
            // Math goes on in the next line; the comment does not belong to it.
            return state;
        }
        if (c == u'\\') {
            qsizetype end = i + 1;
            if (end < length && isCommandLetter(text.at(end))) {
                while (end < length && isCommandLetter(text.at(end)))
                    ++end;
            } else {
                // A command of one other character: "\$" is passed over whole, so its "$" opens no
                // math. The minimum covers a backslash at the end of the line.
                end = std::min(i + 2, length);
            }
            const QStringView name = QStringView(text).mid(i, end - i);
            if (state == Text && name == u"\\[") {
                state = BracketMath;
                mathStart = i;
            } else if (state == BracketMath && name == u"\\]") {
                endMath(end);
            } else if (state == Text && (name == u"\\begin" || name == u"\\end") && end < length
                       && text.at(end) == u'{') {
                // "\begin{align}" is painted as one stretch of 13 characters; without a closing
                // brace the stretch runs to the end of the line.
                const qsizetype close = text.indexOf(u'}', end);
                const qsizetype stop = close < 0 ? length : close + 1;
                paint(int(i), int(stop - i), Environment);
                i = stop;
                continue;
            } else if (state == Text) {
                // Inside math a command gets no colour of its own, since the math stretch will
                // cover it.
                paint(int(i), int(end - i), Command);
            }
            i = end;
            continue;
        }
        if (c == u'$') {
            const bool twice = i + 1 < length && text.at(i + 1) == u'$';
            qsizetype step = 1;
            if (state == Text) {
                state = twice ? DisplayMath : InlineMath;
                mathStart = i;
                step = twice ? 2 : 1;
            } else if (state == InlineMath) {
                endMath(i + 1); // "$a$$b$": the second "$" opens anew
            } else if (state == DisplayMath && twice) {
                // Only "$$" closes display math; a single "$" there is stepped over.
                endMath(i + 2);
                step = 2;
            }
            i += step;
            continue;
        }
        if (state == Text && (c == u'{' || c == u'}'))
            paint(int(i), 1, Brace);
        ++i;
    }
    // Math still open is painted up to the line's end, and the returned state lets the next line
    // go on with it.
    if (state != Text)
        paint(int(mathStart), int(length - mathStart), Math);
    return state;
}

} // namespace

LatexHighlighter::LatexHighlighter(QTextDocument *document)
    : QSyntaxHighlighter(document)
{
    m_command.setForeground(QColor(0x00, 0x33, 0x99));
    m_comment.setForeground(QColor(0x70, 0x70, 0x70));
    m_comment.setFontItalic(true);
    m_math.setForeground(QColor(0x00, 0x70, 0x20));
    m_environment.setForeground(QColor(0x80, 0x00, 0x80));
    m_environment.setFontWeight(QFont::Bold);
    m_brace.setForeground(QColor(0xa0, 0x30, 0x00));
}

void LatexHighlighter::highlightBlock(const QString &text)
{
    const QTextCharFormat *formats[] = {&m_command, &m_comment, &m_math, &m_environment, &m_brace};
    // Qt gives -1 for the first block and for a block without a state; both start as text.
    const int state = previousBlockState() < 0 ? Text : previousBlockState();
    // When the stored state changes, Qt highlights the next block too, so a newly typed "$$"
    // recolours the lines after it.
    setCurrentBlockState(scanLine(text, state, [this, &formats](int start, int count, Kind kind) {
        setFormat(start, count, *formats[kind]);
    }));
}

QTextBlock LatexHighlighter::colourLines(QTextBlock block, int count)
{
    if (!block.isValid() || count <= 0)
        return block;
    const QTextCharFormat *formats[] = {&m_command, &m_comment, &m_math, &m_environment, &m_brace};
    const int from = block.position();
    int end = from;
    int state = block.previous().isValid() ? std::max(block.previous().userState(), int(Text)) : int(Text);
    QList<QTextLayout::FormatRange> ranges;
    for (int n = 0; block.isValid() && n < count; ++n, block = block.next()) {
        ranges.clear();
        // An empty line inside math reports a stretch of length 0, which is left out.
        state = scanLine(block.text(), state, [&ranges, &formats](int start, int length, Kind kind) {
            if (length > 0)
                ranges.append({start, length, *formats[kind]});
        });
        block.setUserState(state);
        block.layout()->setFormats(ranges);
        // A block's length includes its separator, so end lies at the start of the next block.
        end = block.position() + block.length();
    }
    document()->markContentsDirty(from, end - from);
    return block;
}

int LatexHighlighter::endState(const QString &text, int startState)
{
    return scanLine(text, startState, [](int, int, Kind) {});
}
