#pragma once

#include <QString>

class QSplitter;
class QWidget;

// Remembers the main window's place, size and splitter per user, in an INI file of
// the user's configuration folder, and brings them back at the next start when the
// window fits on a screen there.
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

private:
    QString m_file;
};
