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
    renameAction = make(Texts::Rename, QStringLiteral("renameAction"), QKeySequence(Qt::Key_F2));
    cutAction = make(Texts::Cut, QStringLiteral("cutAction"), QKeySequence::Cut);
    pasteAction = make(Texts::Paste, QStringLiteral("pasteAction"), QKeySequence::Paste);
    copyTaskAction = make(Texts::CopyTask, QStringLiteral("copyTaskAction"), QKeySequence());
    deleteAction = make(Texts::Delete, QStringLiteral("deleteAction"), QKeySequence::Delete);
    connect(renameAction, &QAction::triggered, this, &TreeEditActions::onRename);
    connect(cutAction, &QAction::triggered, this, &TreeEditActions::onCut);
    connect(pasteAction, &QAction::triggered, this, &TreeEditActions::onPaste);
    connect(copyTaskAction, &QAction::triggered, this, &TreeEditActions::onCopyTask);
    connect(deleteAction, &QAction::triggered, this, &TreeEditActions::onDelete);
    m_askName = [this](const QString &prompt, const QString &currentName) {
        bool ok = false;
        const QString text = QInputDialog::getText(m_window, Texts::Rename, prompt, QLineEdit::Normal,
                                                   currentName, &ok);
        return ok ? text : QString();
    };
    updateFor(nullptr);
}

TreeEditActions::~TreeEditActions() = default;

void TreeEditActions::addTo(QMenu *menu, QWidget *treeView)
{
    menu->addSeparator();
    for (QAction *a : {renameAction, cutAction, pasteAction, copyTaskAction, deleteAction}) {
        menu->addAction(a);
        treeView->addAction(a);
    }
}

TreeNode *TreeEditActions::cutNode() const
{
    return m_cutIndex >= 0 && m_cutRevision == m_tree.revision() ? m_tree.nodeAt(m_cutIndex) : nullptr;
}

void TreeEditActions::updateFor(const TreeNode *node)
{
    const bool entry = CollectionEditor::isTask(node) || CollectionEditor::isTopic(node);
    renameAction->setEnabled(entry);
    cutAction->setEnabled(entry);
    deleteAction->setEnabled(entry);
    copyTaskAction->setEnabled(CollectionEditor::isTask(node));
    // Into a topic, or with nothing selected into the root.
    pasteAction->setEnabled(cutNode() && (!node || CollectionEditor::isTopic(node)));
}

void TreeEditActions::onRename()
{
    TreeNode *node = current();
    const bool task = CollectionEditor::isTask(node);
    if (!task && !CollectionEditor::isTopic(node))
        return;
    const QString name = m_askName(task ? Texts::RenameTaskPrompt : Texts::RenameTopicPrompt, node->label);
    if (name.isEmpty() || name == node->label || !mayChange())
        return;
    m_session.rename(node, name);
}

void TreeEditActions::onCut()
{
    TreeNode *node = current();
    if (!CollectionEditor::isTask(node) && !CollectionEditor::isTopic(node))
        return;
    m_cutIndex = m_tree.absoluteIndex(node);
    m_cutRevision = m_tree.revision();
    updateFor(node);
}

void TreeEditActions::onPaste()
{
    TreeNode *node = cutNode();
    if (!node)
        return;
    m_cutIndex = -1;
    moveNode(node, current());
}

void TreeEditActions::moveNode(TreeNode *node, TreeNode *target)
{
    if (!node || !mayChange())
        return;
    m_session.move(node, target);
}

void TreeEditActions::onCopyTask()
{
    TreeNode *node = current();
    if (!CollectionEditor::isTask(node) || !mayChange())
        return;
    m_session.copyTask(node);
}

void TreeEditActions::onDelete()
{
    TreeNode *node = current();
    if (!node || !mayChange())
        return;
    m_session.moveToTrash(node);
}
