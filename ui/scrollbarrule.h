#pragma once

class QPlainTextEdit;

// The editor gets a vertical scroll bar only when its lines do not fit.
bool NeedsVerticalScrollBar(int lineCount, int lineHeight, int editorHeight);

// Lines as the editor shows them: a wrapped line counts once per screen line, an
// empty last line not at all.
int ShownLineCount(const QPlainTextEdit &editor);
