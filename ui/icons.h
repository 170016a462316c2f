#pragma once

#include <QIcon>
#include <QList>

// Indexes of the tree's pictures, in the order of TreeIcons().
enum TreeIcon : int {
    IconTopicOpen = 0,   // "outopen"
    IconTopicClosed = 1, // "outclos"
    IconTask = 2,        // "acrobat": tasks and every link
    IconProblem = 3,     // "aufgabe": source whose label begins with "A"
    IconSolution = 4,    // "loesung": any other source
};

// The tree's five pictures in icon-index order, from the program's resources.
QList<QIcon> TreeIcons();
QIcon ApplicationIcon();
QIcon SearchIcon();
// The task picture with a small arrow in its lower left corner: a link task.
QIcon LinkTaskIcon();
