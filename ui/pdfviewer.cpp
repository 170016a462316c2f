#include "ui/pdfviewer.h"

#include <QFileInfo>
#include <QLabel>
#include <QPdfDocument>
#include <QPdfView>
#include <QStackedLayout>

PdfViewer::PdfViewer(QWidget *parent)
    : QWidget(parent)
    , m_document(new QPdfDocument(this))
    , m_view(new QPdfView(this))
    , m_note(new QLabel(this))
    , m_stack(new QStackedLayout(this))
{
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    // A scroll bar that comes and goes changes the width to fit while the first page
    // is being rendered; the view then drops that page and shows it blank until
    // something else repaints it.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_stack->addWidget(m_view);
    m_stack->addWidget(m_note);
    setAccessibleName(QStringLiteral("WebBrowser1"));
}

void PdfViewer::showFile(const QString &path)
{
    m_path = path;
    m_document->close();
    if (!QFileInfo(path).isFile()) {
        m_note->setText(QStringLiteral("Die Datei %1 ist nicht vorhanden.").arg(path));
        m_stack->setCurrentWidget(m_note);
        return;
    }
    if (m_document->load(path) != QPdfDocument::Error::None) {
        m_note->setText(QStringLiteral("Die Datei %1 kann nicht angezeigt werden.").arg(path));
        m_stack->setCurrentWidget(m_note);
        return;
    }
    m_stack->setCurrentWidget(m_view);
    m_view->update();
}

int PdfViewer::pageCount() const
{
    return m_document->pageCount();
}
