/*
 * Shows a worksheet as an editable list and writes it back after each change. m_sheet is the
 * master copy: a button or a drop changes it first, then showEntries() rebuilds the list from it
 * and save() stores it. The rows follow the order of the entries, so a row number is also an
 * entry's index. reload() fills m_sheet from the root folder, and producing the sheet is left to
 * the m_maker callback, during which the window is disabled.
 */
#include "ui/worksheetwindow.h"

#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QShortcut>
#include <QTreeWidget>
#include <QVBoxLayout>

const QString WorksheetWindow::TaskPathsMime = QStringLiteral("application/x-zettora-task-paths");

WorksheetWindow::WorksheetWindow(const QString &rootDir, Dialogs &dialogs, QWidget *parent)
    // Kept above the main window: tasks are dragged onto it from the tree, and a click
    // in the tree must not hide it.
    : QWidget(parent, Qt::Tool)
    , m_rootDir(rootDir)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("WorksheetWindow"));
    setWindowTitle(Texts::WorksheetCaption);
    // Without this Qt sends the window no drag events, and the handlers at the end would not run.
    setAcceptDrops(true);
    resize(560, 420);
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    connect(close, &QShortcut::activated, this, &QWidget::close);
    // The widgets are null until this has run, and reload() writes to them, so the order matters.
    buildLayout();
    reload();
}

void WorksheetWindow::buildLayout()
{
    auto *outer = new QVBoxLayout(this);
    auto *titleRow = new QHBoxLayout;
    auto *titleLabel = new QLabel(Texts::WorksheetTitle, this);
    titleEdit = new QLineEdit(this);
    titleEdit->setObjectName(QStringLiteral("titleEdit"));
    titleEdit->setAccessibleName(Texts::WorksheetTitle);
    titleEdit->setPlaceholderText(Worksheet::DefaultTitle);
    titleLabel->setBuddy(titleEdit);
    titleRow->addWidget(titleLabel);
    titleRow->addWidget(titleEdit);
    outer->addLayout(titleRow);

    auto *middle = new QHBoxLayout;
    taskList = new QTreeWidget(this);
    taskList->setObjectName(QStringLiteral("taskList"));
    taskList->setAccessibleName(Texts::WorksheetCaption);
    taskList->setColumnCount(2);
    taskList->setHeaderLabels({Texts::WorksheetTaskColumn, Texts::WorksheetPathColumn});
    taskList->setRootIsDecorated(false);
    taskList->setSelectionMode(QAbstractItemView::SingleSelection);
    taskList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    taskList->header()->setStretchLastSection(true);
    middle->addWidget(taskList, 1);

    auto *buttons = new QVBoxLayout;
    // Adds each button to the column as it is created, so the order of the calls is the order on
    // the screen. The stretch before the last call pushes makeSheetButton to the bottom.
    const auto button = [&](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        buttons->addWidget(b);
        return b;
    };
    moveUpButton = button("moveUpButton", Texts::MoveUp);
    moveDownButton = button("moveDownButton", Texts::MoveDown);
    removeButton = button("removeButton", Texts::Remove);
    clearButton = button("clearButton", Texts::ClearList);
    buttons->addStretch(1);
    makeSheetButton = button("makeSheetButton", Texts::MakeSheet);
    middle->addLayout(buttons);
    outer->addLayout(middle, 1);

    connect(moveUpButton, &QPushButton::clicked, this, &WorksheetWindow::onMoveUpClicked);
    connect(moveDownButton, &QPushButton::clicked, this, &WorksheetWindow::onMoveDownClicked);
    connect(removeButton, &QPushButton::clicked, this, &WorksheetWindow::onRemoveClicked);
    connect(clearButton, &QPushButton::clicked, this, &WorksheetWindow::onClearClicked);
    connect(makeSheetButton, &QPushButton::clicked, this, &WorksheetWindow::onMakeSheetClicked);
    // Comes on Enter or when the field loses the focus, not at each key, so typing a title does
    // not write the file letter by letter.
    connect(titleEdit, &QLineEdit::editingFinished, this, &WorksheetWindow::onTitleEdited);
    connect(taskList, &QTreeWidget::currentItemChanged, this, &WorksheetWindow::updateButtons);
}

void WorksheetWindow::reload()
{
    QString error;
    // A failed load only warns; the window then shows whatever m_sheet holds.
    if (!m_sheet.load(m_rootDir, &error))
        m_dialogs.warning(Texts::CannotReadFile(m_rootDir + Worksheet::Dir + PathDelim + Worksheet::CurrentFile, error));
    // setText() does not emit editingFinished, so loading a title does not save it again.
    titleEdit->setText(m_sheet.title);
    showEntries(0);
}

void WorksheetWindow::setRootDir(const QString &rootDir)
{
    // Set first, because reload() reads the folder from the member.
    m_rootDir = rootDir;
    reload();
}

int WorksheetWindow::currentRow() const
{
    const QTreeWidgetItem *item = taskList->currentItem();
    return item ? taskList->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) : -1;
}

