/*
 * Gives tests a way into a MainWindow: tree nodes by path, child widgets by object name, and the
 * secondary windows. A node lookup returns nullptr for the caller to check, while a lookup by
 * object name ends the whole run when it fails, so its result can be used at once. The accessors
 * at the end for the document view, worksheet and error report ask the window or its build actions
 * instead of searching by name.
 */
#pragma once

#include "collection/collectiontree.h"
#include "collection/treenode.h"
#include "ui/buildactions.h"
#include "ui/documentview.h"
#include "ui/errorreportwindow.h"
#include "ui/linktargetchooser.h"
#include "ui/mainwindow.h"
#include "ui/newentrydialog.h"
#include "ui/sourcepane.h"
#include "ui/treepanel.h"
#include "ui/worksheetwindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// Helpers of the tests that drive the main window.

// The node of tree with that path; nullptr when there is none.
inline TreeNode *nodeIn(const CollectionTree &tree, const QString &path)
{
    TreeNode *found = nullptr;
    tree.forEach([&](TreeNode *n) {
        // The walk goes on after a hit, so the guard keeps the first one. This matters because a
        // link's node carries the path of its target, and two nodes can share a path.
        if (!found && n->path() == path)
            found = n;
    });
    return found;
}

// The node whose path is the collection root plus rel; nullptr when there is none.
inline TreeNode *nodeAt(MainWindow &form, const QString &rel)
{
    // RootDir ends with a delimiter, so rel starts without one, as in "Analysis/_001".
    return nodeIn(form.tree(), form.values().RootDir + rel);
}

// The window's child of that type and object name; a missing one fails the test run.
template <class T>
T *childNamed(const QObject &form, const char *name)
{
    T *child = form.findChild<T *>(QLatin1String(name));
    if (!child)
        qFatal("no child %s", name);
    return child;
}

// The accessor's name is also the object name searched for. Renaming an object in the window still
// compiles here and fails only when the accessor is called.
#define ZETTORA_CHILD(Type, name) \
    inline Type *name(const MainWindow &form) { return childNamed<Type>(form, #name); }
ZETTORA_CHILD(QPlainTextEdit, sourceEditor)
ZETTORA_CHILD(QTreeView, treeView)
ZETTORA_CHILD(QPushButton, remakeOrSaveButton)
ZETTORA_CHILD(QPushButton, newEntryButton)
ZETTORA_CHILD(QPushButton, openCloseAllButton)
ZETTORA_CHILD(QPushButton, reloadTreeButton)
ZETTORA_CHILD(QPushButton, reloadFileButton)
ZETTORA_CHILD(QPushButton, helpButton)
ZETTORA_CHILD(QMenu, treeContextMenu)
ZETTORA_CHILD(QButtonGroup, editModeButtons)
ZETTORA_CHILD(QGroupBox, editModeGroup)
ZETTORA_CHILD(QStackedWidget, contentArea)
ZETTORA_CHILD(QAction, openFolderAction)
ZETTORA_CHILD(QAction, buildStalePdfsAction)
ZETTORA_CHILD(QAction, buildAllPdfsAction)
ZETTORA_CHILD(QAction, buildCollectionPdfsAction)
ZETTORA_CHILD(QAction, addToWorksheetAction)
ZETTORA_CHILD(QAction, showWorksheetAction)
ZETTORA_CHILD(QLineEdit, searchEdit)
ZETTORA_CHILD(QToolButton, searchButton)
ZETTORA_CHILD(QWidget, toolRow)
ZETTORA_CHILD(QLabel, treeLoadingLabel)
#undef ZETTORA_CHILD

inline LinkTargetChooser *linkChooser(const MainWindow &form) { return childNamed<LinkTargetChooser>(form, "LinkTargetChooser"); }
inline NewEntryDialog *newEntryDialog(const MainWindow &form) { return childNamed<NewEntryDialog>(form, "NewEntryDialog"); }
inline DocumentView *documentView(const MainWindow &form) { return &form.documentView(); }
inline WorksheetWindow *worksheetWindow(const MainWindow &form) { return form.buildActions().worksheetWindow(); }
inline ErrorReportWindow *errorReport(const MainWindow &form) { return form.buildActions().reportWindow(); }
