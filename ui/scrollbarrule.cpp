/*
 * Counts the screen lines of a plain text editor and tells whether a number of lines exceeds the
 * editor's height.
 */
#include "ui/scrollbarrule.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

bool NeedsVerticalScrollBar(int lineCount, int lineHeight, int editorHeight)
{
    // Multiplied in 64 bits so that a large count cannot overflow. An exact fit, 20 lines of 15 in
    // 300, needs no bar.
    return qint64(lineCount) * lineHeight > editorHeight;
}

int ShownLineCount(const QPlainTextEdit &editor)
{
    const QTextDocument *doc = editor.document();
    const auto *layout = qobject_cast<QPlainTextDocumentLayout *>(doc->documentLayout());
    int lines = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        // length() includes the block's separator, so an empty block has 1.
        if (!block.next().isValid() && block.length() <= 1)
            break; // empty last line
        // The editor lays blocks out lazily; force it so the wrapping is known.
        if (layout)
            layout->ensureBlockLayout(block);
        const int shown = block.layout() ? block.layout()->lineCount() : 0;
        lines += qMax(1, shown);
    }
    return lines;
}
