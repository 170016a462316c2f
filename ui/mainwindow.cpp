#include "ui/mainwindow.h"

#include "collection/entrycreator.h"
#include "collection/layout.h"
#include "collection/treeloader.h"
#include "collection/treeloadjob.h"
#include "typeset/programrunner.h"
#include "ui/desktopopener.h"
#include "ui/discardcheck.h"
#include "ui/editorfile.h"
#include "ui/guardedselectionmodel.h"
#include "ui/icons.h"
#include "ui/linktargetchooser.h"
#include "ui/newentrydialog.h"
#include "ui/pdfviewer.h"
#include "ui/placement.h"
#include "ui/scrollbarrule.h"
#include "ui/selectionstate.h"
#include "typeset/batchtask.h"
#include "typeset/batchtypesetter.h"
#include "typeset/pdfregeneration.h"
#include "ui/errorreportwindow.h"
#include "ui/treemodel.h"
#include "ui/treesearch.h"
#include "ui/worksheetwindow.h"
#include "publish/latexencoding.h"
#include "publish/worksheetmaker.h"
#include "util/dialogs.h"
#include "util/helppage.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

namespace {

// The design's pixel sizes are for a 10-pixel window font.
QFont pixelFont(int pixels)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixels);
    return font;
}

QPushButton *placedButton(QWidget *parent, const QString &name, const QString &caption, int x,
                          int y, int w, int h)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(x, y, w, h);
    return button;
}

} // namespace

MainWindow::MainWindow(StartSequence::Environment env, Dialogs &dialogs, MainWindowHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(Texts::MainCaption);
    setWindowIcon(ApplicationIcon());
    setFont(pixelFont(10));
    resize(1234, 814);
    buildLayout();
    m_atFirstActivation = std::move(hooks.atFirstActivation);
    startUp(std::move(env), hooks);
    newEntryDialog = new NewEntryDialog(this);
    linkChooser = new LinkTargetChooser(m_tree, this);
}

MainWindow::~MainWindow()
{
    // The model and the views read m_tree, which dies with the members, before the
    // widget base class deletes its children: let go of the model first.
    treeView->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
}

