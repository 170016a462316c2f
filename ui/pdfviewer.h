#pragma once

#include <QPdfView>
#include <QWidget>

class QLabel;
class QPdfDocument;
class QSpinBox;
class QStackedLayout;
class QToolButton;

// The document view: shows the PDF at a path, whole document scrollable, at first
// fitted to the width. A row above it zooms (also Ctrl+wheel, Ctrl++ and Ctrl+-),
// fits the width or the whole page, moves between pages, prints and hands the file
// to the desktop's PDF viewer. A file that does not exist or cannot be read shows a
// short note instead.
class PdfViewer : public QWidget
{
    Q_OBJECT
public:
    explicit PdfViewer(QWidget *parent = nullptr);

    void showFile(const QString &path);
    QString currentFile() const { return m_path; }
    int pageCount() const;

    // The zoom kept from one document to the next.
    QPdfView::ZoomMode zoomMode() const { return m_zoomMode; }
    qreal zoomFactor() const { return m_zoomFactor; }
    // Ctrl+0: the page at its own size.
    void actualSize();
    void zoomIn();
    void zoomOut();
    void fitWidth();
    void fitPage();
    // Page numbers from 0.
    int currentPage() const;
    void goToPage(int page);
    // The print dialog, then the pages as the printer's resolution asks.
    void print();

    QWidget *toolRow = nullptr;
    QToolButton *zoomInButton = nullptr;
    QToolButton *zoomOutButton = nullptr;
    QToolButton *fitWidthButton = nullptr;
    QToolButton *fitPageButton = nullptr;
    QToolButton *previousPageButton = nullptr;
    QToolButton *nextPageButton = nullptr;
    QSpinBox *pageBox = nullptr;
    QLabel *pageCountLabel = nullptr;
    QToolButton *printButton = nullptr;
    QToolButton *openExternallyButton = nullptr;

signals:
    // "Im PDF-Betrachter öffnen": the window hands the file to the desktop.
    void openExternallyRequested(const QString &path);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void replaceView(QPdfDocument *document);
    void showNote(const QString &text);
    void applyZoom();
    void setZoomFactor(qreal factor);
    void updatePageControls();

    QString m_path;
    QPdfDocument *m_document = nullptr;
    QPdfView *m_view = nullptr;
    QLabel *m_note;
    QStackedLayout *m_stack;
    QPdfView::ZoomMode m_zoomMode = QPdfView::ZoomMode::FitToWidth;
    qreal m_zoomFactor = 1.0;
};
