/*
 * Turns menu entries and shortcuts into changes of the collection: a handler finds what it works
 * on, asks mayChange() before a change and leaves the change itself to the session. The same
 * action objects serve the context menu and the menu bar, so a new state or text shows in both.
 * Cut and copy leave the tree as it is; they note a position and the tree's revision, which
 * onPaste() turns back into a node. Undo and redo follow the session's signal, the other actions
 * follow updateFor().
 */
#include "ui/treeeditactions.h"

#include "collection/collectioneditor.h"
#include "collection/collectiontree.h"
#include "session/collectionsession.h"
#include "util/texts.h"

#include <QAction>
#include <QInputDialog>
#include <QMenu>
#include <QWidget>

TreeEditActions::TreeEditActions(CollectionSession &session, QWidget *window)
    : QObject(window)
    , m_session(session)
    , m_tree(session.tree())
    , m_window(window)
{
    const auto make = [this](const QString &text, const QString &name, const QKeySequence &key) {
        auto *action = new QAction(text, this);
        action->setObjectName(name);
        action->setShortcut(key);
        // Only while the tree has the focus: the editor keeps its own Ctrl+X and Ctrl+V.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        return action;
    };
    renameAction = make(Texts::MenuRename, QStringLiteral("renameAction"), QKeySequence(Qt::Key_F2));
    cutAction = make(Texts::MenuCut, QStringLiteral("cutAction"), QKeySequence::Cut);
    copyAction = make(Texts::MenuCopyEntry, QStringLiteral("copyAction"), QKeySequence::Copy);
    pasteAction = make(Texts::MenuPaste, QStringLiteral("pasteAction"), QKeySequence::Paste);
    copyTaskAction = make(Texts::MenuCopyTask, QStringLiteral("copyTaskAction"), QKeySequence());
    deleteAction = make(Texts::MenuDelete, QStringLiteral("deleteAction"), QKeySequence::Delete);
    undoAction = make(Texts::MenuUndo, QStringLiteral("undoAction"), QKeySequence::Undo);
    redoAction = make(Texts::MenuRedo, QStringLiteral("redoAction"), QKeySequence::Redo);
    connect(renameAction, &QAction::triggered, this, &TreeEditActions::onRename);
    connect(cutAction, &QAction::triggered, this, &TreeEditActions::onCut);
    connect(copyAction, &QAction::triggered, this, &TreeEditActions::onCopy);
    connect(undoAction, &QAction::triggered, this, &TreeEditActions::onUndo);
    connect(redoAction, &QAction::triggered, this, &TreeEditActions::onRedo);
    connect(&m_session, &CollectionSession::undoChanged, this, &TreeEditActions::followUndo);
    connect(pasteAction, &QAction::triggered, this, &TreeEditActions::onPaste);
    connect(copyTaskAction, &QAction::triggered, this, &TreeEditActions::onCopyTask);
    connect(deleteAction, &QAction::triggered, this, &TreeEditActions::onDelete);
    // Cancel gives a null string, which onRename() treats like an emptied field: nothing is
    // renamed.
    m_askName = [this](const QString &prompt, const QString &currentName) {
        bool ok = false;
        const QString text = QInputDialog::getText(m_window, Texts::Rename, prompt, QLineEdit::Normal,
                                                   currentName, &ok);
        return ok ? text : QString();
    };
    updateFor(nullptr);
    // The signal tells only of later changes, so the undo list as it stands now is read once here.
    followUndo();
}

TreeEditActions::~TreeEditActions() = default;

void TreeEditActions::addTo(QMenu *menu, QWidget *treeView)
{
    menu->addSeparator();
    for (QAction *a : {renameAction, cutAction, copyAction, pasteAction, copyTaskAction, deleteAction}) {
        menu->addAction(a);
        // The shortcuts are limited to the widget that holds the action, so without this line the
        // keys would not work in the tree.
        treeView->addAction(a);
    }
    // Undo and redo get their keys in the tree but no entry in this menu.
    treeView->addAction(undoAction);
    treeView->addAction(redoAction);
}

void TreeEditActions::addToEditMenu(QMenu *menu)
{
    menu->addAction(undoAction);
    menu->addAction(redoAction);
    menu->addSeparator();
    for (QAction *a : {renameAction, cutAction, copyAction, pasteAction, copyTaskAction, deleteAction})
        menu->addAction(a);
    menu->addSeparator();
}