void MainWindow::buildLayout()
{
    splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setChildrenCollapsible(false);
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(splitter);

    // Left column: search row over the tree.
    treePanel = new QWidget(splitter);
    treePanel->setObjectName(QStringLiteral("treePanel"));
    auto *left = new QVBoxLayout(treePanel);
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(0);
    searchRow = new QWidget(treePanel);
    searchRow->setObjectName(QStringLiteral("searchRow"));
    searchRow->setFixedHeight(40);
    openCloseAllButton = placedButton(searchRow, QStringLiteral("openCloseAllButton"), Texts::TreeOpen, 0, 9, 106, 25);
    searchEdit = new QLineEdit(searchRow);
    searchEdit->setObjectName(QStringLiteral("searchEdit"));
    searchEdit->setAccessibleName(QStringLiteral("Suchen"));
    searchEdit->setGeometry(112, 10, 145, 21);
    searchButton = new QToolButton(searchRow);
    searchButton->setObjectName(QStringLiteral("searchButton"));
    searchButton->setIcon(SearchIcon());
    searchButton->setAccessibleName(QStringLiteral("Suchen"));
    searchButton->setGeometry(263, 9, 26, 25);
    left->addWidget(searchRow);

    treeView = new QTreeView(treePanel);
    treeView->setObjectName(QStringLiteral("treeView"));
    treeView->setHeaderHidden(true);
    treeView->setIndentation(20);
    treeView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    treeView->setSelectionMode(QAbstractItemView::SingleSelection);
    treeView->setContextMenuPolicy(Qt::CustomContextMenu);
    treeView->setIconSize(QSize(14, 14));
    treeView->setUniformRowHeights(true);
    // Long labels get a horizontal scroll bar instead of being cut short.
    treeView->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    treeView->header()->setStretchLastSection(false);
    left->addWidget(treeView);

    treeLoadingLabel = new QLabel(Texts::TreeLoading, treeView->viewport());
    treeLoadingLabel->setObjectName(QStringLiteral("treeLoadingLabel"));
    treeLoadingLabel->move(6, 4);
    treeLoadingLabel->adjustSize();
    treeLoadingLabel->hide();

    treeContextMenu = new QMenu(treeView);
    treeContextMenu->setObjectName(QStringLiteral("treeContextMenu"));
    openFolderAction = treeContextMenu->addAction(Texts::PopupInitial);
    openFolderAction->setObjectName(QStringLiteral("openFolderAction"));
    treeContextMenu->addSeparator();
    buildStalePdfsAction = treeContextMenu->addAction(Texts::BuildStalePdfs);
    buildStalePdfsAction->setObjectName(QStringLiteral("buildStalePdfsAction"));
    buildAllPdfsAction = treeContextMenu->addAction(Texts::BuildAllPdfs);
    buildAllPdfsAction->setObjectName(QStringLiteral("buildAllPdfsAction"));
    treeContextMenu->addSeparator();
    addToWorksheetAction = treeContextMenu->addAction(Texts::AddToWorksheet);
    addToWorksheetAction->setObjectName(QStringLiteral("addToWorksheetAction"));
    showWorksheetAction = treeContextMenu->addAction(Texts::ShowWorksheet);
    showWorksheetAction->setObjectName(QStringLiteral("showWorksheetAction"));
    treeContextMenu->setFont(pixelFont(10)); // a popup is a window of its own and inherits no font

    // Right column: tool row over the content area.
    contentPanel = new QWidget(splitter);
    contentPanel->setObjectName(QStringLiteral("contentPanel"));
    auto *right = new QVBoxLayout(contentPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    toolRow = new QWidget(contentPanel);
    toolRow->setObjectName(QStringLiteral("toolRow"));
    toolRow->setFixedHeight(40);

    editModeGroup = new QGroupBox(Texts::EditGroup, toolRow);
    editModeGroup->setObjectName(QStringLiteral("editModeGroup"));
    editModeGroup->setGeometry(7, 4, 169, 29);
    // The caption sits on the frame's top line as in a classic radio group: a title
    // row of its own would leave the items no room in 29 pixels.
    editModeGroup->setStyleSheet(QStringLiteral(
        "QGroupBox#editModeGroup { border: 1px solid palette(mid); border-radius: 2px;"
        " margin-top: 5px; }"
        "QGroupBox#editModeGroup::title { subcontrol-origin: margin; left: 6px; padding: 0 2px; }"));
    editModeButtons = new QButtonGroup(editModeGroup);
    auto *radios = new QHBoxLayout(editModeGroup);
    radios->setContentsMargins(5, 7, 2, 1);
    radios->setSpacing(2);
    const QString items[] = {Texts::EditNo, Texts::EditIntern, Texts::EditExtern};
    for (int i = 0; i < 3; ++i) {
        auto *item = new QRadioButton(items[i], editModeGroup);
        item->setFont(pixelFont(10)); // the style sheet above would give them the default size
        editModeButtons->addButton(item, i);
        radios->addWidget(item);
    }
    editModeGroup->setEnabled(false);

    reloadFileButton = placedButton(toolRow, QStringLiteral("reloadFileButton"), Texts::ReloadFile, 182, 13, 92, 20);
    remakeOrSaveButton = placedButton(toolRow, QStringLiteral("remakeOrSaveButton"), Texts::PdfRemakeInitial, 280, 14, 117, 20);
    newEntryButton = placedButton(toolRow, QStringLiteral("newEntryButton"), Texts::NewEntry, 403, 13, 111, 20);
    reloadTreeButton = placedButton(toolRow, QStringLiteral("reloadTreeButton"), Texts::ReloadTree, 520, 13, 118, 20);
    helpButton = placedButton(toolRow, QStringLiteral("helpButton"), Texts::Help, 644, 14, 41, 20);
    right->addWidget(toolRow);

    contentArea = new QStackedWidget(contentPanel);
    contentArea->setObjectName(QStringLiteral("contentArea"));
    sourceEditor = new QPlainTextEdit(contentArea);
    sourceEditor->setObjectName(QStringLiteral("sourceEditor"));
    sourceEditor->setAccessibleName(QStringLiteral("Quelltext"));
    sourceEditor->setFont(pixelFont(15));
    sourceEditor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    sourceEditor->setTabChangesFocus(false); // Tab types a tab
    sourceEditor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    documentView = new PdfViewer(contentArea);
    documentView->setObjectName(QStringLiteral("documentView"));
    contentArea->addWidget(sourceEditor);
    contentArea->addWidget(documentView);
    contentArea->setCurrentWidget(sourceEditor);
    right->addWidget(contentArea);

    splitter->addWidget(treePanel);
    splitter->addWidget(contentPanel);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({306, 1234 - 306});

    // Tab order of the tool row.
    setTabOrder(editModeGroup, reloadFileButton);
    setTabOrder(reloadFileButton, remakeOrSaveButton);
    setTabOrder(remakeOrSaveButton, reloadTreeButton);
    setTabOrder(reloadTreeButton, helpButton);
    setTabOrder(helpButton, newEntryButton);

    reloadFileButton->setEnabled(false);
    remakeOrSaveButton->setEnabled(false);

    // Not the tree: a tree view that gets the focus without a current row makes its
    // first row current, and nothing is to be selected at start.
    searchEdit->setFocus();
}

void MainWindow::startUp(StartSequence::Environment env, MainWindowHooks hooks)
{
    m_programDir = env.programDir;
    StartSequence start(std::move(env), m_dialogs);
    start.setToolSearch(hooks.toolSearch);
    start.setScriptWriter(hooks.scriptWriter);
    m_values = start.run();

    m_tree.setRootDir(m_values.RootDir);
    m_model = new TreeModel(m_tree, TreeIcons(), this);
    treeView->setModel(m_model);
    // The view made a plain selection model in setModel; ours asks before changes.
    QItemSelectionModel *plain = treeView->selectionModel();
    m_selection = new GuardedSelectionModel(m_model, this);
    m_selection->setGuard([this](const QModelIndex &) { return onSelectionChanging(); });
    treeView->setSelectionModel(m_selection);
    delete plain;

    // Tasks are dragged from the tree onto the worksheet, whose uses the tooltips name.
    m_model->setDragMimeType(WorksheetWindow::TaskPathsMime);
    m_model->setToolTipSource([this](const TreeNode *node) { return m_usage.text(m_tree, node); });
    treeView->setDragEnabled(true);
    treeView->setDragDropMode(QAbstractItemView::DragOnly);
    worksheetWindow = new WorksheetWindow(m_values.RootDir, m_dialogs, this);
    worksheetWindow->setMaker([this](const Worksheet &sheet) { MakeSheet(sheet); });
    connectEvents();
    m_backgroundLoad = hooks.loadTreeInBackground;
    ReloadTree();
}

void MainWindow::connectEvents()
{
    connect(treeView, &QTreeView::expanded, this, &MainWindow::onTreeExpanded);
    connect(treeView, &QTreeView::collapsed, this, &MainWindow::onTreeCollapsed);
    connect(m_selection, &QItemSelectionModel::currentChanged, this, &MainWindow::currentNodeChanged);
    connect(treeView, &QWidget::customContextMenuRequested, this,
            &MainWindow::onTreeContextMenu);
    treeView->viewport()->installEventFilter(this);
    connect(openFolderAction, &QAction::triggered, this, &MainWindow::onOpenFolderTriggered);
    connect(addToWorksheetAction, &QAction::triggered, this, &MainWindow::onAddToWorksheetTriggered);
    connect(showWorksheetAction, &QAction::triggered, this, &MainWindow::onShowWorksheetTriggered);
    connect(buildStalePdfsAction, &QAction::triggered, this, &MainWindow::onBuildStalePdfsTriggered);
    connect(buildAllPdfsAction, &QAction::triggered, this, &MainWindow::onBuildAllPdfsTriggered);
    connect(reloadFileButton, &QPushButton::clicked, this, &MainWindow::onReloadFileClicked);
    connect(remakeOrSaveButton, &QPushButton::clicked, this, &MainWindow::onRemakeOrSaveClicked);
    connect(newEntryButton, &QPushButton::clicked, this, &MainWindow::onNewEntryOrCopyClicked);
    connect(reloadTreeButton, &QPushButton::clicked, this, &MainWindow::onReloadTreeClicked);
    connect(helpButton, &QPushButton::clicked, this, &MainWindow::onHelpClicked);
    connect(openCloseAllButton, &QPushButton::clicked, this, &MainWindow::onOpenCloseAllClicked);
    connect(searchButton, &QToolButton::clicked, this, &MainWindow::onSearchClicked);
    connect(searchEdit, &QLineEdit::returnPressed, this, &MainWindow::onSearchReturnPressed);
    connect(editModeButtons, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        // Runs only when the chosen item changes, not when it is chosen again.
        if (checked)
            onEditModeClicked();
    });
    connect(sourceEditor, &QPlainTextEdit::textChanged, this, &MainWindow::onSourceEditorChanged);
}

