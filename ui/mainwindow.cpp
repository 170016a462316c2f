#include "ui/mainwindow.h"

#include "session/collectionsession.h"
#include "ui/buildactions.h"
#include "ui/collectionkeeping.h"
#include "typeset/desktopopener.h"
#include "ui/documentview.h"
#include "ui/editorpanel.h"
#include "ui/findbar.h"
#include "ui/icons.h"
#include "ui/linktargetchooser.h"
#include "ui/mainmenu.h"
#include "ui/vcsmenu.h"
#include "ui/newentrydialog.h"
#include "ui/pdfviewer.h"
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
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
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
    addVersionMenu(*this);
    m_placer = std::make_unique<WindowPlacer>(*this, WindowMemory(m_memoryFile).restore(*this, *m_splitter));
    m_newEntryDialog = new NewEntryDialog(this);
    m_linkChooser = new LinkTargetChooser(m_session->tree(), this);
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
    m_desktopOpener = program;
    m_treePanel->setDesktopOpener(program);
    m_sourcePane->setDesktopOpener(program);
}

namespace {

// Shown while a task's PDFs are made: a label and a busy bar under the tool row, so the
// pane keeps what it shows meanwhile.
QWidget *rebuildProgressLine(QWidget *parent)
{
    auto *line = new QWidget(parent);
    line->setObjectName(QStringLiteral("rebuildProgress"));
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(6, 0, 6, 2);
    layout->addWidget(new QLabel(Texts::PdfNotice, line));
    auto *bar = new QProgressBar(line);
    bar->setRange(0, 0); // no steps to count: busy until the programs end
    bar->setTextVisible(false);
    bar->setAccessibleName(Texts::PdfNotice);
    layout->addWidget(bar, 1);
    line->hide();
    return line;
}

} // namespace

void MainWindow::buildLayout()
{
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("splitter"));
    m_splitter->setChildrenCollapsible(false);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_splitter);

    m_treePanel = new TreePanel(m_session->tree(), m_model, m_dialogs, m_splitter);

    auto *contentPanel = new QWidget(m_splitter);
    contentPanel->setObjectName(QStringLiteral("contentPanel"));
    m_sourcePane = new SourcePane(m_dialogs, contentPanel);
    m_sourcePane->setRootDir(m_session->values().RootDir, m_session->latexEncoding());
    m_documentView = new DocumentView(contentPanel);
    m_documentView->setHelpPage(m_session->helpPage());
    auto *right = new QVBoxLayout(contentPanel);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    QWidget *toolRow = m_commands->toolRow(m_sourcePane->editModeGroup(), this);
    right->addWidget(toolRow);
    right->addWidget(m_rebuildProgress = rebuildProgressLine(contentPanel));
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
    m_keeping = new CollectionKeeping(this, *m_treePanel, *m_session);

    orderTabChain({m_treePanel, toolRow, m_sourcePane, m_documentView});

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
        m_documentView->setHelpPage(m_session->helpPage());
        m_buildActions->worksheetWindow()->setRootDir(m_session->values().RootDir);
        if (m_protocol)
            m_protocol->hide();
    });
    // The chains run in an event loop of their own, which paints the line meanwhile.
    connect(m_session, &CollectionSession::pdfsAboutToChange, m_rebuildProgress, &QWidget::show);
    connect(m_session, &CollectionSession::rebuildRan, m_rebuildProgress, &QWidget::hide);
    connect(m_session, &CollectionSession::pdfsRebuilt, this, &MainWindow::showRebuiltPdf);
    connect(m_session, &CollectionSession::latexError, this, &MainWindow::onLatexError);
    connect(m_session, &CollectionSession::fileChangedOnDisk, this, &MainWindow::onSourceChangedOutside);
    // Ctrl+F from the tree finds in what the content area shows.
    auto *find = new QShortcut(QKeySequence::Find, m_treePanel);
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, [this] {
        if (m_contentArea->currentWidget() == m_documentView)
            m_documentView->viewer()->findBar->showFind();
        else
            m_sourcePane->editorPanel()->findAction->trigger();
    });
    connect(m_session, &CollectionSession::diskChangeAboutToBeTaken, this,
            [this] { m_viewBeforeDiskChange = m_treePanel->viewState(); });
    connect(m_session, &CollectionSession::diskChangeTaken, this,
            [this] { m_treePanel->restoreViewState(std::exchange(m_viewBeforeDiskChange, {})); });
    connect(m_keeping, &CollectionKeeping::collectionChanged, m_buildActions->worksheetWindow(),
            &WorksheetWindow::reload);
    connect(m_keeping, &CollectionKeeping::sourceLineWanted, this, [this](int line, int start, int length) {
        showInFront(m_sourcePane);
        m_sourcePane->showLine(line, start, length);
    });
    connect(m_buildActions, &BuildActions::letGoOfDocument, this, &MainWindow::showHelp);
    connect(m_buildActions, &BuildActions::selectionOutdated, this, &MainWindow::reloadFile);
    connect(m_buildActions, &BuildActions::documentMade, this, &MainWindow::showDocument);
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
    connect(m_documentView->viewer(), &PdfViewer::openExternallyRequested, this,
            [this](const QString &path) {
                // xdg-open fails quietly without a program for PDFs, after we stopped listening.
                if (!DesktopHasProgramFor(m_desktopOpener, QStringLiteral("application/pdf")))
                    m_dialogs.warning(Texts::NoPdfViewer);
                else
                    OpenWithDesktop(m_desktopOpener, path, ShowNormal, m_dialogs);
            });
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
    m_session->rebuildPdfs(task);
}

