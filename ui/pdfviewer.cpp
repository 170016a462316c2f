#include "ui/pdfviewer.h"

#include "util/texts.h"

#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QStackedLayout>

PdfViewer::PdfViewer(QWidget *parent)
    : QWidget(parent)
    , m_note(new QLabel(this))
    , m_stack(new QStackedLayout(this))
{
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_note);
    setAccessibleName(QStringLiteral("documentView"));
}

void PdfViewer::replaceView(QPdfDocument *document)
{
    // A fresh view per document: the view renders pages in the background, and a page
    // of the previous document finishing late would otherwise be shown for the new one
    // (seen when the help page is replaced by a task's new PDF right after a rebuild).
    if (m_view) {
        m_stack->removeWidget(m_view);
        m_view->deleteLater();
        m_view = nullptr;
    }
    if (m_document) {
        m_document->deleteLater();
        m_document = nullptr;
    }
    if (!document)
        return;
    m_document = document;
    m_view = new QPdfView(this);
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // A scroll bar that appears while the first page renders changes the width, and the
    // view then drops that page; keep the bar there from the start.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
}

void PdfViewer::showNote(const QString &text)
{
    replaceView(nullptr);
    m_note->setText(text);
    m_stack->setCurrentWidget(m_note);
}

void PdfViewer::showFile(const QString &path)
{
    m_path = path;
    if (!QFileInfo(path).isFile()) {
        showNote(Texts::PdfMissing(path));
        return;
    }
    auto *document = new QPdfDocument(this);
    if (document->load(path) != QPdfDocument::Error::None) {
        delete document;
        showNote(Texts::PdfUnreadable(path));
        return;
    }
    replaceView(document);
}

int PdfViewer::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}