TreeNode *MainWindow::selectedNode() const
{
    return m_model->nodeOf(treeView->currentIndex());
}

bool MainWindow::selectNode(TreeNode *node)
{
    const QModelIndex index = m_model->indexOf(node);
    treeView->setCurrentIndex(index);
    return selectedNode() == node;
}

QString MainWindow::helpPage() const
{
    return HelpPagePath(m_values.RootDir, m_programDir);
}

void MainWindow::ReloadTree()
{
    sourceEditor->clear();
    editModeGroup->setEnabled(false);
    reloadFileButton->setEnabled(false);
    remakeOrSaveButton->setEnabled(false);
    newEntryButton->setText(Texts::NewEntry);
    LastSelected = nullptr;

    m_loadJob.reset(); // a load still running is given up
    if (!m_backgroundLoad) {
        CollectionTree loaded;
        loaded.setRootDir(m_tree.rootDir());
        const LoadReport report = LoadCollection(loaded);
        takeLoadedTree(loaded, report);
        return;
    }
    // Nothing is selected while the tree loads: the help page is in view meanwhile.
    contentArea->setCurrentWidget(documentView);
    documentView->showFile(helpPage());
    setTreeLoading(true);
    m_loadJob = std::make_unique<TreeLoadJob>(m_tree.rootDir());
    connect(m_loadJob.get(), &TreeLoadJob::finished, this, &MainWindow::onTreeLoadFinished);
    // At start the window comes first: the worker would only compete with putting it
    // on the screen. It starts once the window has been painted.
    if (m_paintedOnce)
        m_loadJob->start();
    else
        m_startLoadAfterPaint = true;
}

