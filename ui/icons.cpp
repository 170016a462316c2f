#include "ui/icons.h"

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
