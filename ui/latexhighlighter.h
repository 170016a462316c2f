#pragma once

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextCharFormat>

// LaTeX colours for the source editor: commands, comments, math between $…$, $$…$$
// and \[…\], \begin{…}/\end{…} with the environment's name, and braces. One pass
// over each line without regular expressions: a long source must show as fast as
// plain text.
class LatexHighlighter : public QSyntaxHighlighter
{
    Q_OBJECT
public:
    explicit LatexHighlighter(QTextDocument *document);

    // What a line ends in; the next line starts there.
    enum State { Text = 0, InlineMath = 1, DisplayMath = 2, BracketMath = 3 };

    // The state a line ends in, from the state it starts in, without colouring it: a
    // long text goes in without colours, each line is given its state (userState) and
    // then any line can be coloured on its own, what is on screen first.
    static int endState(const QString &text, int startState);

    // Colours count lines from block on, each from the state the line before ends in,
    // in one change of the document: the lines' layouts are dropped and made again
    // when shown, instead of each line being laid out anew as it is coloured. The
    // block after the last one coloured.
    QTextBlock colourLines(QTextBlock block, int count);

protected:
    void highlightBlock(const QString &text) override;

private:
    // Colours when format is given; the state the line ends in.
    int scan(const QString &text, int state, bool colour);

    QTextCharFormat m_command;
    QTextCharFormat m_comment;
    QTextCharFormat m_math;
    QTextCharFormat m_environment;
    QTextCharFormat m_brace;
};
