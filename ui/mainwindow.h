#pragma once

#include "session/collectionsession.h"
#include "settings/startsequence.h"
#include "ui/treepanel.h"

#include <QWidget>

#include <functional>
#include <memory>

class BuildActions;
class CollectionKeeping;
class CollectionSession;
class CollectionTree;
class ContentPanel;
class Dialogs;
class DocumentView;
class MainMenu;
class ProtocolWindow;
class QSplitter;
class SourcePane;
class TreeModel;
class TreeNode;
class TreePanel;
class WindowCommands;
class WindowPlacer;
class MainWindow;
struct ProgramValues;

// What the start sequence of the main window calls out to.
struct MainWindowHooks {
    StartSequence::ToolSearch *toolSearch = nullptr;
    StartSequence::ScriptWriter *scriptWriter = nullptr;
    // Load the tree on a worker while the window is already up (the program does);
    // otherwise the tree is there when the constructor returns.
    bool loadTreeInBackground = false;
    // Follow folders and files changed outside the program while it runs (the program
    // does); otherwise the tree changes only with a reload.
    bool followDiskChanges = false;
    // Runs once, right after the window was first activated and placed (start flags).
    std::function<void(MainWindow &)> atFirstActivation;
    // Where the window's place, size and splitter are remembered; empty: nowhere.
    QString windowMemoryFile;
};

// The main window: the tree panel on the left, the tool row and the content area
// (source pane or document view) on the right. It puts the parts together and passes
// the selection, the tool row's clicks and the load's steps between them.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow(StartSequence::Environment env, Dialogs &dialogs, MainWindowHooks hooks = MainWindowHooks(),
               QWidget *parent = nullptr);
    ~MainWindow() override;

    CollectionSession &session() const { return *m_session; }
    TreePanel &treePanel() const { return *m_treePanel; }
    SourcePane &sourcePane() const { return *m_sourcePane; }
    DocumentView &documentView() const { return *m_documentView; }
    BuildActions &buildActions() const { return *m_buildActions; }
    CollectionKeeping &keeping() const { return *m_keeping; }
    MainMenu &menu() const { return *m_menu; }
    WindowCommands &commands() const { return *m_commands; }

    ProgramValues &values() { return m_session->values(); }
    CollectionTree &tree() { return m_session->tree(); }
    TreeModel *model() const { return m_model; }
    TreeNode *selectedNode() const { return m_treePanel->selectedNode(); }
    // Selects a node as a click would: the discard check runs first. True when the
    // node is selected afterwards.
    bool selectNode(TreeNode *node) { return m_treePanel->selectNode(node); }
    // Runs action once the tree is there (see CollectionSession).
    void whenTreeLoaded(std::function<void()> action) { m_session->whenTreeLoaded(std::move(action)); }
    bool isTreeLoaded() const { return m_session->isTreeLoaded(); }

    // The program that opens files and folders with the desktop's choice of program;
    // tests put a recorder in its place.
    void setDesktopOpener(const QString &program);
    QString desktopOpener() const { return m_treePanel->desktopOpener(); }

    // The jobs of the tool row.
    void reloadFile();
    void remakeOrSave();
    void saveFile();
    void newEntryOrCopy();
    // Opens the dialog for a new topic, task or link.
    void newEntry();
    // Asks about unsaved edits, then reads the tree again.
    void reloadTree();
    // Asks about unsaved edits (unless the caller did: asked), then shows the collection
    // at root in place of this one (remembered for the next start). False when the
    // teacher kept the edits.
    bool openCollection(const QString &root, bool asked = false);
    void showHelp();
    // The discard check before the selection moves or the window closes.
    bool canLeaveSelection();
    Dialogs &dialogs() const { return m_dialogs; }
    // Brings the editor to the front (the editor's menu entries do first).
    void showEditorInFront();
    // Selects the source at path and puts the editor's cursor on that line ("Zur Stelle").
    bool openSourceAt(const QString &path, int line);
    // Rebuilds the PDFs of the selected task, or of the task whose source is selected
    // (saved first when it holds edits).
    void rebuildSelectedTask();
    // "Protokoll": the last typesetting of the selected task.
    void showProtocol();
    ProtocolWindow *protocolWindow() const { return m_protocol; }

signals:
    // The tree has been (re)loaded and is shown; also after "Struktur neu einlesen".
    void treeLoaded();

protected:
    bool event(QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildLayout();
    void orderTabChain(const QList<QWidget *> &parts);
    void connectParts();
    void onSelectionChanged(TreeNode *node);
    void onLoadStarted();
    void onTreeTaken();
    void showEditedMark(bool modified, const QString &fileName);
    const TreeNode *selectedTask() const;
    void runFirstActivationHook();
    // The editor and its commands let go of the selection before the tree is read anew.
    void releaseSelection();

    Dialogs &m_dialogs;
    CollectionSession *m_session = nullptr;
    TreeModel *m_model = nullptr;
    TreePanel *m_treePanel = nullptr;
    SourcePane *m_sourcePane = nullptr;
    DocumentView *m_documentView = nullptr;
    BuildActions *m_buildActions = nullptr;
    CollectionKeeping *m_keeping = nullptr;
    QSplitter *m_splitter = nullptr;
    ContentPanel *m_content = nullptr;
    WindowCommands *m_commands = nullptr;
    ProtocolWindow *m_protocol = nullptr;
    MainMenu *m_menu = nullptr;
    QString m_memoryFile;
    std::unique_ptr<WindowPlacer> m_placer;
    std::function<void(MainWindow &)> m_atFirstActivation;
};