void TreeEditActions::followUndo()
{
    const UndoList &list = m_session.undoList();
    undoAction->setEnabled(list.canUndo());
    undoAction->setText(list.canUndo() ? Texts::MenuUndoStep(list.undoText()) : Texts::MenuUndo);
    redoAction->setEnabled(list.canRedo());
    redoAction->setText(list.canRedo() ? Texts::MenuRedoStep(list.redoText()) : Texts::MenuRedo);
}

void TreeEditActions::onUndo()
{
    // The list is asked first, so that mayChange() puts no question to the user when there is no
    // step to take back.
    if (m_session.undoList().canUndo() && mayChange())
        m_session.undo();
}

void TreeEditActions::onRedo()
{
    if (m_session.undoList().canRedo() && mayChange())
        m_session.redo();
}

TreeNode *TreeEditActions::pasteTarget() const
{
    // Climbs until a topic is found: from a source file over its task to the task's topic. Running
    // out of parents gives nullptr, which means the root.
    TreeNode *node = current();
    while (node && !CollectionEditor::isTopic(node))
        node = node->parent();
    return node;
}

TreeNode *TreeEditActions::cutNode() const
{
    // A stored pointer could outlive its node, so the node is looked up again by position. Taken
    // at position 12 with revision 7, it is found while the revision is 7; at 8 the position may
    // belong to another node and the result is nullptr.
    return m_cutIndex >= 0 && m_cutRevision == m_tree.revision() ? m_tree.nodeAt(m_cutIndex) : nullptr;
}

void TreeEditActions::updateFor(const TreeNode *node)
{
    const bool entry = CollectionEditor::isTask(node) || CollectionEditor::isTopic(node);
    renameAction->setEnabled(entry);
    cutAction->setEnabled(entry);
    deleteAction->setEnabled(entry);
    copyTaskAction->setEnabled(CollectionEditor::isTask(node));
    // Only tasks can be copied, while topics can also be renamed, cut and deleted.
    copyAction->setEnabled(CollectionEditor::isTask(node));
    // Into a topic, a task's topic, or with nothing selected into the root.
    pasteAction->setEnabled(cutNode() != nullptr);
}

void TreeEditActions::onRename()
{
    TreeNode *node = current();
    const bool task = CollectionEditor::isTask(node);
    if (!task && !CollectionEditor::isTopic(node))
        return;
    const QString name = m_askName(task ? Texts::RenameTaskPrompt : Texts::RenameTopicPrompt, node->label);
    // mayChange() comes last, so an empty or unchanged name ends the matter without a question
    // about unsaved edits.
    if (name.isEmpty() || name == node->label || !mayChange())
        return;
    m_session.rename(node, name);
}

void TreeEditActions::onCut()
{
    TreeNode *node = current();
    if (!CollectionEditor::isTask(node) && !CollectionEditor::isTopic(node))
        return;
    // Position and revision belong together and must be taken at the same moment. Cut and copy
    // share these fields, so the later one replaces the earlier.
    m_cutIndex = m_tree.absoluteIndex(node);
    m_cutRevision = m_tree.revision();
    m_copying = false;
    // Refreshes at once, because the paste action becomes available through the fields just set.
    updateFor(node);
}

void TreeEditActions::onCopy()
{
    TreeNode *node = current();
    if (!CollectionEditor::isTask(node))
        return;
    m_cutIndex = m_tree.absoluteIndex(node);
    m_cutRevision = m_tree.revision();
    m_copying = true;
    updateFor(node);
}

void TreeEditActions::onPaste()
{
    TreeNode *node = cutNode();
    if (!node)
        return;
    TreeNode *target = pasteTarget();
    if (!m_copying) {
        // Cleared after cutNode() has read it: one cut or copy serves one paste. The move branch
        // does not ask mayChange() itself, since moveNode() does and the user would be asked
        // twice.
        m_cutIndex = -1;
        moveNode(node, target);
        return;
    }
    m_cutIndex = -1;
    if (mayChange())
        m_session.copyTaskInto(node, target);
}

void TreeEditActions::moveNode(TreeNode *node, TreeNode *target)
{
    // A null target is allowed and means the root; only a missing node stops the move.
    if (!node || !mayChange())
        return;
    m_session.move(node, target);
}

void TreeEditActions::onCopyTask()
{
    TreeNode *node = current();
    if (!CollectionEditor::isTask(node) || !mayChange())
        return;
    // Works on the current node directly and leaves a pending cut or copy in its fields.
    m_session.copyTask(node);
}

void TreeEditActions::onDelete()
{
    TreeNode *node = current();
    // With no current node there is nothing to ask about. That only tasks and topics are offered
    // for deletion is settled by updateFor().
    if (!node || !mayChange())
        return;
    m_session.moveToTrash(node);
}
