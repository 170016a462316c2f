#include "ui/mainwindow.h"

#include "collection/entrycreator.h"
#include "ui/buildactions.h"
#include "ui/collectionkeeping.h"
#include "ui/collectionsession.h"
#include "typeset/desktopopener.h"
#include "ui/documentview.h"
#include "ui/editorpanel.h"
#include "ui/flowlayout.h"
#include "ui/icons.h"
#include "ui/linktargetchooser.h"
#include "ui/mainmenu.h"
#include "ui/vcsmenu.h"
#include "ui/newentrydialog.h"
#include "ui/pdfviewer.h"
#include "ui/placement.h"
#include "ui/protocolwindow.h"
#include "ui/sourceeditor.h"
#include "ui/worksheetwindow.h"
#include "ui/selectionstate.h"
#include "ui/sourcepane.h"
#include "ui/treepanel.h"
#include "ui/windowmemory.h"
#include "util/dialogs.h"
#include "util/texts.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <utility>

MainWindow::MainWindow(StartSequence::Environment env, Dialogs &dialogs, MainWindowHooks hooks, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("MainWindow"));
    setWindowTitle(Texts::MainCaption);
    setWindowIcon(ApplicationIcon());
    resize(1234, 814);
    m_atFirstActivation = std::move(hooks.atFirstActivation);
    m_memoryFile = hooks.windowMemoryFile;
    m_session = new CollectionSession(m_dialogs, this);
    m_session->start(std::move(env), hooks.toolSearch, hooks.scriptWriter, hooks.loadTreeInBackground);
    buildLayout();
    connectParts();
    buildMenu();
    m_restored = WindowMemory(m_memoryFile).restore(*this, *m_splitter);
    m_newEntryDialog = new NewEntryDialog(this);
    m_linkChooser = new LinkTargetChooser(m_session->tree(), this);
    m_menu->refresh();
    m_session->reload();
}

MainWindow::~MainWindow()
{
    // The views read the session's model and tree: let go of them first.
    m_treePanel->treeView()->setModel(nullptr);
    delete m_session;
    m_session = nullptr;
}

ProgramValues &MainWindow::values()
{
    return m_session->values();
}

CollectionTree &MainWindow::tree()
{
    return m_session->tree();
}

TreeModel *MainWindow::model() const
{
    return m_session->model();
}

TreeNode *MainWindow::selectedNode() const
{
    return m_treePanel->selectedNode();
}

bool MainWindow::selectNode(TreeNode *node)
{
    return m_treePanel->selectNode(node);
}

void MainWindow::whenTreeLoaded(std::function<void()> action)
{
    m_session->whenTreeLoaded(std::move(action));
}

bool MainWindow::isTreeLoaded() const
{
    return m_session->isTreeLoaded();
}

void MainWindow::setDesktopOpener(const QString &program)
{
    m_desktopOpener = program;
    m_treePanel->setDesktopOpener(program);
    m_sourcePane->setDesktopOpener(program);
}

void MainWindow::buildLayout()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_splitter);

    m_treePanel = new TreePanel(m_session->tree(), m_session->model(), m_dialogs, m_splitter);

    auto *contentPanel = new QWidget(m_splitter);
    contentPanel->setObjectName(QStringLiteral("contentPanel"));
    m_sourcePane = new SourcePane(m_dialogs, contentPanel);
    m_sourcePane->setRootDir(m_session->values().RootDir);
    m_documentView = new DocumentView(contentPanel);
    m_documentView->setHelpPage(m_session->helpPage());
    auto *right = new QVBoxLayout(contentPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(buildToolRow());
    m_contentArea = new QStackedWidget(contentPanel);
    m_contentArea->setObjectName(QStringLiteral("contentArea"));
    m_contentArea->addWidget(m_sourcePane);
    m_contentArea->addWidget(m_documentView);
    m_contentArea->setCurrentWidget(m_sourcePane);
    right->addWidget(m_contentArea, 1);

    m_splitter->addWidget(m_treePanel);
    m_splitter->addWidget(contentPanel);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({306, 1234 - 306});

    m_buildActions = new BuildActions(*m_session, *m_treePanel, *m_documentView, m_dialogs, this);
    buildKeeping();

    // Not the tree: a tree view that gets the focus without a current row makes its
    // first row current, and nothing is to be selected at start.
    m_treePanel->setFocus();
}

