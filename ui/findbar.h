#pragma once

#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The find and replace bar under the source editor. Searching wraps around the end
// of the text; replacing all is one step to undo.
class FindBar : public QWidget
{
    Q_OBJECT
public:
    explicit FindBar(QPlainTextEdit *editor, QWidget *parent = nullptr);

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
    // Esc: the bar goes, the editor takes the focus again.
    void closeBar();

    QLineEdit *findEdit = nullptr;
    QLineEdit *replaceEdit = nullptr;
    QCheckBox *matchCaseBox = nullptr;
    QLabel *statusLabel = nullptr;

private:
    bool find(bool backward);
    bool selectionIsMatch() const;

    QPlainTextEdit *m_editor;
    QWidget *m_replaceRow = nullptr;
};
