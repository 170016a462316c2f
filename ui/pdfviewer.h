#pragma once

#include <QWidget>

class QLabel;
class QPdfDocument;
class QPdfView;
class QStackedLayout;

// The document view: shows the PDF at a path, whole document scrollable, fit to width.
// A file that does not exist or cannot be read shows a short note instead.
class PdfViewer : public QWidget
{
    Q_OBJECT
public:
    explicit PdfViewer(QWidget *parent = nullptr);

    void showFile(const QString &path);
    QString currentFile() const { return m_path; }
    int pageCount() const;

private:
    void replaceView(QPdfDocument *document);
    void showNote(const QString &text);

    QString m_path;
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QLabel *m_note;
    QStackedLayout *m_stack;
};
