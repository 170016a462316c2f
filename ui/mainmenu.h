#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class CollectionJobs;
class MainWindow;
class QAction;
class QMenu;
class QMenuBar;
class QWidget;

// The main window's menu bar: "Datei", "Sammlung" and "Ansicht", every job of the
// window with its shortcut. The window's own commands are its shared actions
// (WindowCommands); another entry is one call of add(), another menu one call of
// addMenu(). follow() keeps an entry enabled exactly while a command or a button is.
class MainMenu : public QObject
{
    Q_OBJECT
public:
    explicit MainMenu(MainWindow &window);
    ~MainMenu() override;

    QMenuBar *bar() const { return m_bar; }
    QMenu *fileMenu() const { return m_file; }
    QMenu *collectionMenu() const { return m_collection; }
    QMenu *viewMenu() const { return m_view; }
    // A further menu before "Ansicht"; name is its object name.
    QMenu *addMenu(const QString &title, const char *name);
    // The whole-collection jobs, which the start switches run too.
    CollectionJobs &jobs() const { return *m_jobs; }

    // Adds an entry that runs job; name is its object name.
    QAction *add(QMenu *menu, const QString &text, const char *name, std::function<void()> job,
                 const QKeySequence &shortcut = {});
    // The entry is enabled while source (an action or a button) is, and extra, when
    // given, says yes.
    void follow(QAction *entry, QObject *source, std::function<bool()> extra = {});
    // Brings every following entry up to date (after a caption or selection changed).
    void refresh();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    struct Follower {
        QAction *entry;
        QObject *source;
        std::function<bool()> extra;
    };
    void update(const Follower &f) const;
    void fillFileMenu();
    void fillEditMenu();
    void fillCollectionMenu();
    void fillViewMenu();

    MainWindow &m_window;
    std::unique_ptr<CollectionJobs> m_jobs;
    QMenuBar *m_bar;
    QMenu *m_file;
    QMenu *m_collection;
    QMenu *m_view;
    QList<Follower> m_followers;
};
