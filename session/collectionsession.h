#pragma once

#include "collection/collectiontree.h"
#include "publish/worksheetusage.h"
#include "session/undolist.h"
#include "settings/startsequence.h"
#include "typeset/programvalues.h"
#include "typeset/typesetrecords.h"
#include "collection/collectioneditor.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QList>
#include <QMetaType>
#include <QObject>

#include <functional>
#include <memory>

class Dialogs;
class FolderWatcher;
class TreeLoadJob;
class WorksheetPathFollower;
struct LoadReport;

// Where a LaTeX error lies in a task's source: the file, the line (from 1) and the
// message that names it.
struct SourceRef {
    QString file;
    int line = 0;
    QString text;
};
Q_DECLARE_METATYPE(SourceRef)

// The collection the user works on: the program's values from the start sequence, the
// tree with its path index, the worksheet uses, the typesetting records, the editor
// that changes entries on disk, and the job that (re)loads the tree. It shows nothing:
// operations take nodes and report by signal; the window shows and asks.
class CollectionSession : public QObject
{
    Q_OBJECT
public:
    explicit CollectionSession(Dialogs &dialogs, QObject *parent = nullptr);
    ~CollectionSession() override;

    // Runs the start sequence; the tree is loaded by the first reload().
    void start(StartSequence::Environment env, StartSequence::ToolSearch *toolSearch,
               StartSequence::ScriptWriter *scriptWriter, bool loadInBackground);

    ProgramValues &values() { return m_values; }
    const ProgramValues &values() const { return m_values; }
    CollectionTree &tree() { return m_tree; }
    const WorksheetUsage &worksheetUsage() const { return m_usage; }
    // Reads the worksheet uses again (after a sheet was made).
    void reloadUsage();
    QString programDir() const { return m_programDir; }
    // The help page of this collection or the installed one.
    QString helpPage() const;
    // The collection's LaTeX encoding (CollectionLatexEncoding), read at start and with
    // every reload of the tree rather than at every selection.
    TextEncoding latexEncoding() const { return m_latexEncoding; }

    // Discards the tree and loads it again. In the background the tree is empty and
    // loadStarted() tells the window to wait until treeLoaded().
    void reload();
    bool isTreeLoaded() const { return m_treeLoaded; }
    // Another collection in place of this one (a clone just fetched): the root, the
    // tree, the caches and the undo list start afresh, and root is remembered as the
    // next start's collection. The window asks about unsaved text before.
    void openRoot(const QString &root);
    // Runs action once the tree is there: at once when it is, else right after the
    // load that is running (after treeLoaded()). For start actions that need the tree.
    void whenTreeLoaded(std::function<void()> action);
    // At start the window comes first: a background load waits until it was painted.
    void windowPainted();

    // Follows changes made outside the program (a file manager, a colleague, a
    // synchronised folder): the collection is loaded again in the background and taken
    // over when its nodes differ from the tree's (the program's own changes do not).
    // mayTake says when the window can let go of its nodes (no unsaved text, no
    // question open); until then the change waits.
    void followDisk(std::function<bool()> mayTake);
    // Reports changes on disk of this file too (the source in the editor); empty: none.
    void watchFile(const QString &path);
    FolderWatcher *watcher() const { return m_watcher; }

    // Rebuilds the PDFs of a task node (for a link its target's): pdfsAboutToChange()
    // and rebuildRan() around the programs, then pdfsRebuilt() when the solution's
    // programs all ran, then latexError() for each error found in one of the task's
    // sources (until stopErrorReports()); other messages go to Dialogs. False when the
    // solution's programs did not all run (or a rebuild is running already).
    bool rebuildPdfs(const TreeNode *task);
    // The window went to the error: the rest shows after the fix.
    void stopErrorReports() { m_errorsStopped = true; }
    // What the last typesetting of the task ran, for "Protokoll"; empty when it was not
    // typeset in this session.
    QString protocolOf(const TreeNode *task) const;
    TypesetRecords &records() { return m_records; }

    // Operations on entries (CollectionEditor): each brings the tree, the links and the
    // worksheet lists along and ends in entriesChanged() with the node to show. Each one
    // that ran can be taken back (undo()) and taken again (redo()).
    bool rename(TreeNode *node, const QString &text);
    bool move(TreeNode *node, TreeNode *target);
    // A copy beside the task, or into another topic (nullptr: the root).
    TreeNode *copyTask(TreeNode *task);
    TreeNode *copyTaskInto(TreeNode *task, TreeNode *topic);
    bool moveToTrash(TreeNode *node);
    // An entry the window created (EntryCreator) becomes a step that can be taken back.
    void noteCreated(TreeNode *created, const QString &step = Texts::NewEntryStep);

