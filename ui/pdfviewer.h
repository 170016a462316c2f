#pragma once

#include <QPdfView>
#include <QWidget>

class FindBar;
class PdfHitView;
class QLabel;
class QPdfDocument;
class QPdfSearchModel;
class QSpinBox;
class QStackedLayout;
class QToolButton;

// The document view: shows the PDF at a path, whole document scrollable, at first
// fitted to the width. A row above it zooms (also Ctrl+wheel, Ctrl++ and Ctrl+-),
// fits the width or the whole page, moves between pages, prints and hands the file
// to the desktop's PDF viewer. Ctrl+F finds text in the document (F3 / Enter: the
// next place, Shift+F3 the one before, Esc closes). A file that does not exist or
// cannot be read shows a short note instead.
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
    // The next (backward: previous) place of text in the document, going round the
    // end; the first search starts on the page shown. Tells "3 von 12" or "Keine
    // Treffer" beside the field; false when there is none.
    bool findText(const QString &text, bool backward = false);
    // The view of the document shown, or nullptr.
    PdfHitView *view() const { return m_view; }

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
    FindBar *findBar = nullptr;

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
    PdfHitView *m_view = nullptr;
    QPdfSearchModel *m_search = nullptr;
    QString m_searchedText; // what the hits in the view are of
    QLabel *m_note;
    QStackedLayout *m_stack;
    QPdfView::ZoomMode m_zoomMode = QPdfView::ZoomMode::FitToWidth;
    qreal m_zoomFactor = 1.0;
};