void MainWindow::buildKeeping()
{
    CollectionKeeping::Window keep;
    keep.window = this;
    keep.treeView = m_treePanel->treeView();
    keep.model = m_session->model();
    keep.tree = &m_session->tree();
    keep.dialogs = &m_dialogs;
    keep.contextMenu = m_treePanel->contextMenu();
    keep.select = [this](TreeNode *node) { return m_treePanel->selectNode(node); };
    keep.showSourceLine = [this](int line, int start, int length) {
        showInFront(m_sourcePane);
        m_sourcePane->showLine(line, start, length);
    };
    keep.changed = [this] {
        m_session->reloadUsage();
        m_buildActions->worksheetWindow()->reload();
    };
    m_keeping = new CollectionKeeping(keep);
    connect(m_treePanel, &TreePanel::fullTextRequested, m_keeping, &CollectionKeeping::openFullTextSearch);
}

QWidget *MainWindow::buildToolRow()
{
    auto *toolRow = new QWidget(this);
    toolRow->setObjectName(QStringLiteral("toolRow"));
    // Wraps onto a second row in a narrow window rather than cutting buttons off.
    auto *row = new FlowLayout(toolRow);
    row->setContentsMargins(6, 2, 6, 4);
    auto button = [toolRow, row](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, toolRow);
        b->setObjectName(QLatin1String(name));
        row->addWidget(b);
        return b;
    };
    row->addWidget(m_sourcePane->editModeGroup());
    m_reloadFile = button("reloadFileButton", Texts::ReloadFile);
    m_remakeOrSave = button("remakeOrSaveButton", Texts::PdfRemakeInitial);
    m_newEntry = button("newEntryButton", Texts::NewEntry);
    m_reloadTree = button("reloadTreeButton", Texts::ReloadTree);
    m_help = button("helpButton", Texts::Help);
    m_protocolButton = button("protocolButton", Texts::ProtocolButton);
    m_protocolButton->setEnabled(false);

    setTabOrder(m_sourcePane->editModeGroup(), m_reloadFile);
    setTabOrder(m_reloadFile, m_remakeOrSave);
    setTabOrder(m_remakeOrSave, m_reloadTree);
    setTabOrder(m_reloadTree, m_help);
    setTabOrder(m_help, m_newEntry);
    m_reloadFile->setEnabled(false);
    m_remakeOrSave->setEnabled(false);
    return toolRow;
}

void MainWindow::connectParts()
{
    m_treePanel->setSelectionGuard([this] { return canLeaveSelection(); });
    m_sourcePane->setSelectedNode([this] { return selectedNode(); });
    connect(m_treePanel, &TreePanel::nodeChanged, this, &MainWindow::onSelectionChanged);
    connect(m_sourcePane, &SourcePane::edited, this, [this] { m_remakeOrSave->setEnabled(true); });
    connect(m_session, &CollectionSession::loadStarted, this, &MainWindow::onLoadStarted);
    connect(m_session, &CollectionSession::treeTaken, this, &MainWindow::onTreeTaken);
    connect(m_session, &CollectionSession::treeLoaded, this, &MainWindow::treeLoaded);
    connect(m_buildActions, &BuildActions::letGoOfDocument, this, &MainWindow::showHelp);
    connect(m_buildActions, &BuildActions::selectionOutdated, this, &MainWindow::reloadFile);
    connect(m_buildActions, &BuildActions::documentMade, this, &MainWindow::showDocument);
    connect(m_reloadFile, &QPushButton::clicked, this, &MainWindow::reloadFile);
    connect(m_remakeOrSave, &QPushButton::clicked, this, &MainWindow::remakeOrSave);
    connect(m_newEntry, &QPushButton::clicked, this, &MainWindow::newEntryOrCopy);
    connect(m_reloadTree, &QPushButton::clicked, this, &MainWindow::reloadTree);
    connect(m_help, &QPushButton::clicked, this, &MainWindow::showHelp);
    connect(m_protocolButton, &QPushButton::clicked, this, &MainWindow::showProtocol);
    connect(m_sourcePane, &SourcePane::modifiedChanged, this, &MainWindow::showEditedMark);
    connect(m_sourcePane, &SourcePane::reloadWanted, this, &MainWindow::reloadFile);
    connect(m_buildActions, &BuildActions::sourceLineWanted, this, &MainWindow::openSourceAt);
    connect(m_documentView->viewer(), &PdfViewer::openExternallyRequested, this,
            [this](const QString &path) { OpenWithDesktop(m_desktopOpener, path, ShowNormal, m_dialogs); });
}

void MainWindow::showEditedMark(bool modified, const QString &fileName)
{
    setWindowTitle(modified ? Texts::EditedTitle(fileName) : Texts::MainCaption);
}

