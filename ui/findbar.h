#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The find and replace bar under the source editor. Searching wraps around the end
// of the text; replacing all is one step to undo. Without an editor it is the find row
// of a document that searches itself (a PDF): no replacing, no case to match.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(QPlainTextEdit *editor, QWidget *parent = nullptr);
    // Finds the next (backward: previous) place of text and tells it in statusLabel;
    // false when there is none.
    using Search = std::function<bool(const QString &text, bool backward)>;
    FindBar(Search search, QWidget *focusBack, QWidget *parent = nullptr);
    // Takes the focus when the bar closes (a document's view, which changes with it).
    void setFocusBack(QWidget *widget) { m_focusBack = widget; }

    // Ctrl+F: the find row, with the editor's selection as the text to find.
    void showFind();
    // Ctrl+H: the find and the replace row.
    void showReplace();
    // F3 / Shift+F3: the next / previous place; false when there is none.
    bool findNext();
    bool findPrevious();
    // Replaces the found place under the cursor and finds the next one.
    void replaceOne();
    // Replaces every place; the number replaced.
    int replaceAll();
    // Esc: the bar goes, the editor (or the document) takes the focus again.
    void closeBar();

    QLineEdit *findEdit = nullptr;
    QLineEdit *replaceEdit = nullptr;
    QCheckBox *matchCaseBox = nullptr;
    QLabel *statusLabel = nullptr;

private:
    bool find(bool backward);
    bool selectionIsMatch() const;

    QPlainTextEdit *m_editor = nullptr;
    Search m_search;
    QWidget *m_focusBack = nullptr; // takes the focus when the bar goes
    QWidget *m_replaceRow = nullptr;
};
