#pragma once

#include "collection/collectiontree.h"
#include "publish/worksheetusage.h"
#include "typeset/programvalues.h"
#include "settings/startsequence.h"

#include <QList>
#include <QObject>

#include <functional>
#include <memory>

class Dialogs;
class TreeLoadJob;
class TreeModel;
struct LoadReport;

// The collection the window works on: the program's values from the start sequence,
// the tree with its model and the worksheet uses, and the job that (re)loads them.
class CollectionSession : public QObject
{
    Q_OBJECT
public:
    CollectionSession(Dialogs &dialogs, QObject *parent = nullptr);
    ~CollectionSession() override;

    // Runs the start sequence; the tree is loaded by the first reload().
    void start(StartSequence::Environment env, StartSequence::ToolSearch *toolSearch,
               StartSequence::ScriptWriter *scriptWriter, bool loadInBackground);

    ProgramValues &values() { return m_values; }
    const ProgramValues &values() const { return m_values; }
    CollectionTree &tree() { return m_tree; }
    TreeModel *model() const { return m_model; }
    const WorksheetUsage &worksheetUsage() const { return m_usage; }
    // Reads the worksheet uses again (after a sheet was made).
    void reloadUsage();
    QString programDir() const { return m_programDir; }
    // The help page of this collection or the installed one.
    QString helpPage() const;

    // Discards the tree and loads it again. In the background the tree is empty and
    // loadStarted() tells the window to wait until treeLoaded().
    void reload();
    bool isTreeLoaded() const { return m_treeLoaded; }
    // Runs action once the tree is there: at once when it is, else right after the
    // load that is running (after treeLoaded()). For start actions that need the tree.
    void whenTreeLoaded(std::function<void()> action);
    // At start the window comes first: a background load waits until it was painted.
    void windowPainted();

signals:
    void loadStarted();
    // The new tree is in place: the views reset to it.
    void treeTaken();
    // The tree has been (re)loaded and reported on; start actions may use it.
    void treeLoaded();

private:
    void onLoadFinished();
    void startLoadJob();
    void takeLoadedTree(CollectionTree &loaded, const LoadReport &report);

    Dialogs &m_dialogs;
    ProgramValues m_values;
    QString m_programDir; // with trailing delimiter; an installed help page lies below it
    CollectionTree m_tree;
    TreeModel *m_model = nullptr;
    WorksheetUsage m_usage; // read with the tree
    bool m_backgroundLoad = false;
    bool m_treeLoaded = false;
    bool m_painted = false;
    bool m_startLoadAfterPaint = false;
    std::unique_ptr<TreeLoadJob> m_loadJob;
    QList<std::function<void()>> m_afterLoad;
};
