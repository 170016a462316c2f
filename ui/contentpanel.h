#pragma once

#include <QWidget>

#include <optional>

class CollectionSession;
class Dialogs;
class DocumentView;
class QStackedWidget;
class SourcePane;
class TreeNode;
struct SelectionState;
class WindowCommands;

// The right side of the main window: the tool row, the busy line while a task's PDFs
// are made, and the content area with the source pane or the document view in front.
class ContentPanel : public QWidget
{
    Q_OBJECT
public:
    ContentPanel(CollectionSession &session, WindowCommands &commands, Dialogs &dialogs, QWidget *parent);

    SourcePane *sourcePane() const { return m_sourcePane; }
    DocumentView *documentView() const { return m_documentView; }
    QWidget *toolRow() const { return m_toolRow; }
    // The program that opens a PDF outside, and the source pane's "extern".
    void setDesktopOpener(const QString &program);

    void showEditor();
    void showDocument(const QString &pdf);
    void showHelp();
    // The editor in front at a line, from 1, with start..start+length of it selected.
    void showSourceLine(int line, int start = 0, int length = 0);
    // What a selection shows: the source loaded into the editor, the task's PDF or the
    // editor in front. Nothing (and nothing changed) when the source cannot be read.
    std::optional<SelectionState> showSelection(TreeNode *node, bool noTeX);
    // Ctrl+F: finds in what is in front.
    void find();
    // Ctrl+F within part finds here too.
    void findFrom(QWidget *part);

private:
    void openPdfOutside(const QString &path);

    Dialogs &m_dialogs;
    SourcePane *m_sourcePane = nullptr;
    DocumentView *m_documentView = nullptr;
    QWidget *m_toolRow = nullptr;
    QWidget *m_rebuildProgress = nullptr; // under the tool row while F9 runs
    QStackedWidget *m_contentArea = nullptr;
    QString m_desktopOpener = QStringLiteral("xdg-open");
};
