#pragma once

#include "collection/collectiontree.h"
#include "collection/treenode.h"
#include "testtools.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QMap>
#include <QSet>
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

// The kind as a digit: 1 topic, 2 task or link task, 3 and 4 sources (Aufgabe, Loesung).
inline int KindDigit(const TreeNode *n)
{
    switch (n->kind()) {
    case NodeKind::Topic:
        return 1;
    case NodeKind::Task:
    case NodeKind::LinkTask:
        return 2;
    case NodeKind::Source:
        break;
    }
    return n->label.startsWith(u'A') ? 3 : 4;
}

// "label(kind)[children]" for a whole tree, in display order; "+" marks the open nodes.
inline QString TreeShape(const std::vector<std::unique_ptr<TreeNode>> &list, const QSet<const TreeNode *> &open = {})
{
    QStringList parts;
    for (const auto &n : list) {
        QString s = n->label + u'(' + QString::number(KindDigit(n.get())) + u')';
        if (open.contains(n.get()))
            s += u'+';
        if (n->hasChildren())
            s += u'[' + TreeShape(n->children(), open) + u']';
        parts.append(s);
    }
    return parts.join(u' ');
}
