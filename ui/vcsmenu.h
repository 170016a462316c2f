#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

class ChangeMarksJob;
class MainWindow;
class QAction;
class QMenu;
class TreeNode;
class VcsConflictWindow;
class VcsHistoryWindow;
class VcsRepository;
class VcsSync;

// The menu "Versionen" of the main window, the "Verlauf" entry of the tree's context
// menu and the change marks in the tree. Without the git program none of it is there.
class VcsMenu : public QObject
{
    Q_OBJECT
public:
    explicit VcsMenu(MainWindow &window);
    ~VcsMenu() override;

    QMenu *menu() const { return m_menu; }
    const ChangeMarksJob &marks() const { return *m_marks; }

    void setUp();
    void connectToServer();
    void cloneFromServer();
    // Clones address into a folder the teacher chooses and opens it in place of this
    // collection; false when nothing was opened.
    bool cloneAndOpen(const QString &address);
    void saveVersion();
    // The history of node (nullptr: the selected one).
    void showHistory(const TreeNode *node = nullptr);
    void sync();
    // The marks are computed again in the background.
    void refreshMarks();
    VcsHistoryWindow *historyWindow() const;
    VcsConflictWindow *conflictWindow() const;

private:
    QString root() const;
    // The node's folder relative to the root, without trailing delimiter.
    QString relDirOf(const TreeNode *node) const;
    void onTreeLoaded();
    void updateEntries();
    void showConflicts();
    void collectionChanged();
    // Name and e-mail asked once when git knows neither (kept in the repository);
    // message: what the version about to be saved is called; title: the job. False
    // when not given.
    bool askIdentityIfMissing(const QString &message, const QString &title);
    void onRootChanged();

    MainWindow &m_window;
    QMenu *m_menu = nullptr;
    QAction *m_setUpEntry = nullptr;
    QAction *m_connectEntry = nullptr;
    QAction *m_cloneEntry = nullptr;
    QAction *m_saveEntry = nullptr;
    QAction *m_historyEntry = nullptr;
    QAction *m_syncEntry = nullptr;
    QAction *m_contextHistory = nullptr;
    ChangeMarksJob *m_marks = nullptr;
    std::unique_ptr<VcsRepository> m_repo;
    std::unique_ptr<VcsSync> m_sync;
    QPointer<VcsHistoryWindow> m_history;
    QPointer<VcsConflictWindow> m_conflicts;
    const TreeNode *m_contextNode = nullptr;
};

// Adds the version features to the window when git is there; nullptr otherwise.
VcsMenu *AddVersionMenu(MainWindow &window);
