#include "ui/latexhighlighter.h"

namespace {

bool isCommandLetter(QChar c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'@';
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
    int state = previousBlockState() < 0 ? Text : previousBlockState();
    qsizetype mathStart = state == Text ? -1 : 0;
    const qsizetype length = text.size();
    const auto endMath = [&](qsizetype end) {
        setFormat(int(mathStart), int(end - mathStart), m_math);
        state = Text;
        mathStart = -1;
    };

    qsizetype i = 0;
    while (i < length) {
        const QChar c = text.at(i);
        if (c == u'%') {
            if (state != Text)
                setFormat(int(mathStart), int(i - mathStart), m_math);
            setFormat(int(i), int(length - i), m_comment);
            // Math goes on in the next line; the comment does not belong to it.
            setCurrentBlockState(state);
            return;
        }
        if (c == u'\\') {
            qsizetype end = i + 1;
            if (end < length && isCommandLetter(text.at(end))) {
                while (end < length && isCommandLetter(text.at(end)))
                    ++end;
            } else {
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
                const qsizetype close = text.indexOf(u'}', end);
                const qsizetype stop = close < 0 ? length : close + 1;
                setFormat(int(i), int(stop - i), m_environment);
                i = stop;
                continue;
            } else if (state == Text) {
                setFormat(int(i), int(end - i), m_command);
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
                endMath(i + 2);
                step = 2;
            }
            i += step;
            continue;
        }
        if (state == Text && (c == u'{' || c == u'}'))
            setFormat(int(i), 1, m_brace);
        ++i;
    }
    if (state != Text)
        setFormat(int(mathStart), int(length - mathStart), m_math);
    setCurrentBlockState(state);
}
