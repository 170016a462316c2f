#pragma once

#include <QWidget>

class PdfViewer;
class QVBoxLayout;

// The document side of the content area: a task's PDF, a worksheet or the help page.
// Tools for the document (zoom, print) go into its layout above or below the viewer.
class DocumentView : public QWidget
{
    Q_OBJECT
public:
    explicit DocumentView(QWidget *parent = nullptr);

    void showFile(const QString &path);
    QString currentFile() const;
    int pageCount() const;
    // The page shown when nothing is selected.
    void setHelpPage(const QString &path) { m_helpPage = path; }
    void showHelp();

    PdfViewer *viewer() const { return m_viewer; }
    QVBoxLayout *columnLayout() const { return m_column; }

private:
    PdfViewer *m_viewer = nullptr;
    QVBoxLayout *m_column = nullptr;
    QString m_helpPage;
};
