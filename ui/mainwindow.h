#pragma once

#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "publish/worksheetusage.h"
#include "settings/programvalues.h"
#include "settings/startsequence.h"
#include "util/textfile.h"

#include <QPointer>
#include <QList>
#include <QPersistentModelIndex>
#include <QWidget>

#include <functional>
#include <memory>

class CollectionKeeping;
class Dialogs;
class ErrorReportWindow;
class PdfViewer;
class GuardedSelectionModel;
class LinkTargetChooser;
class NewEntryDialog;
class QButtonGroup;
class QGroupBox;
class QLabel;
class TreeLoadJob;
class QLineEdit;
class QMenu;
class QAction;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStackedWidget;
class QToolButton;
class QTreeView;
class TreeModel;
class Worksheet;
class WorksheetWindow;
class MainWindow;

// What the start sequence of the main window calls out to.
struct MainWindowHooks {
    StartSequence::ToolSearch *toolSearch = nullptr;
    StartSequence::ScriptWriter *scriptWriter = nullptr;
    // Load the tree on a worker while the window is already up (the program does);
    // otherwise the tree is there when the constructor returns.
    bool loadTreeInBackground = false;
    // Runs once, right after the window was first activated and placed (start flags).
    std::function<void(MainWindow &)> atFirstActivation;
};

// The main window: the collection tree on the left, the tool row and the content
// area (editor or document view) on the right.
class MainWindow : public QWidget
{
    Q_OBJECT
public:
    MainWindow(StartSequence::Environment env, Dialogs &dialogs, MainWindowHooks hooks = MainWindowHooks(),
           QWidget *parent = nullptr);
    ~MainWindow() override;

    // State and parts that the handlers and tests work on.
    ProgramValues &values() { return m_values; }
    CollectionTree &tree() { return m_tree; }
    TreeModel *model() const { return m_model; }
    TreeNode *selectedNode() const;
    // Selects a node as a click would: the discard check runs first. True when the
    // node is selected afterwards.
    bool selectNode(TreeNode *node);
    TreeNode *LastSelected = nullptr;
    bool FullCollapsed = true;

    // The program that opens files and folders with the desktop's choice of program;
    // tests put a recorder in its place.
    void setDesktopOpener(const QString &program) { m_desktopOpener = program; }
    QString desktopOpener() const { return m_desktopOpener; }
    TextEncoding editorEncoding() const { return m_editorEncoding; }

    // Discards the tree and loads it again; in the background the tree shows a
    // placeholder and the controls that need it stay disabled until it is there.
    void ReloadTree();
    bool isTreeLoaded() const { return m_treeLoaded; }
    // Runs action once the tree is there: at once when it is, else right after the
    // load that is running (after treeLoaded()). For start actions that need the tree.
    void whenTreeLoaded(std::function<void()> action);
    void onActivated();

    // Event handlers.
    bool onSelectionChanging();
    void onSelectionChanged(TreeNode *node);
    bool canClose();
    void onReloadFileClicked();
    void onRemakeOrSaveClicked();
    void onNewEntryOrCopyClicked();
    void onReloadTreeClicked();
    void onHelpClicked();
    void onOpenCloseAllClicked();
    void onSearchClicked();
    void onSearchReturnPressed();
    void onEditModeClicked();
    void onSourceEditorChanged();
    // Selects the node under pos (viewport coordinates) and opens the menu for it;
    // false when there is no node there.
    bool onTreeContextMenu(const QPoint &pos);
    void onOpenFolderTriggered();
    void onAddToWorksheetTriggered();
    void onShowWorksheetTriggered();
    void onBuildStalePdfsTriggered();
    void onBuildAllPdfsTriggered();
    void SearchTree(const QString &text);
    CollectionKeeping *keeping() const { return m_keeping; }
    // The selected source in the built-in editor, editable, at a line with a part marked.
    void showSourceLine(int line, int start, int length);

