#pragma once

#include <QKeySequence>
#include <QObject>

#include <functional>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The main window's menu bar: "Datei", "Sammlung" and "Ansicht". An entry is one call
// of add(); follow() keeps it enabled exactly while a tool-row button is.
class MainMenu : public QObject
{
    Q_OBJECT
public:
    explicit MainMenu(QWidget *window);

    QMenuBar *bar() const { return m_bar; }
    QMenu *fileMenu() const { return m_file; }
    QMenu *collectionMenu() const { return m_collection; }
    QMenu *viewMenu() const { return m_view; }

    // Adds an entry that runs job; name is its object name.
    QAction *add(QMenu *menu, const QString &text, const char *name, std::function<void()> job,
                 const QKeySequence &shortcut = {});
    // The entry is enabled while button is (and extra, when given, says yes).
    void follow(QAction *entry, QWidget *button, std::function<bool()> extra = {});
    // Brings every following entry up to date (after a caption or selection changed).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct Follower {
        QAction *entry;
        QWidget *button;
        std::function<bool()> extra;
    };
    void update(const Follower &f) const;

    QMenuBar *m_bar;
    QMenu *m_file;
    QMenu *m_collection;
    QMenu *m_view;
    QList<Follower> m_followers;
};
