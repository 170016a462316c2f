#pragma once

#include <QPlainTextEdit>

class LatexHighlighter;
class QTimer;

// The editor of a task's LaTeX source: the system's fixed-width font, line numbers in
// a margin, the current line marked, LaTeX colours, and the partner of the brace or
// \begin/\end at the cursor marked too.
class SourceEditor : public QPlainTextEdit
{
    Q_OBJECT
public:
    explicit SourceEditor(QWidget *parent = nullptr);

    // Replaces the text as setPlainText does; a long one shows at once with the lines
    // on screen coloured, the rest is coloured in steps while the window stays free.
    void setSourceText(const QString &text);
    // Whether every line has its colours (the steps are done).
    bool fullyHighlighted() const { return m_nextToColour < 0; }

    // Puts the cursor at the start of a line (1-based, clamped) and shows it.
    void goToLine(int line);
    // Asks for a line and goes there (Ctrl+G).
    void askForLine();
    // Colours on or off; off is the plain editor.
    void setHighlighting(bool on);
    bool highlighting() const { return m_highlighter != nullptr; }

    // The positions (in the document) of the partner of the brace or \begin/\end
    // around position, as [start, end) of the partner's token; -1, -1 when there is none.
    QPair<int, int> partnerOf(int position) const;

    int lineNumberAreaWidth() const { return lineNumberAreaWidth(blockCount()); }

protected:
    void resizeEvent(QResizeEvent *event) override;
    // A read-only editor looks it: the page takes the window's colour.
    void changeEvent(QEvent *event) override;

private:
    class LineNumberArea;
    friend class LineNumberArea;

    int lineNumberAreaWidth(int lines) const;
    static QPair<int, int> partnerIn(const QString &text, int position);
    void paintLineNumbers(QPaintEvent *event);
    void updateLineNumberAreaWidth();
    void updateLineNumberArea(const QRect &rect, int dy);
    void markCursorLine();
    void colourVisibleLines();
    void colourNextLines();

    LineNumberArea *m_lineNumbers;
    LatexHighlighter *m_highlighter = nullptr;
    QTimer *m_colourSteps = nullptr;
    int m_nextToColour = -1; // the first line the steps have not coloured; -1: none left
};