    // Takes the last step back or again. A step whose entries changed on disk meanwhile
    // is refused (and told), and the list is emptied. A step that brings entries back
    // from the trash or puts them there reloads the tree.
    bool undo();
    bool redo();
    const UndoList &undoList() const { return m_undo; }

signals:
    void loadStarted();
    // openRoot() changed the root; the tree follows with loadStarted() or treeAboutToBeTaken().
    void rootChanged();
    // The tree is about to be replaced by a loaded one, then is: views reset around it.
    void treeAboutToBeTaken();
    void treeTaken();
    // The tree has been (re)loaded and reported on; start actions may use it.
    void treeLoaded();
    // Before the task's PDFs are rewritten: the programs are about to run.
    void pdfsAboutToChange(const TreeNode *task);
    // The programs have ended; what they found follows.
    void rebuildRan(const TreeNode *task);
    // The task's PDFs were made anew (or kept where a sheet had errors): show them again.
    void pdfsRebuilt(const TreeNode *task);
    void latexError(const TreeNode *task, const SourceRef &where);
    // An operation on entries ran or was refused; select is the entry to show now.
    void entriesChanged(TreeNode *select);
    // Around taking a tree loaded after an outside change (treeAboutToBeTaken ...
    // treeLoaded happen in between): the window keeps what it showed by path.
    void diskChangeAboutToBeTaken();
    void diskChangeTaken();
    // The file given to watchFile() changed on disk.
    void fileChangedOnDisk(const QString &path);
    // What undo() and redo() offer changed.
    void undoChanged();

private:
    void useRoot(const QString &root);
    void onLoadFinished();
    void startLoadJob();
    void takeLoadedTree(CollectionTree &loaded, const LoadReport &report);
    TreeNode *changed(TreeNode *select);
    void onFoldersChanged();
    void loadAfterDiskChange();
    void onDiskLoadFinished();
    void watchTree();
    void pushStep(const QString &text, std::function<bool()> undo, std::function<bool()> redo);
    // The task or topic whose own directory is dir (a link task by its own, not its
    // target's), or nullptr; told as changed on disk when missing.
    TreeNode *entryAt(const QString &dir);
    // The same without a word when there is none.
    TreeNode *entryWithOwnDir(const QString &dir) const;
    // The topic a directory lies in: nullptr for the root; false when it is gone.
    bool parentAt(const QString &dir, TreeNode **parent);
    bool renameAt(const QString &dir, const QString &text);
    bool moveAt(const QString &dir, const QString &to);
    // Trash and trash restore for steps: no question, then the tree is read again and
    // entriesChanged() names the entry at select.
    bool trashAll(QList<CollectionEditor::Trashed> &entries, const QString &select);
    bool restoreAll(const QList<CollectionEditor::Trashed> &entries, const QString &select);
    void reloadAndSelect(const QString &dir);

    Dialogs &m_dialogs;
    ProgramValues m_values;
    QString m_programDir; // with trailing delimiter; an installed help page lies below it
    QString m_pcName;     // names the settings section that remembers the root
    CollectionTree m_tree;
    WorksheetUsage m_usage; // read with the tree
    TextEncoding m_latexEncoding = TextEncoding::Ansi;
    TypesetRecords m_records;
    std::unique_ptr<WorksheetPathFollower> m_follower;
    std::unique_ptr<CollectionEditor> m_editor;
    bool m_backgroundLoad = false;
    bool m_treeLoaded = false;
    bool m_painted = false;
    bool m_startLoadAfterPaint = false;
    bool m_errorsStopped = false;
    bool m_rebuilding = false;
    std::unique_ptr<TreeLoadJob> m_loadJob;
    FolderWatcher *m_watcher = nullptr;
    std::function<bool()> m_mayTakeDiskChange;
    std::unique_ptr<TreeLoadJob> m_diskJob;
    bool m_diskChangePending = false;
    bool m_takingDiskChange = false;
    quint64 m_watchedRevision = ~quint64(0);
    QString m_watchedFile;
    QList<std::function<void()>> m_afterLoad;
    UndoList m_undo;
};
