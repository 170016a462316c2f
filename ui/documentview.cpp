/*
 * Wraps a PdfViewer in a column layout and forwards file requests to it, remembering the help
 * page's path.
 */
#include "ui/documentview.h"

#include "ui/pdfviewer.h"

#include <QVBoxLayout>

DocumentView::DocumentView(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("documentView"));
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_viewer = new PdfViewer(this);
    m_viewer->setObjectName(QStringLiteral("pdfViewer"));
    m_column->addWidget(m_viewer);
}

void DocumentView::showFile(const QString &path)
{
    m_viewer->showFile(path);
}

QString DocumentView::currentFile() const
{
    return m_viewer->currentFile();
}

int DocumentView::pageCount() const
{
    return m_viewer->pageCount();
}

void DocumentView::showHelp()
{
    // Uses the path last given to setHelpPage, which only stores it and does not refresh the
    // viewer.
    m_viewer->showFile(m_helpPage);
}
