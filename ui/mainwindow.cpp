#include "ui/mainwindow.h"

#include "session/collectionsession.h"
#include "ui/buildactions.h"
#include "ui/collectionkeeping.h"
#include "ui/contentpanel.h"
#include "ui/documentview.h"
#include "ui/icons.h"
#include "ui/mainmenu.h"
#include "ui/vcsmenu.h"
#include "ui/protocolwindow.h"
#include "ui/sourceeditor.h"
#include "ui/worksheetwindow.h"
#include "ui/selectionstate.h"
#include "ui/sourcepane.h"
#include "ui/treemodel.h"
#include "ui/treepanel.h"
#include "ui/windowcommands.h"
#include "ui/windowmemory.h"
#include "ui/windowplacer.h"
#include "util/dialogs.h"
#include "util/texts.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QMenuBar>
#include <QSplitter>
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
    m_commands = new WindowCommands(this);
    m_atFirstActivation = std::move(hooks.atFirstActivation);
    m_memoryFile = hooks.windowMemoryFile;
    m_session = new CollectionSession(m_dialogs, this);
    m_session->start(std::move(env), hooks.toolSearch, hooks.scriptWriter, hooks.loadTreeInBackground);
    m_model = new TreeModel(m_session->tree(), TreeIcons(), this);
    m_model->setToolTipSource([this](const TreeNode *node) {
        return m_session->worksheetUsage().text(m_session->tree(), node);
    });
    buildLayout();
    connectParts();
    m_menu = new MainMenu(*this);
    static_cast<QVBoxLayout *>(layout())->setMenuBar(m_menu->bar());
    AddVersionMenu(*this);
    m_placer = std::make_unique<WindowPlacer>(*this, WindowMemory(m_memoryFile).restore(*this, *m_splitter));
    m_menu->refresh();
    m_session->reload();
    // Where the last session left off: its open topics and its selection, where they still are.
    whenTreeLoaded([this] {
        m_treePanel->restoreViewState(WindowMemory(m_memoryFile).treeView(m_session->tree().rootDir()));
    });
    // The tree waits while its nodes are in use: unsaved text, a question, a menu.
    if (hooks.followDiskChanges) {
        m_session->followDisk([this] {
            return !m_sourcePane->isModified() && !QApplication::activeModalWidget()
                && !QApplication::activePopupWidget();
        });
    }
}

MainWindow::~MainWindow()
{
    // The views read the model, the model the session's tree: let go of them first.
    m_treePanel->treeView()->setModel(nullptr);
    delete m_model;
    m_model = nullptr;
    delete m_session;
    m_session = nullptr;
}

void MainWindow::setDesktopOpener(const QString &program)
{
    m_treePanel->setDesktopOpener(program);
    m_content->setDesktopOpener(program);
}

void MainWindow::buildLayout()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_splitter);

    m_treePanel = new TreePanel(m_session->tree(), m_model, m_dialogs, m_splitter);

    m_content = new ContentPanel(*m_session, *m_commands, m_dialogs, m_splitter);
    m_sourcePane = m_content->sourcePane();
    m_documentView = m_content->documentView();

    m_splitter->addWidget(m_treePanel);
    m_splitter->addWidget(m_content);
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({306, 1234 - 306});

    m_buildActions = new BuildActions(*m_session, *m_treePanel, *m_documentView, m_dialogs, this);
    m_keeping = new CollectionKeeping(this, *m_treePanel, *m_session);

    orderTabChain({m_treePanel, m_content->toolRow(), m_sourcePane, m_documentView});

    // Not the tree: a tree view that gets the focus without a current row makes its
    // first row current, and nothing is to be selected at start. (No focus proxy: Tab
    // would jump from the panel to it, past the button before it.)
    m_treePanel->searchEdit()->setFocus();
}

void MainWindow::orderTabChain(const QList<QWidget *> &parts)
{
    // Widgets moved between parents while the window was built keep their place in
    // the chain of their first parent. Tab goes through the window as it reads: part
    // after part, each in its own order.
    QList<QWidget *> order;
    for (QWidget *part : parts) {
        for (QWidget *w = nextInFocusChain(); w != this; w = w->nextInFocusChain()) {
            if ((w->focusPolicy() & Qt::TabFocus) && part->isAncestorOf(w))
                order.append(w);
        }
    }
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order.at(i - 1), order.at(i));
}

