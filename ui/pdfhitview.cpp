/*
 * Draws search hits on top of the pages that QPdfView renders. Sizes build on each other: pageSize
 * gives a page's pixels for the current zoom mode, pageGeometry stacks those into a position
 * relative to the viewport, and onViewport maps a hit's points into that page. paintEvent uses the
 * result for shading and setCurrentHit uses the page position for scrolling. An index passed to
 * setCurrentHit refers to the list last given to setHits, so the hits have to be set first.
 */
#include "ui/pdfhitview.h"

#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPdfDocument>
#include <QScreen>
#include <QScrollBar>

PdfHitView::PdfHitView(QWidget *parent)
    : QPdfView(parent)
{
}

void PdfHitView::setHits(const QList<QPdfLink> &hits)
{
    m_hits = hits;
    // The old index pointed into the replaced list, so no hit is current until setCurrentHit is
    // called again.
    m_current = -1;
    viewport()->update();
}

void PdfHitView::setCurrentHit(int index)
{
    m_current = index >= 0 && index < m_hits.size() ? index : -1;
    if (m_current >= 0) {
        const QPdfLink &hit = m_hits.at(m_current);
        const QRectF first = hit.rectangles().isEmpty() ? QRectF() : hit.rectangles().first();
        const QRect page = pageGeometry(hit.page());
        if (!page.isEmpty()) {
            const qreal scale = page.width() / document()->pagePointSize(hit.page()).width();
            QScrollBar *down = verticalScrollBar();
            // page.top() is already relative to the viewport, so adding the bar's value turns it
            // back into a document position. With the bar at 500, a page top of -200, a hit 300
            // pixels down the page and a viewport 600 high, the new value is 500 - 200 + 300 - 300
            // = 300.
            down->setValue(down->value() + page.top() + int(first.center().y() * scale) - viewport()->height() / 2);
            const int x = page.left() + int(first.center().x() * scale);
            if (x < 0 || x > viewport()->width())
                horizontalScrollBar()->setValue(horizontalScrollBar()->value() + x - viewport()->width() / 2);
        }
    }
    viewport()->update();
}

QSize PdfHitView::pageSize(int page) const
{
    // As the view sizes its pages: points at the screen's resolution, then the zoom.
    const qreal resolution = QGuiApplication::primaryScreen()->logicalDotsPerInch() / 72.0;
    const QMargins margins = documentMargins();
    const QSizeF points = document()->pagePointSize(page);
    switch (zoomMode()) {
    case ZoomMode::Custom:
        return QSizeF(points * resolution * zoomFactor()).toSize();
    case ZoomMode::FitToWidth: {
        const QSize size = QSizeF(points * resolution).toSize();
        const qreal factor = qreal(viewport()->width() - margins.left() - margins.right()) / qreal(size.width());
        return size * factor;
    }
    case ZoomMode::FitInView: {
        const QSize room = viewport()->size() + QSize(-margins.left() - margins.right(), -pageSpacing());
        return QSizeF(points * resolution).toSize().scaled(room, Qt::KeepAspectRatio);
    }
    }
    return {};
}

QRect PdfHitView::pageGeometry(int page) const
{
    QPdfDocument *doc = document();
    if (!doc || doc->status() != QPdfDocument::Status::Ready || page < 0 || page >= doc->pageCount()
        || pageMode() != PageMode::MultiPage)
        return {};
    const QMargins margins = documentMargins();
    int width = 0;
    int y = margins.top();
    QSize size;
    // All pages are visited, even those after the wanted one, because the widest page sets the
    // column width that centres the others.
    for (int p = 0; p < doc->pageCount(); ++p) {
        const QSize s = pageSize(p);
        width = std::max(width, s.width());
        if (p < page)
            y += s.height() + pageSpacing();
        else if (p == page)
            size = s;
    }
    width += margins.left() + margins.right();
    // A page 793 pixels wide in a viewport of 1000 starts at (1000 - 793) / 2 = 103.
    const int x = (std::max(width, viewport()->width()) - size.width()) / 2;
    return QRect(QPoint(x - horizontalScrollBar()->value(), y - verticalScrollBar()->value()), size);
}

QRect PdfHitView::onViewport(int page, const QRectF &points) const
{
    const QRect geometry = pageGeometry(page);
    if (geometry.isEmpty())
        return {};
    const qreal scale = geometry.width() / document()->pagePointSize(page).width();
    return QRectF(geometry.topLeft() + points.topLeft() * scale, points.size() * scale).toAlignedRect();
}

void PdfHitView::paintEvent(QPaintEvent *event)
{
    QPdfView::paintEvent(event);
    if (m_hits.isEmpty())
        return;
    QPainter painter(viewport());
    const QColor shade = palette().color(QPalette::Highlight);
    QColor fill = shade;
    fill.setAlpha(90);
    for (int i = 0; i < m_hits.size(); ++i) {
        const QPdfLink &hit = m_hits.at(i);
        for (const QRectF &r : hit.rectangles()) {
            const QRect place = onViewport(hit.page(), r);
            // An empty rectangle, as for a page without geometry, intersects nothing and is
            // skipped here too.
            if (!place.intersects(event->rect()))
                continue;
            painter.fillRect(place, fill);
            if (i == m_current) {
                painter.setPen(QPen(shade, 2));
                painter.drawRect(place.adjusted(-1, -1, 1, 1));
            }
        }
    }
}