    // Rebuilds the selected task's PDFs.
    void RegeneratePdfs();
    // Opens the dialog for a new topic, task or link.
    void NewEntry();
    // Produces the worksheet's sources and PDFs and shows its problem sheet.
    void MakeSheet(const Worksheet &sheet);
    const WorksheetUsage &worksheetUsage() const { return m_usage; }
    // Builds the PDFs of every task below the node the context menu was opened for:
    // the out-of-date ones, or all. Ends with the error report or a short message.
    void BuildPdfsHere(bool all);
    // Selects the first task node showing this directory (trailing delimiter), as a
    // click would.
    bool selectTaskByDir(const QString &dir);

    QWidget *treePanel = nullptr;
    QWidget *contentPanel = nullptr;
    QWidget *toolRow = nullptr;
    QWidget *searchRow = nullptr;
    QSplitter *splitter = nullptr;
    QPushButton *reloadFileButton = nullptr;
    QPushButton *remakeOrSaveButton = nullptr;
    QPushButton *newEntryButton = nullptr;
    QPushButton *reloadTreeButton = nullptr;
    QPushButton *helpButton = nullptr;
    QPushButton *openCloseAllButton = nullptr;
    QToolButton *searchButton = nullptr;
    QLineEdit *searchEdit = nullptr;
    QTreeView *treeView = nullptr;
    QGroupBox *editModeGroup = nullptr;
    QButtonGroup *editModeButtons = nullptr;
    QPlainTextEdit *sourceEditor = nullptr;
    PdfViewer *documentView = nullptr;
    QStackedWidget *contentArea = nullptr;
    QMenu *treeContextMenu = nullptr;
    QAction *openFolderAction = nullptr;
    QAction *addToWorksheetAction = nullptr;
    QAction *showWorksheetAction = nullptr;
    WorksheetWindow *worksheetWindow = nullptr;
    QAction *buildStalePdfsAction = nullptr;
    QAction *buildAllPdfsAction = nullptr;
    QPointer<ErrorReportWindow> errorReport;
    // Made once after the tree is loaded and shown again for every new entry.
    NewEntryDialog *newEntryDialog = nullptr;
    LinkTargetChooser *linkChooser = nullptr;
    QLabel *treeLoadingLabel = nullptr; // "Sammlung wird geladen …" while loading

signals:
    // The tree has been (re)loaded and is shown; also after "Struktur neu einlesen".
    void treeLoaded();

protected:
    bool event(QEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    void buildLayout();
    void connectEvents();
    void startUp(StartSequence::Environment env, MainWindowHooks hooks);
    void onTreeExpanded(const QModelIndex &index);
    void onTreeCollapsed(const QModelIndex &index);
    void currentNodeChanged(const QModelIndex &current);
    bool loadSource(const TreeNode *node);
    void applyScrollBarRule();
    void setRadioToNo();
    void saveEditor();
    void copyEditorText();
    QString editorText() const;
    void collapseWholeTree();
    void withColumnWidthOnHold(const std::function<void()> &change);
    QString helpPage() const;
    void expandWithAllBelow(const TreeNode *node);
    void setTreeLoading(bool loading);
    void onTreeLoadFinished();
    void startTreeLoadJob();
    void takeLoadedTree(CollectionTree &loaded, const LoadReport &report);

    void runFirstActivationHook();

    bool m_placedOnce = false;
    std::function<void(MainWindow &)> m_atFirstActivation;
    Dialogs &m_dialogs;
    CollectionKeeping *m_keeping = nullptr;
    ProgramValues m_values;
    CollectionTree m_tree;
    TreeModel *m_model = nullptr;
    GuardedSelectionModel *m_selection = nullptr;
    bool m_backgroundLoad = false;
    bool m_treeLoaded = false;
    bool m_paintedOnce = false;
    bool m_startLoadAfterPaint = false;
    std::unique_ptr<TreeLoadJob> m_loadJob;
    QList<std::function<void()>> m_afterLoad;
    TextEncoding m_editorEncoding = TextEncoding::Ansi; // of the file last loaded
    // The file last loaded would not come back unchanged from the editor: shown only.
    bool m_editorShowOnly = false;
    QString m_desktopOpener = QStringLiteral("xdg-open");
    QString m_programDir; // with trailing delimiter; an installed help page lies below it
    QString m_popupPath; // NodePath of the node the context menu was opened for
    WorksheetUsage m_usage; // read with the tree
    QPersistentModelIndex m_rightPressed; // row under the last right mouse press
};
