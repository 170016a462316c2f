#pragma once

#include "settings/startsequence.h"

#include <QWidget>

#include <functional>

class BuildActions;
class CollectionKeeping;
class CollectionSession;
class CollectionTree;
class Dialogs;
class DocumentView;
class LinkTargetChooser;
class MainMenu;
class NewEntryDialog;
class ProtocolWindow;
class QPushButton;
class QSplitter;
class QStackedWidget;
class SourcePane;
class TreeModel;
class TreeNode;
class TreePanel;
class MainWindow;
struct ProgramValues;

// What the start sequence of the main window calls out to.
struct MainWindowHooks {
    StartSequence::ToolSearch *toolSearch = nullptr;
    StartSequence::ScriptWriter *scriptWriter = nullptr;
    // Load the tree on a worker while the window is already up (the program does);
    // otherwise the tree is there when the constructor returns.
    bool loadTreeInBackground = false;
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

    ProgramValues &values();
    CollectionTree &tree();
    TreeModel *model() const;
    TreeNode *selectedNode() const;
    // Selects a node as a click would: the discard check runs first. True when the
    // node is selected afterwards.
    bool selectNode(TreeNode *node);
    // Runs action once the tree is there (see CollectionSession).
    void whenTreeLoaded(std::function<void()> action);
    bool isTreeLoaded() const;

    // The program that opens files and folders with the desktop's choice of program;
    // tests put a recorder in its place.
    void setDesktopOpener(const QString &program);
    QString desktopOpener() const { return m_desktopOpener; }

    // The jobs of the tool row.
    void reloadFile();
    void remakeOrSave();
    void saveFile();
    void newEntryOrCopy();
    // Opens the dialog for a new topic, task or link.
    void newEntry();
    // Asks about unsaved edits, then reads the tree again.
    void reloadTree();
    void showHelp();
    // The discard check before the selection moves or the window closes.
    bool canLeaveSelection();
    // The tool row offers "Datei speichern" and it is enabled.
    bool canSave() const;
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
    QWidget *buildToolRow();
    void buildKeeping();
    void connectParts();
    void onSelectionChanged(TreeNode *node);
    void onLoadStarted();
    void onTreeTaken();
    void showInFront(QWidget *side);
    void showDocument(const QString &pdf);
    void buildMenu();
    void showEditedMark(bool modified, const QString &fileName);
    const TreeNode *selectedTask() const;
    void onActivated(bool first);
    void runFirstActivationHook();

    Dialogs &m_dialogs;
    CollectionSession *m_session = nullptr;
    TreePanel *m_treePanel = nullptr;
    SourcePane *m_sourcePane = nullptr;
    DocumentView *m_documentView = nullptr;
    BuildActions *m_buildActions = nullptr;
    CollectionKeeping *m_keeping = nullptr;
    QSplitter *m_splitter = nullptr;
    QStackedWidget *m_contentArea = nullptr;
    QPushButton *m_reloadFile = nullptr;
    QPushButton *m_remakeOrSave = nullptr;
    QPushButton *m_newEntry = nullptr;
    QPushButton *m_reloadTree = nullptr;
    QPushButton *m_help = nullptr;
    QPushButton *m_protocolButton = nullptr;
    ProtocolWindow *m_protocol = nullptr;
    QString m_desktopOpener = QStringLiteral("xdg-open");
    // Made once and shown again for every new entry.
    NewEntryDialog *m_newEntryDialog = nullptr;
    LinkTargetChooser *m_linkChooser = nullptr;
    MainMenu *m_menu = nullptr;
    QString m_memoryFile;
    bool m_restored = false; // the remembered place was taken at start
    bool m_placedOnce = false;
    bool m_activatedOnce = false;
    bool m_frameUnknown = false; // placed before the window manager framed the window
    std::function<void(MainWindow &)> m_atFirstActivation;
};