void MainWindow::connectParts()
{
    m_treePanel->setSelectionGuard([this] { return canLeaveSelection(); });
    m_sourcePane->setSelectedNode([this] { return selectedNode(); });
    connect(m_treePanel, &TreePanel::nodeChanged, this, &MainWindow::onSelectionChanged);
    connect(m_sourcePane, &SourcePane::edited, this, [this] { m_commands->remakeOrSave->setEnabled(true); });
    connect(m_session, &CollectionSession::loadStarted, this, &MainWindow::onLoadStarted);
    // One reset for the whole tree: the view is redrawn once.
    connect(m_session, &CollectionSession::treeAboutToBeTaken, m_model, &TreeModel::beginBulkChange);
    connect(m_session, &CollectionSession::treeTaken, this, &MainWindow::onTreeTaken);
    connect(m_session, &CollectionSession::treeLoaded, this, &MainWindow::treeLoaded);
    connect(m_session, &CollectionSession::rootChanged, this, [this] {
        m_buildActions->worksheetWindow()->setRootDir(m_session->values().RootDir);
        if (m_protocol)
            m_protocol->hide();
    });
    connect(m_session, &CollectionSession::fileChangedOnDisk, m_sourcePane,
            &SourcePane::offerReloadAfterOutsideChange);
    // Ctrl+F from the tree finds in what the content area shows.
    m_content->findFrom(m_treePanel);
    connect(m_session, &CollectionSession::diskChangeAboutToBeTaken, m_treePanel, &TreePanel::holdViewState);
    connect(m_session, &CollectionSession::diskChangeTaken, m_treePanel, &TreePanel::restoreHeldViewState);
    connect(m_keeping, &CollectionKeeping::collectionChanged, m_buildActions->worksheetWindow(),
            &WorksheetWindow::reload);
    connect(m_keeping, &CollectionKeeping::sourceLineWanted, m_content, &ContentPanel::showSourceLine);
    connect(m_buildActions, &BuildActions::letGoOfDocument, this, &MainWindow::showHelp);
    connect(m_buildActions, &BuildActions::selectionOutdated, this, &MainWindow::reloadFile);
    connect(m_buildActions, &BuildActions::documentMade, m_content, &ContentPanel::showDocument);
    connect(m_buildActions, &BuildActions::sourceLineWanted, this, &MainWindow::openSourceAt);
    const WindowCommands &c = *m_commands;
    connect(c.reloadFile, &QAction::triggered, this, &MainWindow::reloadFile);
    connect(c.remakeOrSave, &QAction::triggered, this, &MainWindow::remakeOrSave);
    // A disabled action is not triggered: save and new entry only while the tool row offers them.
    connect(c.save, &QAction::triggered, this, &MainWindow::saveFile);
    connect(c.rebuildTask, &QAction::triggered, this, &MainWindow::rebuildSelectedTask);
    connect(c.protocol, &QAction::triggered, this, &MainWindow::showProtocol);
    connect(c.newEntryOrCopy, &QAction::triggered, this, &MainWindow::newEntryOrCopy);
    connect(c.newEntry, &QAction::triggered, this, &MainWindow::newEntry);
    connect(c.reloadTree, &QAction::triggered, this, &MainWindow::reloadTree);
    connect(c.help, &QAction::triggered, this, &MainWindow::showHelp);
    // Closing runs the discard check.
    connect(c.quit, &QAction::triggered, this, &QWidget::close);
    connect(m_sourcePane, &SourcePane::modifiedChanged, this, &MainWindow::showEditedMark);
    connect(m_sourcePane, &SourcePane::reloadWanted, this, &MainWindow::reloadFile);
}

void MainWindow::showEditedMark(bool modified, const QString &fileName)
{
    // Every task has an Aufgabe.tex: the title names the task too.
    const TreeNode *task = selectedTask();
    const QString name = task ? fileName + QStringLiteral(" (") + task->label + u')' : fileName;
    setWindowTitle(modified ? Texts::EditedTitle(name) : Texts::MainCaption);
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
    m_content->showSourceLine(line); // ready to type the fix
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
    m_session->rebuildPdfs(task);
}

void MainWindow::showProtocol()
{
    const TreeNode *task = selectedTask();
    if (!m_protocol)
        m_protocol = new ProtocolWindow(this);
    m_protocol->showProtocol(m_session->protocolOf(task));
}

void MainWindow::showEditorInFront()
{
    m_content->showEditor();
}

