#include "ui/linktargetchooser.h"

#include "collection/collectiontree.h"
#include "collection/entrycreator.h"
#include "collection/treesearch.h"
#include "ui/icons.h"
#include "ui/placement.h"
#include "ui/treemodel.h"
#include "util/texts.h"

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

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
    auto *searchLabel = new QLabel(Texts::LinkChooserSearch, this);
    searchEdit = new QLineEdit(this);
    searchEdit->setObjectName(QStringLiteral("chooserSearchEdit"));
    searchEdit->setAccessibleName(QString(Texts::LinkChooserSearch).remove(u'&').remove(u':'));
    searchEdit->setClearButtonEnabled(true);
    searchLabel->setBuddy(searchEdit);
    noHitsLabel = new QLabel(Texts::NoHits, this);
    noHitsLabel->setObjectName(QStringLiteral("chooserNoHitsLabel"));
    noHitsLabel->hide();
    auto *searchRow = new QHBoxLayout;
    searchRow->addWidget(searchLabel);
    searchRow->addWidget(searchEdit, 1);
    searchRow->addWidget(noHitsLabel);

    auto *buttons = new QDialogButtonBox(this);
    okButton = buttons->addButton(Texts::LinkChooserOk, QDialogButtonBox::AcceptRole);
    okButton->setObjectName(QStringLiteral("chooserOkButton"));
    okButton->setDefault(true);
    cancelButton = buttons->addButton(Texts::LinkChooserCancel, QDialogButtonBox::RejectRole);
    cancelButton->setObjectName(QStringLiteral("chooserCancelButton"));
    for (QPushButton *b : {okButton, cancelButton})
        b->setAccessibleName(b->text().remove(u'&'));
    connect(buttons, &QDialogButtonBox::accepted, this, &LinkTargetChooser::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &LinkTargetChooser::reject);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(searchRow);
    layout->addWidget(treeView, 1);
    layout->addWidget(buttons);
    setTabOrder(searchEdit, treeView);
    setTabOrder(treeView, okButton);
    setTabOrder(okButton, cancelButton);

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
    searchEdit->installEventFilter(this);
    connect(searchEdit, &QLineEdit::textChanged, this, &LinkTargetChooser::filter);
    connect(treeView->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &LinkTargetChooser::onCurrentChanged);

    showOpenState(m_copy.firstOpen());
    onCurrentChanged();
    treeView->scrollToTop();
}

LinkTargetChooser::~LinkTargetChooser()
{
    // The model watches the copy; it goes before the copy does. The view goes first,
    // and without this filter, which would be asked about it half torn down.
    treeView->viewport()->removeEventFilter(this);
    searchEdit->removeEventFilter(this);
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
    onCurrentChanged();
}

TreeNode *LinkTargetChooser::chooseTarget()
{
    searchEdit->clear(); // every showing starts with the whole tree
    if (!m_copy.isCurrent())
        renewCopy();
    m_chosen = nullptr;
    searchEdit->setFocus();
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

void LinkTargetChooser::filter(const QString &text)
{
    const bool wasFiltered = !m_hidden.isEmpty() || noHitsLabel->isVisible();
    for (const QPersistentModelIndex &index : std::exchange(m_hidden, {})) {
        if (index.isValid())
            treeView->setRowHidden(index.row(), index.parent(), false);
    }
    noHitsLabel->hide();
    QHeaderView *header = treeView->header();
    // One fit of the column afterwards, not one per opened topic.
    header->setSectionResizeMode(QHeaderView::Interactive);
    if (text.isEmpty()) {
        if (wasFiltered) {
            // What the search opened closes again; what the user opened stays. The view
            // reports each closing: the copy keeps its state.
            m_showingState = true;
            treeView->collapseAll();
            m_showingState = false;
            const LinkTargetCopy::OpenNodes open = m_model->openNodes();
            showOpenState(open);
        }
    } else {
        // The matching tasks and every topic above them; nothing else.
        QSet<const TreeNode *> shown;
        const TreeNode *first = nullptr;
        for (const TreeNode *match : SearchMatches(m_copy.tree(), text)) {
            if (!IsTaskNode(match))
                continue;
            if (!first)
                first = match;
            for (const TreeNode *n = match; n && !shown.contains(n); n = n->parent())
                shown.insert(n);
        }
        m_showingState = true; // the model keeps the user's own open state
        QList<const TreeNode *> pending;
        for (const auto &top : m_copy.tree().topLevel())
            pending.append(top.get());
        while (!pending.isEmpty()) {
            const TreeNode *node = pending.takeLast();
            const QModelIndex index = m_model->indexOf(node);
            if (!shown.contains(node)) {
                treeView->setRowHidden(index.row(), index.parent(), true);
                m_hidden.append(QPersistentModelIndex(index));
                continue;
            }
            if (IsTaskNode(node))
                continue; // its sources stay as they were
            treeView->expand(index);
            for (const auto &child : node->children())
                pending.append(child.get());
        }
        m_showingState = false;
        if (first) {
            treeView->setCurrentIndex(m_model->indexOf(first));
            treeView->scrollTo(m_model->indexOf(first));
        } else {
            treeView->clearSelection();
            noHitsLabel->show();
        }
    }
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    onCurrentChanged();
}

void LinkTargetChooser::onCurrentChanged()
{
    // OK only for a task; a double-click elsewhere still says that none was chosen.
    const QModelIndexList selected = treeView->selectionModel()->selectedIndexes();
    const TreeNode *node = selected.isEmpty() ? nullptr : m_model->nodeOf(selected.constFirst());
    okButton->setEnabled(IsTaskNode(node)
                         && !treeView->isRowHidden(selected.constFirst().row(), selected.constFirst().parent()));
}

bool LinkTargetChooser::eventFilter(QObject *watched, QEvent *e)
{
    // The arrow keys in the search field walk the tree, so a choice needs no mouse.
    if (watched == searchEdit && e->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(e)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QCoreApplication::sendEvent(treeView, e);
            return true;
        default:
            break;
        }
    }
    // Anywhere in the tree, a double-click counts for the node selected by then.
    if (watched == treeView->viewport() && e->type() == QEvent::MouseButtonDblClick) {
        choose();
        return true;
    }
    return QDialog::eventFilter(watched, e);
}