void MainWindow::startTreeLoadJob()
{
    if (m_loadJob)
        m_loadJob->start();
}

void MainWindow::onTreeLoadFinished()
{
    // The job is the sender and still on the call stack: let go of it afterwards.
    TreeLoadJob *job = m_loadJob.release();
    job->deleteLater();
    const std::unique_ptr<CollectionTree> loaded = job->takeTree();
    takeLoadedTree(*loaded, job->report());
}

void MainWindow::takeLoadedTree(CollectionTree &loaded, const LoadReport &report)
{
    // One reset for the whole tree: the view is redrawn once.
    m_model->beginBulkChange();
    m_tree.takeNodes(loaded);
    m_usage.load(m_values.RootDir);
    m_model->endBulkChange();
    treeView->collapseAll();
    treeView->scrollToTop();

    LastSelected = nullptr;
    FullCollapsed = true;
    openCloseAllButton->setText(Texts::TreeOpen);
    // Nothing is selected now: the help page in view rather than an empty editor.
    onHelpClicked();
    setTreeLoading(false);
    if (!report.skippedNames.isEmpty())
        m_dialogs.warning(Texts::SkippedNonUtf8Names(report.skippedNames));
    emit treeLoaded();
    const QList<std::function<void()>> actions = std::exchange(m_afterLoad, {});
    for (const auto &action : actions)
        action();
}

void MainWindow::setTreeLoading(bool loading)
{
    m_treeLoaded = !loading;
    if (loading)
        m_tree.clear(); // no node of the old tree stays reachable meanwhile
    treeLoadingLabel->setVisible(loading);
    for (QWidget *w : {static_cast<QWidget *>(openCloseAllButton), static_cast<QWidget *>(searchEdit),
                       static_cast<QWidget *>(searchButton), static_cast<QWidget *>(newEntryButton),
                       static_cast<QWidget *>(reloadTreeButton)})
        w->setEnabled(!loading);
}

void MainWindow::whenTreeLoaded(std::function<void()> action)
{
    if (m_treeLoaded)
        action();
    else
        m_afterLoad.append(std::move(action));
}

void MainWindow::currentNodeChanged(const QModelIndex &current)
{
    // A click first moves the current row and selects afterwards; the highlight
    // follows the current row at once so the two never disagree.
    if (current.isValid() && !m_selection->isSelected(current))
        m_selection->select(current, QItemSelectionModel::ClearAndSelect);
    onSelectionChanged(m_model->nodeOf(current));
}

bool MainWindow::onSelectionChanging()
{
    LastSelected = selectedNode();
    return DiscardCheck(LastSelected, sourceEditor->document()->isModified(), m_dialogs);
}