const TreeNode *MainWindow::selectedTask() const
{
    const TreeNode *node = selectedNode();
    if (SelectionKindOf(node) == SelectionKind::Source)
        node = node->parent();
    return IsTaskNode(node) ? node : nullptr;
}

bool MainWindow::openSourceAt(const QString &path, int line)
{
    if (!m_treePanel->selectSourceByPath(path))
        return false;
    showInFront(m_sourcePane);
    m_sourcePane->showLine(line); // ready to type the fix
    return true;
}

void MainWindow::rebuildSelectedTask()
{
    const TreeNode *task = selectedTask();
    if (!task || values().noTeX)
        return;
    if (SelectionKindOf(selectedNode()) == SelectionKind::Source && m_sourcePane->isModified()) {
        saveFile();
        if (m_sourcePane->isModified())
            return; // not saved: the old text would be typeset
    }
    m_buildActions->regeneratePdfsOf(task);
}

void MainWindow::showProtocol()
{
    const TreeNode *task = selectedTask();
    if (!m_protocol)
        m_protocol = new ProtocolWindow(this);
    m_protocol->showProtocol(task ? m_buildActions->protocolOf(NodePath(task)) : QString());
}

void MainWindow::buildMenu()
{
    m_menu = new MainMenu(*this);
    static_cast<QVBoxLayout *>(layout())->setMenuBar(m_menu->bar());
    addVersionMenu(*this);
}

bool MainWindow::canSave() const
{
    return m_remakeOrSave->isEnabled() && m_remakeOrSave->text() == Texts::SaveFile;
}

void MainWindow::showEditorInFront()
{
    showInFront(m_sourcePane);
}

void MainWindow::showInFront(QWidget *side)
{
    m_contentArea->setCurrentWidget(side);
}

void MainWindow::showDocument(const QString &pdf)
{
    showInFront(m_documentView);
    m_documentView->showFile(pdf);
}

void MainWindow::onLoadStarted()
{
    // Nothing is selected while the tree loads: the help page is in view meanwhile.
    showInFront(m_documentView);
    m_documentView->showHelp();
    m_treePanel->setLoading(true);
    m_newEntry->setEnabled(false);
    m_reloadTree->setEnabled(false);
}

void MainWindow::onTreeTaken()
{
    m_treePanel->resetView();
    m_sourcePane->setLastSelected(nullptr);
    // Nothing is selected now: the help page in view rather than an empty editor.
    showHelp();
    m_treePanel->setLoading(false);
    m_newEntry->setEnabled(true);
    m_reloadTree->setEnabled(true);
}

bool MainWindow::canLeaveSelection()
{
    return m_sourcePane->mayLeave(selectedNode());
}

void MainWindow::closeEvent(QCloseEvent *e)
{
    if (!canLeaveSelection()) {
        e->ignore();
        return;
    }
    WindowMemory(m_memoryFile).save(*this, *m_splitter);
    QWidget::closeEvent(e);
}

void MainWindow::onSelectionChanged(TreeNode *node)
{
    m_newEntry->setEnabled(true);
    const SelectionKind kind = SelectionKindOf(node);
    if (kind == SelectionKind::NoNode) {
        m_documentView->showHelp();
        m_protocolButton->setEnabled(false);
        return;
    }
    const QString pdf = kind == SelectionKind::Task ? TaskPdf(node) : QString();
    // An unreadable source leaves everything else as it was.
    if (kind == SelectionKind::Source && !m_sourcePane->loadSource(node))
        return;

    QPlainTextEdit *editor = m_sourcePane->editor();
    const SelectionState state = SelectionState::forSelection(kind, !pdf.isEmpty(), values().noTeX);
    if (state.editorReadOnly)
        editor->setReadOnly(true);
    switch (state.editor) {
    case SelectionState::Editor::Cleared:
        editor->clear();
        // An emptied editor holds no edit; the document drops its modified flag without
        // a signal, so the title's mark goes here.
        showEditedMark(false, QString());
        break;
    case SelectionState::Editor::TwoEmptyLines:
        editor->setPlainText(QStringLiteral("\n"));
        showEditedMark(false, QString());
        break;
    case SelectionState::Editor::File: // loaded above
    case SelectionState::Editor::Unchanged:
        break;
    }
    if (state.front == SelectionState::Front::Document)
        showDocument(pdf);
    else if (state.front == SelectionState::Front::Editor)
        showInFront(m_sourcePane);
    if (state.radioToNo)
        m_sourcePane->setModeToNo();
    if (kind == SelectionKind::Source)
        m_sourcePane->applyScrollBarRule();

    // Loading and clearing the editor enabled the PDF/save button on the way; the final states last.
    if (state.reloadFileEnabled)
        m_reloadFile->setEnabled(*state.reloadFileEnabled);
    if (state.remakeOrSaveCaption)
        m_remakeOrSave->setText(*state.remakeOrSaveCaption);
    if (state.remakeOrSaveEnabled)
        m_remakeOrSave->setEnabled(*state.remakeOrSaveEnabled);
    if (state.newEntryCaption)
        m_newEntry->setText(*state.newEntryCaption);
    m_newEntry->setEnabled(state.newEntryEnabled);
    if (state.radioEnabled)
        m_sourcePane->editModeGroup()->setEnabled(*state.radioEnabled);
    m_protocolButton->setEnabled(selectedTask() != nullptr);
    m_menu->refresh();
}

