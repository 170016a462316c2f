#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

class CollectionTree;
class TreeNode;

// The worksheet being put together: a title and tasks in the order they will be
// numbered. Tasks are kept by their directory relative to the root (a link task by
// its target's), so each appears at most once however it was reached.
class Worksheet
{
public:
    struct Entry {
        QString relPath; // "Topic/Sub/_003": platform delimiter, no trailing one
        QString label;   // first line of the task's description
    };

    // Where worksheets live: a dot directory, so the tree, the copier and the archive
    // leave it out.
    static const QString Dir;          // ".blatt"
    static const QString CurrentFile;  // the worksheet in progress, inside Dir
    static const QString DefaultTitle; // used for an empty title

    QString title;
    const QList<Entry> &entries() const { return m_entries; }
    int count() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    int indexOf(const QString &relPath) const;

    // Adds the task at the end. False when it is there already, when the directory
    // is no task of the collection below root, or when it lies outside root.
    bool add(const QString &rootDir, const QString &relPath);
    // The node's directory (a link's target); false for topics and sources.
    bool add(const CollectionTree &tree, const TreeNode *node);
    bool moveUp(int index);
    bool moveDown(int index);
    bool remove(int index);
    void clear();

    // The worksheet file of the root: UTF-8, the title on the first line, then one
    // task per line relative to the root in the links' form (backslashes). Tasks that
    // moved or vanished since are dropped without a word. No file: an empty worksheet.
    bool load(const QString &rootDir, QString *error = nullptr);
    // Creates Dir when needed.
    bool save(const QString &rootDir, QString *error = nullptr) const;
    // load and save on the file's bytes; tasks are still checked against rootDir.
    void loadBytes(const QString &rootDir, const QByteArray &bytes);
    QByteArray bytes() const;

    // The title as a folder name that passes IsPortableName (collection/entryrules.h):
    // forbidden characters become "_", leading dots and blanks and trailing dots and
    // blanks go, a device name gets a "_" in front, the length is bounded;
    // DefaultTitle when nothing is left.
    static QString SafeFolderName(const QString &title);

    // relPath cleaned into the stored form, or empty when it is absolute, climbs out
    // with "..", or is not a directory below root holding a description.
    static QString checkedTaskPath(const QString &rootDir, const QString &relPath);

private:
    QList<Entry> m_entries;
};