bool MainWindow::canClose()
{
    return onSelectionChanging();
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (!canClose()) {
        e->ignore();
        return;
    }
    QWidget::closeEvent(e);
}

void MainWindow::onSelectionChanged(TreeNode *node)
{
    newEntryButton->setEnabled(true);
    const SelectionKind kind = SelectionKindOf(node);
    if (kind == SelectionKind::NoNode) {
        documentView->showFile(helpPage());
        return;
    }
    const QString pdf = kind == SelectionKind::Task ? TaskPdf(node) : QString();
    // An unreadable source leaves everything else as it was.
    if (kind == SelectionKind::Source && !loadSource(node))
        return;

    const SelectionState state = SelectionState::forSelection(kind, !pdf.isEmpty(), m_values.noTeX);
    if (state.editorReadOnly)
        sourceEditor->setReadOnly(true);
    switch (state.editor) {
    case SelectionState::Editor::Cleared:
        sourceEditor->clear();
        break;
    case SelectionState::Editor::TwoEmptyLines:
        sourceEditor->setPlainText(QStringLiteral("\n"));
        break;
    case SelectionState::Editor::File: // loaded above
    case SelectionState::Editor::Unchanged:
        break;
    }
    if (state.front == SelectionState::Front::Document) {
        contentArea->setCurrentWidget(documentView);
        documentView->showFile(pdf);
    } else if (state.front == SelectionState::Front::Editor) {
        contentArea->setCurrentWidget(sourceEditor);
    }
    if (state.radioToNo)
        setRadioToNo();
    if (kind == SelectionKind::Source)
        applyScrollBarRule();

    // Loading and clearing the editor enabled remakeOrSaveButton on the way; the final states last.
    if (state.reloadFileEnabled)
        reloadFileButton->setEnabled(*state.reloadFileEnabled);
    if (state.remakeOrSaveCaption)
        remakeOrSaveButton->setText(*state.remakeOrSaveCaption);
    if (state.remakeOrSaveEnabled)
        remakeOrSaveButton->setEnabled(*state.remakeOrSaveEnabled);
    if (state.newEntryCaption)
        newEntryButton->setText(*state.newEntryCaption);
    newEntryButton->setEnabled(state.newEntryEnabled);
    if (state.radioEnabled)
        editModeGroup->setEnabled(*state.radioEnabled);
}

bool MainWindow::loadSource(const TreeNode *node)
{
    const QString path = ExcludeBackslash(NodePath(node));
    EditorFile file;
    QString error;
    if (!EditorFile::read(path, file, &error, CollectionLatexEncoding(m_values.RootDir))) {
        m_dialogs.warning(Texts::CannotReadFile(path, error));
        return false;
    }
    m_editorEncoding = file.encoding;
    m_editorShowOnly = !file.writable;
    if (editorText() != file.text)
        sourceEditor->setPlainText(file.text);
    sourceEditor->document()->setModified(false);
    // Editing it here would write it back altered; "extern" stays open to the user.
    editModeButtons->button(1)->setEnabled(file.writable);
    if (!file.writable)
        m_dialogs.warning(Texts::SourceReadOnly(path));
    return true;
}

