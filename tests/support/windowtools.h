#pragma once

#include "collection/treenode.h"
#include "ui/mainwindow.h"

// Helpers of the tests that drive the main window.

// The node whose path is the collection root plus rel; nullptr when there is none.
inline TreeNode *nodeAt(MainWindow &form, const QString &rel)
{
    TreeNode *found = nullptr;
    const QString path = form.values().RootDir + rel;
    form.tree().forEach([&](TreeNode *n) {
        if (!found && n->path() == path)
            found = n;
    });
    return found;
}
