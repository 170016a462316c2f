#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

class CollectionTree;
class TreeNode;

// On which produced worksheets each task was used, read from the "Aufgaben.lst" files
// of the root's worksheet folders. Tasks that moved or vanished since are left out.
class WorksheetUsage
{
public:
    struct Use {
        QString title;
        QDateTime made;
    };

    // Reads every list below rootDir's worksheet directory; a missing directory or a
    // broken list gives no uses, never an error.
    void load(const QString &rootDir);
    void clear() { m_uses.clear(); }

    // Newest first. relPath: platform delimiter, no trailing one.
    QList<Use> uses(const QString &relPath) const;
    // "Verwendet in: Übungsblatt 3 (15.12.2026), …"; empty for an unused task.
    QString text(const QString &relPath) const;
    // The same for a tree node (a link answers for its target); empty for non-tasks.
    QString text(const CollectionTree &tree, const TreeNode *node) const;

private:
    QHash<QString, QList<Use>> m_uses;
};
