#pragma once

#include "collection/collectiontree.h"
#include "collection/treenode.h"
#include "testtools.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QStringList>

// Helpers for tests that compare trees and the files behind them.

// The first node with this label in the walk, or nullptr.
inline TreeNode *NodeByLabel(const CollectionTree &tree, const QString &label)
{
    TreeNode *found = nullptr;
    tree.forEach([&](TreeNode *n) {
        if (!found && n->label == label)
            found = n;
    });
    return found;
}

// Every node as "level label path [link dir]", for comparing a tree with a fresh load.
inline QStringList DumpTree(const CollectionTree &tree)
{
    QStringList out;
    tree.forEach([&](TreeNode *n) {
        out.append(QString(n->level(), u' ') + n->label + u' ' + n->path().mid(tree.rootDir().size()) + u' '
                   + tree.linkDirName(n));
    });
    return out;
}

// Every entry below dir with its content ("<dir>" for a folder, "-> target" for a link,
// never followed), hidden files too.
inline QMap<QString, QByteArray> SnapshotOf(const QString &dir)
{
    QMap<QString, QByteArray> entries;
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        const QByteArray content = info.isSymLink() ? "-> " + info.symLinkTarget().toUtf8()
            : info.isDir()                          ? QByteArray("<dir>")
                                                    : readAll(path);
        entries.insert(path.mid(dir.size()), content);
    }
    return entries;
}