void MainWindow::showRebuiltPdf(const TreeNode *task)
{
    // A source stays selected, with its text and editing mode; the new PDF is in front
    // until the source is shown again ("Zur Stelle", "Datei neu laden").
    if (SelectionKindOf(selectedNode()) != SelectionKind::Source) {
        reloadFile();
        return;
    }
    const QString pdf = TaskPdf(task);
    if (!pdf.isEmpty())
        showDocument(pdf);
}

void MainWindow::onLatexError(const TreeNode *, const SourceRef &where)
{
    if (m_dialogs.choose(where.text, {Texts::Ok, Texts::GoToSource}, 0, 0) != 1)
        return;
    m_session->stopErrorReports();
    openSourceAt(where.file, where.line);
}

void MainWindow::showProtocol()
{
    const TreeNode *task = selectedTask();
    if (!m_protocol)
        m_protocol = new ProtocolWindow(this);
    m_protocol->showProtocol(m_session->protocolOf(task));
}

bool MainWindow::canSave() const
{
    return m_commands->remakeOrSave->isEnabled() && m_commands->offersSave();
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
    const QString pdf = kind == SelectionKind::Task ? TaskPdf(node) : QString();
    // An unreadable source leaves everything else as it was.
    if (kind == SelectionKind::Source && !m_sourcePane->loadSource(node))
        return;

    const SelectionState state = SelectionState::forSelection(kind, !pdf.isEmpty(), values().noTeX);
    m_sourcePane->showSelection(state);
    if (state.front == SelectionState::Front::Document)
        showDocument(pdf);
    else if (state.front == SelectionState::Front::Editor)
        showInFront(m_sourcePane);
    m_sourcePane->finishSelection(state, kind == SelectionKind::Source);

    // Loading and clearing the editor enabled the PDF/save button on the way; the final states last.
    c.show(state);
    if (state.radioEnabled)
        m_sourcePane->editModeGroup()->setEnabled(*state.radioEnabled);
    c.protocol->setEnabled(selectedTask() != nullptr);
    m_menu->refresh();
}

void MainWindow::onSourceChangedOutside(const QString &path)
{
    TreeNode *node = selectedNode();
    if (SelectionKindOf(node) != SelectionKind::Source || node->path() != path)
        return;
    // Our own save changes the file too; a deleted one goes with the tree. While the
    // question is open the answer takes the file as it is then.
    if (m_askingAboutOutsideChange || !m_sourcePane->changedOnDiskUntold(path))
        return;
    const bool edited = m_sourcePane->isModified();
    m_askingAboutOutsideChange = true;
    const bool reload = m_dialogs.confirm(Texts::SourceChangedOutside(path, edited),
                                          edited ? Dialogs::Answer::No : Dialogs::Answer::Yes);
    m_askingAboutOutsideChange = false;
    if (reload)
        reloadFile();
    else
        m_sourcePane->keepTextAgainstDisk(path);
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
    showInFront(m_sourcePane);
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
    TreeNode *selected = selectedNode();
    // A task selected: the new entry goes beside it.
    const int kind = m_newEntryDialog->ask(!IsTaskNode(selected));
    m_session->noteCreated(m_treePanel->createEntry(selected, kind, m_newEntryDialog->text(), *m_linkChooser));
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
    showInFront(m_documentView);
    m_documentView->showHelp();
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
