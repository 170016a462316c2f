#pragma once

#include "publish/worksheet.h"

#include <QStringList>
#include <QWidget>

#include <functional>

class Dialogs;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// The worksheet beside the main window (not modal): its title and tasks in order, with
// buttons to reorder, remove, clear and produce the sheet. Tasks come from the tree's
// context menu or are dragged from the tree. Every change is saved at once, so the
// worksheet survives closing the program.
class WorksheetWindow : public QWidget
{
    Q_OBJECT
public:
    // The MIME type of task paths dragged from the tree: NodePath of each, NUL between them.
    static const QString TaskPathsMime;

    WorksheetWindow(const QString &rootDir, Dialogs &dialogs, QWidget *parent = nullptr);

    // What "Blatt erzeugen" runs; the window only hands over its worksheet.
    using Maker = std::function<void(const Worksheet &)>;
    void setMaker(Maker maker) { m_maker = std::move(maker); }

    const Worksheet &worksheet() const { return m_sheet; }
    // Adds tasks by their absolute path (NodePath form, a link given as its target).
    // Returns how many were new.
    int addTaskPaths(const QStringList &paths);
    // Reads the saved worksheet of the root again.
    void reload();
    // The worksheet of another collection.
    void setRootDir(const QString &rootDir);

    // Event handlers.
    void onMoveUpClicked();
    void onMoveDownClicked();
    void onRemoveClicked();
    void onClearClicked();
    void onMakeSheetClicked();
    void onTitleEdited();

    QLineEdit *titleEdit = nullptr;
    QTreeWidget *taskList = nullptr;
    QPushButton *moveUpButton = nullptr;
    QPushButton *moveDownButton = nullptr;
    QPushButton *removeButton = nullptr;
    QPushButton *clearButton = nullptr;
    QPushButton *makeSheetButton = nullptr;

protected:
    void dragEnterEvent(QDragEnterEvent *e) override;
    void dragMoveEvent(QDragMoveEvent *e) override;
    void dropEvent(QDropEvent *e) override;

private:
    void buildLayout();
    void showEntries(int current);
    void updateButtons();
    void save();
    int currentRow() const;

    QString m_rootDir;
    Dialogs &m_dialogs;
    Worksheet m_sheet;
    Maker m_maker;
    bool m_saveFailureShown = false;
    bool m_making = false;
};