// Clearing the list loses the current row, so the caller names the one to select. A number out of
// range selects nothing, such as -1, or 0 with an empty list.
void WorksheetWindow::showEntries(int current)
{
    taskList->clear();
    for (const Worksheet::Entry &e : m_sheet.entries()) {
        auto *item = new QTreeWidgetItem(taskList, {e.label, e.relPath});
        item->setToolTip(0, e.label);
        item->setToolTip(1, e.relPath);
    }
    if (current >= 0 && current < m_sheet.count())
        taskList->setCurrentItem(taskList->topLevelItem(current));
    // An empty list gets no new current item to signal, so the buttons are updated here in any
    // case.
    updateButtons();
}

void WorksheetWindow::updateButtons()
{
    // Row -1 means no current row and disables the three row buttons. Example: with three entries
    // and row 2, up is enabled, but down is not, as 2 + 1 is not below 3.
    const int row = currentRow();
    moveUpButton->setEnabled(row > 0);
    moveDownButton->setEnabled(row >= 0 && row + 1 < m_sheet.count());
    removeButton->setEnabled(row >= 0);
    clearButton->setEnabled(!m_sheet.isEmpty());
    makeSheetButton->setEnabled(!m_sheet.isEmpty());
}

// A failure does not undo the change: it stays in m_sheet and in the list.
void WorksheetWindow::save()
{
    QString error;
    if (m_sheet.save(m_rootDir, &error))
        return;
    // A read-only collection (a student's copy, a write-protected stick) would otherwise
    // warn at every click.
    if (!m_saveFailureShown)
        m_dialogs.warning(Texts::WorksheetNotSaved(m_rootDir + Worksheet::Dir + PathDelim + Worksheet::CurrentFile, error));
    m_saveFailureShown = true;
}

int WorksheetWindow::addTaskPaths(const QStringList &paths)
{
    int added = 0;
    for (const QString &path : paths) {
        // The root is cut off by its length, so only paths that begin with it, in the same
        // spelling, can be turned into relative ones.
        if (!path.startsWith(m_rootDir))
            continue;
        if (m_sheet.add(m_rootDir, ExcludeBackslash(path.mid(m_rootDir.size()))))
            ++added;
    }
    // The list is rebuilt and saved once for the whole batch, and not at all when nothing was new.
    if (added > 0) {
        showEntries(m_sheet.count() - 1);
        save();
    }
    return added;
}

void WorksheetWindow::onMoveUpClicked()
{
    const int row = currentRow();
    if (m_sheet.moveUp(row)) {
        // The selection moves with the entry, so repeated clicks carry the same task further up.
        showEntries(row - 1);
        save();
    }
}

void WorksheetWindow::onMoveDownClicked()
{
    const int row = currentRow();
    if (m_sheet.moveDown(row)) {
        showEntries(row + 1);
        save();
    }
}

void WorksheetWindow::onRemoveClicked()
{
    const int row = currentRow();
    if (m_sheet.remove(row)) {
        // The entry that moved up into the gap is selected. Removing row 2 of three gives min(2,
        // 1) = 1, the new last row; removing the only entry gives min(0, -1) = -1, no selection.
        showEntries(std::min(row, m_sheet.count() - 1));
        save();
    }
}

void WorksheetWindow::onClearClicked()
{
    m_sheet.clear();
    showEntries(-1);
    save();
}

void WorksheetWindow::onTitleEdited()
{
    // The signal also comes when the field is left without an edit; that must not write the file.
    if (titleEdit->text() == m_sheet.title)
        return;
    m_sheet.title = titleEdit->text();
    save();
}

void WorksheetWindow::onMakeSheetClicked()
{
    onTitleEdited(); // a title still being typed counts
    if (m_sheet.isEmpty()) {
        m_dialogs.message(Texts::WorksheetEmpty);
        return;
    }
    // Calling an empty std::function would throw. m_making also stops direct calls of this public
    // handler, which disabling the window does not.
    if (!m_maker || m_making)
        return;
    // The programs run while events are handled: a second click must not start a
    // second run, and changes made meanwhile must not reach the run under way.
    m_making = true;
    setEnabled(false);
    const Worksheet sheet = m_sheet;
    m_maker(sheet);
    setEnabled(true);
    m_making = false;
}

namespace {

QStringList taskPathsOf(const QMimeData *mime)
{
    if (!mime || !mime->hasFormat(WorksheetWindow::TaskPathsMime))
        return {};
    // NUL cannot occur in a path, so it separates them without escaping. Skipping empty parts
    // makes an empty payload an empty list, which the handlers treat as nothing to drop.
    return QString::fromUtf8(mime->data(WorksheetWindow::TaskPathsMime)).split(QChar(0), Qt::SkipEmptyParts);
}

} // namespace

void WorksheetWindow::dragEnterEvent(QDragEnterEvent *e)
{
    // Left unaccepted, the drag is refused, and no drop follows.
    if (!taskPathsOf(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void WorksheetWindow::dragMoveEvent(QDragMoveEvent *e)
{
    if (!taskPathsOf(e->mimeData()).isEmpty())
        e->acceptProposedAction();
}

void WorksheetWindow::dropEvent(QDropEvent *e)
{
    const QStringList paths = taskPathsOf(e->mimeData());
    if (paths.isEmpty())
        return;
    // The count is ignored: a drop whose tasks are all listed already is accepted too.
    addTaskPaths(paths);
    e->acceptProposedAction();
    raise();
}
