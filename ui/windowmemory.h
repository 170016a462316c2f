#pragma once

#include "ui/treepanel.h"

#include <QString>

class QSplitter;
class QWidget;

// Remembers the main window's place, size and splitter per user, in an INI file of
// the user's configuration folder, and brings them back at the next start when the
// window fits on a screen there; also the tree's open topics and selected node, by
// their paths below the collection root.
class WindowMemory
{
public:
    // file: empty remembers nothing.
    explicit WindowMemory(QString file) : m_file(std::move(file)) {}

    // The default file in the user's configuration folder.
    static QString userFile();

    // True when a remembered place was applied; the splitter is restored either way.
    bool restore(QWidget &window, QSplitter &splitter) const;
    void save(const QWidget &window, const QSplitter &splitter) const;

    // Paths outside root are left out.
    void saveTreeView(const QString &root, const TreePanel::ViewState &state) const;
    // What was kept for this root, with the root put back in front (scroll -1); empty for
    // another root.
    TreePanel::ViewState treeView(const QString &root) const;

private:
    QString m_file;
};
