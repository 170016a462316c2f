#pragma once

#include <QIcon>
#include <QList>

// The tree's five pictures in icon-index order, from the program's resources.
QList<QIcon> TreeIcons();
QIcon ApplicationIcon();
QIcon SearchIcon();
// The task picture with a small arrow in its lower left corner: a link task.
QIcon LinkTaskIcon();