void MainWindow::onLoadStarted()
{
    // Nothing is selected while the tree loads: the help page is in view meanwhile.
    m_content->showHelp();
    m_treePanel->setLoading(true);
    m_commands->newEntryOrCopy->setEnabled(false);
    m_commands->reloadTree->setEnabled(false);
}

void MainWindow::onTreeTaken()
{
    m_model->endBulkChange();
    m_sourcePane->setRootDir(m_session->values().RootDir, m_session->latexEncoding());
    m_treePanel->resetView();
    m_sourcePane->setLastSelected(nullptr);
    // Nothing is selected now: the help page in view rather than an empty editor.
    showHelp();
    m_treePanel->setLoading(false);
    m_commands->newEntryOrCopy->setEnabled(true);
    m_commands->reloadTree->setEnabled(true);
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
    if (m_session->isTreeLoaded()) // a tree still loading would forget the last one's state
        WindowMemory(m_memoryFile).saveTreeView(m_session->tree().rootDir(), m_treePanel->viewState());
    QWidget::closeEvent(e);
}

void MainWindow::onSelectionChanged(TreeNode *node)
{
    WindowCommands &c = *m_commands;
    c.newEntryOrCopy->setEnabled(true);
    const SelectionKind kind = SelectionKindOf(node);
    m_session->watchFile(kind == SelectionKind::Source ? node->path() : QString());
    // F9 in the menu as on the keyboard: while there is a task to build.
    c.rebuildTask->setEnabled(selectedTask() != nullptr && !values().noTeX);
    if (kind == SelectionKind::NoNode) {
        m_documentView->showHelp();
        c.protocol->setEnabled(false);
        return;
    }
    // An unreadable source leaves everything else as it was.
    const std::optional<SelectionState> state = m_content->showSelection(node, values().noTeX);
    if (!state)
        return;

    // Loading and clearing the editor enabled the PDF/save button on the way; the final states last.
    c.show(*state);
    c.protocol->setEnabled(selectedTask() != nullptr);
    m_menu->refresh();
}

void MainWindow::reloadFile()
{
    onSelectionChanged(selectedNode());
}

void MainWindow::remakeOrSave()
{
    if (m_commands->offersSave()) {
        saveFile();
        return;
    }
    // Text typed before anything was selected enables the button too; without a
    // selected task there is nothing to build.
    if (SelectionKindOf(selectedNode()) == SelectionKind::Task)
        m_session->rebuildPdfs(selectedNode());
}

void MainWindow::saveFile()
{
    if (!m_sourcePane->save())
        return;
    m_content->showEditor();
    m_commands->reloadFile->setEnabled(true);
    m_commands->offerSave();
    m_commands->remakeOrSave->setEnabled(false);
    m_commands->offerCopy();
    m_menu->refresh();
}

void MainWindow::newEntryOrCopy()
{
    if (m_commands->offersNewEntry())
        newEntry();
    else
        m_sourcePane->copyToClipboard();
}

void MainWindow::newEntry()
{
    m_keeping->newEntry();
}

void MainWindow::reloadTree()
{
    if (!canLeaveSelection())
        return;
    releaseSelection();
    m_session->reload();
}

bool MainWindow::openCollection(const QString &root, bool asked)
{
    if (!asked && !canLeaveSelection())
        return false;
    releaseSelection();
    m_session->openRoot(root);
    return true;
}

void MainWindow::releaseSelection()
{
    m_sourcePane->editor()->clear();
    showEditedMark(false, QString());
    m_sourcePane->editModeGroup()->setEnabled(false);
    m_commands->reloadFile->setEnabled(false);
    m_commands->remakeOrSave->setEnabled(false);
    m_commands->offerNewEntry();
    m_sourcePane->setLastSelected(nullptr);
    m_menu->refresh();
}

void MainWindow::showHelp()
{
    m_content->showHelp();
    m_documentView->repaint();
}

bool MainWindow::event(QEvent *e)
{
    const bool handled = QWidget::event(e);
    if (e->type() == QEvent::Paint)
        m_session->windowPainted();
    // Queued, so the placed window paints before a long generation starts.
    if (m_placer->handle(e) && m_atFirstActivation)
        QMetaObject::invokeMethod(this, &MainWindow::runFirstActivationHook, Qt::QueuedConnection);
    return handled;
}

void MainWindow::runFirstActivationHook()
{
    auto hook = std::exchange(m_atFirstActivation, nullptr);
    // The generators walk the tree: with a load still running they wait for it.
    if (hook)
        whenTreeLoaded([this, hook = std::move(hook)] { hook(*this); });
}