void MainWindow::reloadFile()
{
    onSelectionChanged(selectedNode());
}

void MainWindow::remakeOrSave()
{
    if (m_remakeOrSave->text() == Texts::SaveFile) {
        saveFile();
        return;
    }
    // Text typed before anything was selected enables the button too; without a
    // selected task there is nothing to build.
    if (SelectionKindOf(selectedNode()) == SelectionKind::Task)
        m_buildActions->regeneratePdfs();
}

void MainWindow::saveFile()
{
    if (!m_sourcePane->save())
        return;
    showInFront(m_sourcePane);
    m_reloadFile->setEnabled(true);
    m_remakeOrSave->setText(Texts::SaveFile);
    m_remakeOrSave->setEnabled(false);
    m_newEntry->setText(Texts::CopyToClipboard);
    m_menu->refresh();
}

void MainWindow::newEntryOrCopy()
{
    if (m_newEntry->text() == Texts::NewEntry)
        newEntry();
    else
        m_sourcePane->copyToClipboard();
}

void MainWindow::newEntry()
{
    TreeNode *selected = selectedNode();
    const int result = m_newEntryDialog->ask();
    const QString text = m_newEntryDialog->text();
    EntryCreator creator(tree(), m_dialogs);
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
        outcome = creator.link(selected, text, m_linkChooser->chooseTarget());
        break;
    default:
        return; // "gar nichts"
    }
    if (outcome.openSelected)
        m_treePanel->expandWithAllBelow(selected);
    if (outcome.created) {
        selectNode(outcome.created);
        if (outcome.openCreated)
            m_treePanel->expandWithAllBelow(outcome.created);
    }
    if (outcome.sort)
        tree().sortAll();
    if (outcome.created)
        m_treePanel->scrollToNode(outcome.created);
}

void MainWindow::reloadTree()
{
    if (!canLeaveSelection())
        return;
    m_sourcePane->editor()->clear();
    showEditedMark(false, QString());
    m_sourcePane->editModeGroup()->setEnabled(false);
    m_reloadFile->setEnabled(false);
    m_remakeOrSave->setEnabled(false);
    m_newEntry->setText(Texts::NewEntry);
    m_sourcePane->setLastSelected(nullptr);
    m_menu->refresh();
    m_session->reload();
}

void MainWindow::showHelp()
{
    showInFront(m_documentView);
    m_documentView->showHelp();
    m_documentView->repaint();
}

void MainWindow::onActivated(bool first)
{
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QList<QRect> workAreas;
    for (const QScreen *each : QGuiApplication::screens())
        workAreas << each->availableGeometry();
    if (!NeedsPlacement(first, m_restored, frameGeometry(), workAreas))
        return;
    // The rule places the frame; the title bar and borders come off the inside. Until
    // the window manager has said how wide its frame is, that is not known: place
    // again once it is.
    const QMargins frame = FrameMargins(*this);
    m_frameUnknown = frame.isNull();
    const QRect place = MainWindowPlacement(screen->availableGeometry());
    QRect inside = place.marginsRemoved(frame);
    inside.setSize(inside.size().expandedTo(minimumSizeHint()));
    setGeometry(inside);
}

bool MainWindow::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    switch (e->type()) {
    case QEvent::Paint:
        m_session->windowPainted();
        break;
    case QEvent::Show:
        // Without a window manager nothing activates the window before the first click:
        // it is placed when first shown.
        if (std::exchange(m_placedOnce, true))
            break;
        onActivated(true);
        // Queued, so the placed window paints before a long generation starts.
        if (m_atFirstActivation)
            QMetaObject::invokeMethod(this, &MainWindow::runFirstActivationHook, Qt::QueuedConnection);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        if (m_frameUnknown && !FrameMargins(*this).isNull())
            onActivated(true);
        break;
    case QEvent::WindowActivate:
        onActivated(!std::exchange(m_activatedOnce, true));
        break;
    default:
        break;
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
