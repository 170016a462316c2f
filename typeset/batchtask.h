#pragma once

#include <QList>
#include <QString>

class CollectionTree;
class TreeNode;

// One task of a batch build: which of its two PDFs are to be made.
struct BatchTask {
    QString label;   // the task's label in the tree
    QString relPath; // its directory relative to the root, with trailing delimiter
    QString dir;     // its directory with trailing delimiter (a link's target)
    bool problem = true;
    bool solution = true;
};

// The tasks at and below start (nullptr: the whole tree), in tree order. A link task
// stands for its target, and a directory is listed once however many nodes show it.
// With onlyStale only the PDFs that PdfStaleness finds out of date are asked for, and
// tasks whose PDFs are all current are left out.
QList<BatchTask> CollectBatchTasks(const CollectionTree &tree, const TreeNode *start, bool onlyStale);
