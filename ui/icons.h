#pragma once

#include <QIcon>
#include <QList>

// The tree's five pictures in icon-index order, from the program's resources.
QList<QIcon> TreeIcons();
QIcon ApplicationIcon();
QIcon SearchIcon();
