#include "ui/icons.h"

#include <QPainter>
#include <QPixmap>

// The resources live in a static library: register them before the first use.
static void initResources()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(resources);
        return true;
    }();
    Q_UNUSED(done);
}

QList<QIcon> TreeIcons()
{
    // The order is the icon index: outopen 0, outclos 1, acrobat 2, aufgabe 3, loesung 4.
    static const char *const names[] = {"outopen", "outclos", "acrobat", "aufgabe", "loesung"};
    initResources();
    QList<QIcon> icons;
    for (const char *name : names)
        icons.append(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name))));
    return icons;
}

QIcon ApplicationIcon()
{
    initResources();
    QIcon icon(QStringLiteral(":/icons/acrobat.png"));
    icon.addFile(QStringLiteral(":/icons/acrobat-32.png"));
    icon.addFile(QStringLiteral(":/icons/acrobat-64.png"));
    return icon;
}

QIcon SearchIcon()
{
    initResources();
    return QIcon(QStringLiteral(":/icons/search.png"));
}

QIcon LinkTaskIcon()
{
    const QPixmap task = TreeIcons().at(IconTask).pixmap(14, 14);
    QPixmap marked(task.size());
    marked.fill(Qt::transparent);
    QPainter p(&marked);
    p.drawPixmap(0, 0, task);
    // A white box with a bent arrow, as desktops mark a shortcut.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.fillRect(QRect(0, 7, 7, 7), Qt::white);
    p.setPen(QColor(0, 0, 160));
    p.drawRect(QRect(0, 7, 6, 6));
    p.drawLine(2, 11, 4, 9);
    p.drawLine(3, 9, 4, 9);
    p.drawLine(4, 9, 4, 10);
    p.end();
    return QIcon(marked);
}