void MainWindow::applyScrollBarRule()
{
    const bool bar = NeedsVerticalScrollBar(ShownLineCount(*sourceEditor),
                                            sourceEditor->fontMetrics().lineSpacing(),
                                            sourceEditor->viewport()->height());
    sourceEditor->setVerticalScrollBarPolicy(bar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

void MainWindow::setRadioToNo()
{
    // Checking the item that is already chosen changes nothing and runs nothing.
    editModeButtons->button(0)->setChecked(true);
}

void MainWindow::onEditModeClicked()
{
    switch (editModeButtons->checkedId()) {
    case 0:
        sourceEditor->setReadOnly(true);
        break;
    case 1:
        if (m_editorShowOnly) {
            setRadioToNo();
            break;
        }
        sourceEditor->setReadOnly(false);
        LastSelected = selectedNode();
        sourceEditor->setFocus();
        break;
    case 2:
        sourceEditor->setReadOnly(true);
        if (const TreeNode *node = selectedNode())
            OpenWithDesktop(m_desktopOpener, ExcludeBackslash(NodePath(node)), ShowNormal,
                            m_dialogs);
        break;
    default:
        break;
    }
}

void MainWindow::onSourceEditorChanged()
{
    remakeOrSaveButton->setEnabled(true);
}

void MainWindow::onReloadFileClicked()
{
    onSelectionChanged(selectedNode());
}

void MainWindow::onRemakeOrSaveClicked()
{
    if (remakeOrSaveButton->text() == Texts::SaveFile) {
        saveEditor();
        return;
    }
    // Text typed before anything was selected enables the button too; without a
    // selected task there is nothing to build.
    if (SelectionKindOf(selectedNode()) == SelectionKind::Task)
        RegeneratePdfs();
}

void MainWindow::RegeneratePdfs()
{
    PdfRegeneration regeneration(m_values, m_dialogs,
                                 {
                                     // Lets go of the task's PDF before Ghostscript rewrites it.
                                     [this] { onHelpClicked(); },
                                     [this] { onSelectionChanged(selectedNode()); },
                                 });
    // For a link task the node's path is its target's directory.
    regeneration.run(NodePath(selectedNode()));
}

void MainWindow::saveEditor()
{
    // After a reload of the tree the editor may take text while no file is shown.
    if (!LastSelected)
        return;
    const QString path = ExcludeBackslash(NodePath(LastSelected));
    if (m_editorShowOnly) {
        m_dialogs.warning(Texts::SourceReadOnly(path));
        return;
    }
    QString error;
    if (!EditorFile::write(path, EditorFile::fileText(editorText()),
                           m_editorEncoding, &error)) {
        // Text, mark and buttons stay, so the user can try again.
        m_dialogs.warning(Texts::CannotWriteFile(path, error));
        return;
    }
    sourceEditor->document()->setModified(false);
    contentArea->setCurrentWidget(sourceEditor);
    reloadFileButton->setEnabled(true);
    remakeOrSaveButton->setText(Texts::SaveFile);
    remakeOrSaveButton->setEnabled(false);
    newEntryButton->setText(Texts::CopyToClipboard);
}

void MainWindow::onNewEntryOrCopyClicked()
{
    if (newEntryButton->text() == Texts::NewEntry)
        NewEntry();
    else
        copyEditorText();
}

void MainWindow::NewEntry()
{
    TreeNode *selected = selectedNode();
    const int result = newEntryDialog->ask();
    const QString text = newEntryDialog->text();
    EntryCreator creator(m_tree, m_dialogs);
    EntryCreator::Outcome outcome;
    switch (result) {
    case EntryCreator::TopicBeside:
        outcome = creator.topicBeside(selected, text);
        break;
    case EntryCreator::TopicInside:
        outcome = creator.topicInside(selected, text);
        break;
    case EntryCreator::Task:
        outcome = creator.task(selected, text);
        break;
    case EntryCreator::Link:
        outcome = creator.link(selected, text, linkChooser->chooseTarget());
        break;
    default:
        return; // "gar nichts"
    }
    if (outcome.openSelected)
        expandWithAllBelow(selected);
    if (outcome.created) {
        selectNode(outcome.created);
        if (outcome.openCreated)
            expandWithAllBelow(outcome.created);
    }
    if (outcome.sort)
        m_tree.sortAll();
    if (outcome.created)
        treeView->scrollTo(m_model->indexOf(outcome.created));
}

void MainWindow::expandWithAllBelow(const TreeNode *node)
{
    if (!node)
        return;
    withColumnWidthOnHold([&] {
        std::function<void(const TreeNode *)> open = [&](const TreeNode *n) {
            if (!n->hasChildren())
                return;
            treeView->expand(m_model->indexOf(n));
            for (const auto &child : n->children())
                open(child.get());
        };
        open(node);
    });
}

QString MainWindow::editorText() const
{
    // Not toPlainText(): that one turns no-break spaces into blanks.
    QString text = sourceEditor->document()->toRawText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    text.replace(QChar::LineSeparator, u'\n');
    return text;
}

void MainWindow::copyEditorText()
{
    QGuiApplication::clipboard()->setText(editorText());
}

void MainWindow::onReloadTreeClicked()
{
    if (onSelectionChanging())
        ReloadTree();
}

void MainWindow::onHelpClicked()
{
    contentArea->setCurrentWidget(documentView);
    documentView->showFile(helpPage());
    documentView->repaint();
}

void MainWindow::withColumnWidthOnHold(const std::function<void()> &change)
{
    // Fitting the column to its labels after every single expansion makes opening
    // thousands of nodes take seconds; fit once afterwards.
    QHeaderView *header = treeView->header();
    header->setSectionResizeMode(QHeaderView::Interactive);
    change();
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
}

void MainWindow::collapseWholeTree()
{
    withColumnWidthOnHold([this] {
        m_tree.collapseAll();
        treeView->collapseAll();
    });
    FullCollapsed = true;
    openCloseAllButton->setText(Texts::TreeOpen);
}

void MainWindow::onOpenCloseAllClicked()
{
    if (FullCollapsed) {
        withColumnWidthOnHold([this] {
            m_tree.expandAll();
            treeView->expandAll();
        });
        FullCollapsed = false;
        openCloseAllButton->setText(Texts::TreeClose);
    } else {
        collapseWholeTree();
    }
}

void MainWindow::onSearchClicked()
{
    SearchTree(searchEdit->text());
}

void MainWindow::onSearchReturnPressed()
{
    SearchTree(searchEdit->text());
}

void MainWindow::SearchTree(const QString &text)
{
    if (m_tree.isEmpty() || text.isEmpty())
        return;
    collapseWholeTree();
    const QList<TreeNode *> matches = SearchMatches(m_tree, text);
    withColumnWidthOnHold([&] {
        for (const TreeNode *node : matches) {
            // Open the path down to the match; the match itself stays closed.
            QList<const TreeNode *> above;
            for (const TreeNode *p = node->parent(); p; p = p->parent())
                above.prepend(p);
            for (const TreeNode *p : above)
                treeView->expand(m_model->indexOf(p));
        }
    });
    // Scrolling to each match in turn ends where scrolling to the last one does.
    if (!matches.isEmpty())
        treeView->scrollTo(m_model->indexOf(matches.constLast()));
}

bool MainWindow::onTreeContextMenu(const QPoint &pos)
{
    const QModelIndex index = treeView->indexAt(pos);
    const TreeNode *node = m_model->nodeOf(index);
    if (!node)
        return false;
    // Runs the discard check; the entry names the node under the mouse either way. A
    // right mouse press has already tried to select this row (and asked, when there
    // were unsaved edits): one answer per click is enough.
    const bool pressedHere = m_rightPressed.isValid() && m_rightPressed == index;
    m_rightPressed = QPersistentModelIndex();
    if (!pressedHere)
        treeView->setCurrentIndex(index);
    m_popupPath = NodePath(node);
    QString caption = m_popupPath;
    openFolderAction->setText(caption.replace(u'&', QStringLiteral("&&")));
    addToWorksheetAction->setEnabled(IsTaskNode(node));
    // Topics and tasks only; a source node has no tasks below it.
    const SelectionKind kind = SelectionKindOf(node);
    for (QAction *build : {buildStalePdfsAction, buildAllPdfsAction}) {
        build->setVisible(kind == SelectionKind::Task || kind == SelectionKind::Other);
        build->setEnabled(!m_values.noTeX);
    }
    treeContextMenu->popup(treeView->viewport()->mapToGlobal(pos));
    return true;
}

bool MainWindow::eventFilter(QObject *watched, QEvent *e)
{
    if (watched == treeView->viewport() && e->type() == QEvent::MouseButtonPress) {
        const auto *press = static_cast<QMouseEvent *>(e);
        m_rightPressed = press->button() == Qt::RightButton
            ? QPersistentModelIndex(treeView->indexAt(press->position().toPoint()))
            : QPersistentModelIndex();
    }
    return QWidget::eventFilter(watched, e);
}

void MainWindow::onOpenFolderTriggered()
{
    if (m_popupPath.isEmpty())
        return;
    OpenWithDesktop(m_desktopOpener, ExcludeBackslash(m_popupPath), Show, m_dialogs);
}

void MainWindow::onAddToWorksheetTriggered()
{
    if (m_popupPath.isEmpty())
        return;
    // The node's path: for a link that is its target, which the worksheet keeps.
    worksheetWindow->addTaskPaths({m_popupPath});
    onShowWorksheetTriggered();
}

void MainWindow::onShowWorksheetTriggered()
{
    worksheetWindow->show();
    worksheetWindow->raise();
}

void MainWindow::MakeSheet(const Worksheet &sheet)
{
    if (errorReport)
        errorReport->close();
    // Lets go of the old sheet before it is replaced (Windows keeps open files).
    if (documentView->currentFile().startsWith(WorksheetMaker::SheetDir(m_values.RootDir, sheet.title)))
        onHelpClicked();
    const WorksheetMaker::Result result = WorksheetMaker(m_values, m_dialogs).run(sheet);
    if (result.built) {
        // The tooltips name the new sheet at once.
        m_usage.load(m_values.RootDir);
        contentArea->setCurrentWidget(documentView);
        documentView->showFile(result.sheetDir + WorksheetMaker::ProblemPdf);
    }
    if (!result.failures.isEmpty()) {
        errorReport = new ErrorReportWindow(result.failures, sheet.count(), this);
        connect(errorReport, &ErrorReportWindow::taskChosen, this, &MainWindow::selectTaskByDir);
        errorReport->show();
    }
}

void MainWindow::onBuildStalePdfsTriggered()
{
    BuildPdfsHere(false);
}

void MainWindow::onBuildAllPdfsTriggered()
{
    BuildPdfsHere(true);
}

void MainWindow::BuildPdfsHere(bool all)
{
    const TreeNode *start = nullptr;
    for (const TreeNode *node = m_tree.first(); node && !start; node = node->next()) {
        if (NodePath(node) == m_popupPath)
            start = node;
    }
    if (!start || m_values.noTeX)
        return;
    const QList<BatchTask> tasks = CollectBatchTasks(m_tree, start, !all);
    if (tasks.isEmpty()) {
        m_dialogs.message(Texts::NoTasksToBuild);
        return;
    }
    if (errorReport)
        errorReport->close();

    BatchTypesetter batch(m_values, m_dialogs);
    const BatchResult result = batch.run(tasks);

    // A task in view shows its new PDFs; a source with the user's edits is left alone.
    if (SelectionKindOf(selectedNode()) == SelectionKind::Task)
        onSelectionChanged(selectedNode());
    if (result.startFailed)
        return;
    if (!result.failures.isEmpty()) {
        errorReport = new ErrorReportWindow(result.failures, result.total, this);
        connect(errorReport, &ErrorReportWindow::taskChosen, this, &MainWindow::selectTaskByDir);
        errorReport->show();
    }
    // Always how many were made, how many failed and how long it took.
    if (result.canceled)
        m_dialogs.message(Texts::BatchCanceled(result.built, result.total));
    else if (!result.failures.isEmpty())
        m_dialogs.message(Texts::BatchSummary(result.built, FailedTaskCount(result.failures), result.milliseconds));
    else
        m_dialogs.message(Texts::BatchDone(result.built, result.milliseconds));
}

bool MainWindow::selectTaskByDir(const QString &dir)
{
    for (TreeNode *node = m_tree.first(); node; node = node->next()) {
        if (IsTaskNode(node) && NodePath(node) == dir) {
            const bool selected = selectNode(node);
            treeView->scrollTo(m_model->indexOf(node));
            return selected;
        }
    }
    return false;
}

void MainWindow::onTreeExpanded(const QModelIndex &index)
{
    m_tree.setExpanded(m_model->nodeOf(index), true);
}

void MainWindow::onTreeCollapsed(const QModelIndex &index)
{
    m_tree.setExpanded(m_model->nodeOf(index), false);
}

void MainWindow::onActivated()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    setGeometry(MainWindowPlacement(screen->availableGeometry()));
}

bool MainWindow::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Paint && !m_paintedOnce) {
        m_paintedOnce = true;
        if (std::exchange(m_startLoadAfterPaint, false))
            QMetaObject::invokeMethod(this, &MainWindow::startTreeLoadJob, Qt::QueuedConnection);
    }
    // Without a window manager nothing activates the window before the first click;
    // place it when it is first shown as well.
    if (e->type() == QEvent::WindowActivate || (e->type() == QEvent::Show && !m_placedOnce)) {
        const bool first = !m_placedOnce;
        m_placedOnce = true;
        onActivated();
        // Queued, so the placed window paints before a long generation starts.
        if (first && m_atFirstActivation)
            QMetaObject::invokeMethod(this, &MainWindow::runFirstActivationHook, Qt::QueuedConnection);
    }
    return handled;
}

void MainWindow::runFirstActivationHook()
{
    auto hook = std::exchange(m_atFirstActivation, nullptr);
    // The generators walk the tree: with a load still running they wait for it.
    if (hook)
        whenTreeLoaded([this, hook = std::move(hook)] { hook(*this); });
}
