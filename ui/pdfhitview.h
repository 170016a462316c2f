#pragma once

#include <QList>
#include <QPdfLink>
#include <QPdfView>

// A PDF view that marks the places a search found: every hit shaded, the current one
// framed and scrolled into sight. The view gives no page geometry of its own, so the
// pages are placed here as it places them (one column, its margins and spacing).
class PdfHitView : public QPdfView
{
    Q_OBJECT
public:
    explicit PdfHitView(QWidget *parent = nullptr);

    // Places as the search model gives them: a page and rectangles in points on it.
    void setHits(const QList<QPdfLink> &hits);
    const QList<QPdfLink> &hits() const { return m_hits; }
    // -1: none framed. Another hit is scrolled into the middle of the view.
    void setCurrentHit(int index);
    int currentHit() const { return m_current; }
    // Where a page lies in the scrolled document, in pixels; empty for no such page.
    QRect pageGeometry(int page) const;
    // A rectangle of a page, in points, in the viewport's coordinates.
    QRect onViewport(int page, const QRectF &points) const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QSize pageSize(int page) const;

    QList<QPdfLink> m_hits;
    int m_current = -1;
};
