#include "ui/icons.h"

QList<QIcon> TreeIcons()
{
    // The order is the icon index: outopen 0, outclos 1, acrobat 2, aufgabe 3, loesung 4.
    static const char *const names[] = {"outopen", "outclos", "acrobat", "aufgabe", "loesung"};
    QList<QIcon> icons;
    for (const char *name : names)
        icons.append(QIcon(QStringLiteral(":/icons/%1.png").arg(QLatin1String(name))));
    return icons;
}

QIcon ApplicationIcon()
{
    QIcon icon(QStringLiteral(":/icons/acrobat.png"));
    icon.addFile(QStringLiteral(":/icons/acrobat-32.png"));
    icon.addFile(QStringLiteral(":/icons/acrobat-64.png"));
    return icon;
}

QIcon SearchIcon()
{
    return QIcon(QStringLiteral(":/icons/search.png"));
}
