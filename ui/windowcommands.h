#pragma once

#include <QObject>

class QAction;
class QKeySequence;
class QPushButton;
class QWidget;
struct SelectionState;

// Every command of the main window as one QAction, shared by the menu, the tool row and
// the shortcuts; the state (enabled, what a two-way button offers) lives here and in
// the actions, never in a widget's caption. A button shows its action's iconText. A new
// command is one more action here, its job connected by the window.
class WindowCommands : public QObject
{
    Q_OBJECT
public:
    explicit WindowCommands(QWidget *window);

    QAction *reloadFile;
    // The tool row's two-way button: the task's PDFs or, after an edit, saving.
    QAction *remakeOrSave;
    // The menu's save: enabled only while remakeOrSave offers to save.
    QAction *save;
    QAction *rebuildTask; // F9, also for the task of a selected source
    QAction *protocol;
    // The tool row's two-way button: a new entry or, while a saved file is shown, copying it.
    QAction *newEntryOrCopy;
    // The menu's new entry: enabled only while newEntryOrCopy offers it.
    QAction *newEntry;
    // Off while the tree loads, and so is every command that needs the tree.
    QAction *reloadTree;
    QAction *help;
    QAction *quit;

    // What the two-way buttons offer, and under which caption the PDFs are offered.
    void offerPdfs(const QString &caption);
    void offerSave();
    bool offersSave() const { return m_offersSave; }
    void offerNewEntry();
    void offerCopy();
    bool offersNewEntry() const { return !m_offersCopy; }

    // The states a selection gives the tool row's commands (those it says anything about).
    void show(const SelectionState &state);

    // The tool row: the edit-mode group, then a button for each command of the row.
    QWidget *toolRow(QWidget *editModeGroup, QWidget *parent);
    // A push button that shows action's iconText and state and triggers it.
    static QPushButton *buttonFor(QAction *action, const char *name, QWidget *parent);

private:
    QAction *make(const QString &text, const char *name, const QKeySequence &shortcut);
    void follow();

    QWidget *m_window;
    bool m_offersSave = false;
    bool m_offersCopy = false;
};
