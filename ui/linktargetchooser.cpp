#include "ui/linktargetchooser.h"

#include "collection/entrycreator.h"
#include "ui/icons.h"
#include "ui/placement.h"
#include "ui/treemodel.h"
#include "util/texts.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QScreen>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// A choice comes back as the node's position in the copy plus this.
constexpr int ChoiceOffset = 12;

} // namespace

LinkTargetChooser::LinkTargetChooser(const CollectionTree &mainTree, QWidget *parent)
    : QDialog(parent)
    , m_copy(mainTree)
{
    setObjectName(QStringLiteral("LinkTargetChooser"));
    setWindowTitle(Texts::LinkChooserCaption);
    setModal(true);
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(11);
    setFont(font);
    fitToWorkArea();

    treeView = new QTreeView(this);
    treeView->setObjectName(QStringLiteral("chooserTreeView"));
    treeView->setAccessibleName(Texts::LinkChooserCaption);
    treeView->setHeaderHidden(true);
    treeView->setIndentation(19);
    treeView->setIconSize(QSize(14, 14));
    treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    treeView->setUniformRowHeights(true);
    treeView->setExpandsOnDoubleClick(false); // a double-click chooses, it does not fold
    treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeView->header()->setStretchLastSection(false);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(treeView);

    m_model = new TreeModel(m_copy.tree(), TreeIcons(), this);
    treeView->setModel(m_model);
    connect(treeView, &QTreeView::expanded, this, [this](const QModelIndex &i) {
        if (!m_showingState)
            m_model->setOpen(i, true);
    });
    connect(treeView, &QTreeView::collapsed, this, [this](const QModelIndex &i) {
        if (!m_showingState)
            m_model->setOpen(i, false);
    });
    treeView->viewport()->installEventFilter(this);

    showOpenState(m_copy.firstOpen());
    treeView->scrollToTop();
}

LinkTargetChooser::~LinkTargetChooser()
{
    // The model watches the copy; it goes before the copy does. The view goes first,
    // and without this filter, which would be asked about it half torn down.
    treeView->viewport()->removeEventFilter(this);
    delete treeView;
    delete m_model;
}

void LinkTargetChooser::showOpenState(const LinkTargetCopy::OpenNodes &open)
{
    // Called on a freshly reset view, whose layout is still pending: each expand only
    // records the node, so a large tree opens in one pass, not one relayout per task.
    // The view reports these as openings of its own; the given state is the one shown.
    m_showingState = true;
    m_model->setOpenNodes(open);
    for (TreeNode *n = m_copy.tree().first(); n; n = n->next()) {
        if (open.contains(n) && n->hasChildren())
            treeView->expand(m_model->indexOf(n));
    }
    m_showingState = false;
}

void LinkTargetChooser::renewCopy()
{
    const QModelIndexList selected = treeView->selectionModel()->selectedIndexes();
    const TreeNode *before = selected.isEmpty() ? nullptr : m_model->nodeOf(selected.constFirst());
    // The old nodes go while the view is reset, not while it still shows them.
    const LinkTargetCopy::OpenNodes open = m_model->openNodes();
    m_model->beginBulkChange();
    const LinkTargetCopy::Taken taken = m_copy.take(before, open);
    TreeNode *kept = taken.selected;
    m_model->endBulkChange();
    showOpenState(taken.open);
    if (kept) {
        const QModelIndex index = m_model->indexOf(kept);
        treeView->setCurrentIndex(index);
        treeView->scrollTo(index);
    } else {
        treeView->scrollToTop();
    }
}

TreeNode *LinkTargetChooser::chooseTarget()
{
    if (!m_copy.isCurrent())
        renewCopy();
    m_chosen = nullptr;
    fitToWorkArea();
    if (exec() < ChoiceOffset)
        return nullptr;
    return m_copy.resolve(m_chosen);
}

void LinkTargetChooser::fitToWorkArea()
{
    const QWidget *main = parentWidget() ? parentWidget()->window() : nullptr;
    const QScreen *screen = main && main->screen() ? main->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // The window manager's frame around the chooser is as wide as the main window's:
    // the whole frame, title bar included, stays within the work area.
    setGeometry(FittedInto(QRect(961, 137, 493, 1001),
                           screen->availableGeometry() - (main ? FrameMargins(*main) : QMargins())));
}

void LinkTargetChooser::reject()
{
    done(EntryCreator::Nothing);
}

void LinkTargetChooser::choose()
{
    const QModelIndexList selected = treeView->selectionModel()->selectedIndexes();
    if (selected.isEmpty())
        return; // nothing to choose yet
    m_chosen = m_model->nodeOf(selected.constFirst());
    done(m_copy.tree().absoluteIndex(m_chosen) + ChoiceOffset);
}

bool LinkTargetChooser::eventFilter(QObject *watched, QEvent *e)
{
    // Anywhere in the tree, a double-click counts for the node selected by then.
    if (watched == treeView->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        choose();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
