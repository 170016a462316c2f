/*
 * Breaks the items into rows by their size hints and stacks the rows downwards, with one walk,
 * arrange(), for both measuring and placing. heightForWidth() runs it without moving anything and
 * setGeometry() runs it to move the items, so the promised height matches the rows that appear.
 * Items that report isEmpty(), such as those of hidden widgets, take no room in either. The layout
 * owns its items and deletes them when it goes.
 */
#include "ui/flowlayout.h"

#include <QStyle>
#include <QWidget>

FlowLayout::FlowLayout(QWidget *parent, int spacing)
    : QLayout(parent)
    , m_spacing(spacing)
{
}

FlowLayout::~FlowLayout()
{
    // takeAt() returns null once the list is empty, which ends the loop.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem *item)
{
    m_items.append(item);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem *FlowLayout::itemAt(int index) const
{
    return m_items.value(index);
}

QLayoutItem *FlowLayout::takeAt(int index)
{
    // QList::takeAt() needs a valid index, while callers of a layout probe until they get null.
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    // As narrow as the widest item: everything else wraps.
    QSize size;
    for (const QLayoutItem *item : m_items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One row.
    int width = 0;
    int height = 0;
    for (const QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        width += (width > 0 ? gap() : 0) + item->sizeHint().width();
        height = qMax(height, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(width + m.left() + m.right(), height + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::gap() const
{
    if (m_spacing >= 0)
        return m_spacing;
    // A negative m_spacing leaves the gap to the parent's style, or to 6 pixels without a parent.
    const QWidget *parent = parentWidget();
    return parent ? parent->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, parent) : 6;
}

int FlowLayout::arrange(const QRect &rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    // A style may answer -1 for the spacing; clamped, it cannot make items overlap.
    const int spacing = qMax(0, gap());
    // Rows first, so each item can sit on its row's bottom line.
    QList<QList<QLayoutItem *>> rows(1);
    int x = 0;
    for (QLayoutItem *item : m_items) {
        if (item->isEmpty())
            continue;
        const int w = item->sizeHint().width();
        // With width 100 and spacing 6, items of 40 and 50 reach 96 and share a row; a further 30
        // would reach 132 and wraps. An item wider than the area still goes on an empty row,
        // because x is 0 there.
        if (x > 0 && x + spacing + w > area.width()) {
            rows.append(QList<QLayoutItem *>());
            x = 0;
        }
        x += (x > 0 ? spacing : 0) + w;
        rows.last().append(item);
    }
    const QMargins m = contentsMargins();
    if (rows.constFirst().isEmpty())
        return m.top() + m.bottom();
    int y = area.y();
    for (const QList<QLayoutItem *> &row : std::as_const(rows)) {
        int height = 0;
        for (const QLayoutItem *item : row)
            height = qMax(height, item->sizeHint().height());
        int left = area.x();
        for (QLayoutItem *item : row) {
            const QSize hint = item->sizeHint();
            // Bottom alignment: in a row 30 high, an item 20 high starts 10 lower.
            if (apply)
                item->setGeometry(QRect(QPoint(left, y + height - hint.height()), hint));
            left += hint.width() + spacing;
        }
        y += height + spacing;
    }
    // The last row added a spacing with nothing below it. Rows of 20 and 30 with spacing 6 give 62
    // - 6 = 56, plus the margins.
    return y - spacing - area.y() + m.top() + m.bottom();
}
