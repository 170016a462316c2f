/*
 * Builds the window's menu bar and keeps its entries enabled in step with the actions and buttons
 * they mirror. The constructor makes the bar and then fills menu after menu: shared window actions
 * go in as they are, while other entries come from add() and are mostly tied to a source by
 * follow(). follow() records the tie in m_followers and listens to the source; the signal, the
 * event filter and refresh() all end in update(), which sets the entry's state. Filling already
 * asks the window for its selection, values and panels, so these must exist before a MainMenu is
 * made.
 */
#include "ui/mainmenu.h"

#include "typeset/programvalues.h"
#include "ui/buildactions.h"
#include "ui/collectionjobs.h"
#include "typeset/desktopopener.h"
#include "ui/documentview.h"
#include "ui/editorpanel.h"
#include "ui/pdfviewer.h"
#include "ui/collectionkeeping.h"
#include "ui/sourcepane.h"
#include "ui/treeeditactions.h"
#include "ui/mainwindow.h"
#include "ui/treepanel.h"
#include "ui/windowcommands.h"
#include "util/texts.h"

#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>

MainMenu::MainMenu(MainWindow &window)
    : QObject(&window)
    , m_window(window)
    , m_jobs(std::make_unique<CollectionJobs>(window.session(), window.dialogs()))
{
    setObjectName(QStringLiteral("mainMenu"));
    m_jobs->setBrowserOpener(
        [&window](const QString &page) { OpenWithDesktop(window.desktopOpener(), page, ShowNormal, window.dialogs()); });
    m_jobs->setFailureReport(
        [&window](const QList<ChainFailure> &failures, int total) { window.buildActions().showReport(failures, total); });
    m_bar = new QMenuBar(&window);
    m_bar->setObjectName(QStringLiteral("menuBar"));
    m_file = m_bar->addMenu(Texts::MenuFile);
    m_file->setObjectName(QStringLiteral("fileMenu"));
    m_collection = m_bar->addMenu(Texts::MenuCollection);
    m_collection->setObjectName(QStringLiteral("collectionMenu"));
    m_view = m_bar->addMenu(Texts::MenuView);
    m_view->setObjectName(QStringLiteral("viewMenu"));
    // Entries whose state depends on more than a button are brought up to date before
    // the menu shows.
    for (QMenu *menu : {m_file, m_collection, m_view})
        connect(menu, &QMenu::aboutToShow, this, &MainMenu::refresh);
    // The three menus must exist before this point, since the edit menu is inserted in front of
    // m_collection. The finished bar reads file, edit, collection, view, help.
    fillFileMenu();
    fillEditMenu();
    fillCollectionMenu();
    fillViewMenu();
    // Last, where desktop programs keep it.
    auto *help = m_bar->addMenu(Texts::MenuHelpMenu);
    help->setObjectName(QStringLiteral("helpMenu"));
    // The one entry is a shared action that carries its own state, so this menu needs no refresh()
    // before it shows.
    help->addAction(window.commands().help);
}

// Defined here, where CollectionJobs is a complete type: the unique_ptr in the header knows it
// only by a forward declaration and could not delete it there.
MainMenu::~MainMenu() = default;

void MainMenu::fillFileMenu()
{
    const WindowCommands &c = m_window.commands();
    // These are the window's own QAction objects, not copies: enabling or disabling one elsewhere
    // shows here at once, without follow().
    for (QAction *entry : {c.save, c.reloadFile})
        m_file->addAction(entry);
    m_file->addSeparator();
    for (QAction *entry : {c.rebuildTask, c.protocol})
        m_file->addAction(entry);
    m_file->addSeparator();
    m_file->addAction(c.quit);
}

void MainMenu::fillEditMenu()
{
    // The editor's own entries: their keys work while the focus is in the editor.
    auto *edit = new QMenu(Texts::MenuEdit, m_bar);
    edit->setObjectName(QStringLiteral("editMenu"));
    // insertMenu() does not take ownership; the edit menu is deleted with m_bar, its parent.
    m_bar->insertMenu(m_collection->menuAction(), edit);
    MainWindow &w = m_window;
    // The collection's steps first; their keys work while the tree has the focus.
    TreeEditActions *actions = w.keeping().editActions();
    actions->addToEditMenu(edit);
    connect(edit, &QMenu::aboutToShow, actions, &TreeEditActions::updateForCurrent);
    EditorPanel *panel = w.sourcePane().editorPanel();
    for (QAction *entry : {panel->findAction, panel->replaceAction, panel->goToLineAction}) {
        edit->addAction(entry);
        // From the menu the editor comes to the front first.
        connect(entry, &QAction::triggered, this, [&w] { w.showEditorInFront(); });
    }
}

void MainMenu::fillCollectionMenu()
{
    MainWindow &w = m_window;
    const WindowCommands &c = w.commands();
    m_collection->addAction(c.newEntry);
    m_collection->addAction(c.reloadTree);
    // While the tree loads reloading it is off, and so is everything that needs the tree.
    QAction *treeThere = c.reloadTree;
    m_collection->addSeparator();
    // Below the selected topic or task, as the tree's context menu does below its node.
    const auto buildable = [&w] { return BuildActions::canBuildBelow(w.selectedNode(), w.values().noTeX); };
    // The node is looked up when the entry is triggered, not when the menu is filled, so the job
    // gets the selection of that moment.
    follow(add(m_collection, Texts::MenuBuildStale, "buildStaleEntry",
               [&w] { w.buildActions().buildPdfsBelow(w.selectedNode(), false); }),
           treeThere, buildable);
    follow(add(m_collection, Texts::MenuBuildAll, "buildAllEntry",
               [&w] { w.buildActions().buildPdfsBelow(w.selectedNode(), true); }),
           treeThere, buildable);
    // The root is no row: the whole collection needs no selection.
    follow(add(m_collection, Texts::MenuBuildCollection, "buildCollectionEntry",
               [&w] { w.buildActions().buildCollectionPdfs(); }),
           treeThere, [&w] { return !w.values().noTeX; });
    // Not followed, so it stays enabled while the tree loads and when noTeX is set.
    add(m_collection, Texts::MenuShowWorksheet, "showWorksheetEntry", [&w] { w.buildActions().showWorksheet(); });
    m_collection->addSeparator();
    CollectionJobs *jobs = m_jobs.get();
    // Passing false needs only the tree, so this entry stays enabled with noTeX set; its neighbour
    // passes true and is off then.
    follow(add(m_collection, Texts::MenuBooks, "booksEntry", [&w] { w.buildActions().makeBooks(false); }), treeThere);
    follow(add(m_collection, Texts::MenuTypesetBooks, "typesetBooksEntry", [&w] { w.buildActions().makeBooks(true); }),
           treeThere, [&w] { return !w.values().noTeX; });
    follow(add(m_collection, Texts::MenuWeb, "webEntry", [jobs] { jobs->writeWeb(); }), treeThere);
    follow(add(m_collection, Texts::MenuEbook, "ebookEntry", [jobs] { jobs->writeEbook(); }), treeThere);
    m_collection->addSeparator();
    const struct {
        const QString &text;
        const char *name;
        char letter;
        bool onlyPdf;
    } distributions[] = {
        {Texts::MenuCopy, "copyEntry", 'C', false},
        {Texts::MenuCopyPdf, "copyPdfEntry", 'C', true},
        {Texts::MenuCopyNoSolutions, "copyNoSolutionsEntry", 'S', false},
        {Texts::MenuCopyNoSolutionsPdf, "copyNoSolutionsPdfEntry", 'S', true},
        {Texts::MenuArchive, "archiveEntry", 'Z', false},
        {Texts::MenuArchivePdf, "archivePdfEntry", 'Z', true},
        {Texts::MenuArchiveNoSolutions, "archiveNoSolutionsEntry", 'U', false},
        {Texts::MenuArchiveNoSolutionsPdf, "archiveNoSolutionsPdfEntry", 'U', true},
    };
    // Each letter comes twice, without and with onlyPdf: copyEntry runs distribute('C', false),
    // copyPdfEntry distribute('C', true). The lambda takes copies of both values because the table
    // is gone once this method returns.
    for (const auto &d : distributions) {
        const QChar letter = QChar::fromLatin1(d.letter);
        const bool onlyPdf = d.onlyPdf;
        follow(add(m_collection, d.text, d.name, [jobs, letter, onlyPdf] { jobs->distribute(letter, onlyPdf); }),
               treeThere);
    }
}

void MainMenu::fillViewMenu()
{
    MainWindow &w = m_window;
    follow(add(m_view, Texts::MenuOpenCloseTree, "openCloseTreeEntry", [&w] { w.treePanel().openCloseAll(); }),
           w.treePanel().openCloseAllButton());
    // The document view's keys (Ctrl++, Ctrl+-, Ctrl+P) work while the focus is in it.
    m_view->addSeparator();
    // The entries below keep this pointer and the buttons' pointers, so the viewer must not be
    // replaced while the menu lives.
    PdfViewer *viewer = w.documentView().viewer();
    const struct {
        const QString &text;
        const char *name;
        void (PdfViewer::*job)();
        QWidget *button;
    } pdfEntries[] = {
        {Texts::MenuZoomIn, "zoomInEntry", &PdfViewer::zoomIn, viewer->zoomInButton},
        {Texts::MenuZoomOut, "zoomOutEntry", &PdfViewer::zoomOut, viewer->zoomOutButton},
        {Texts::MenuFitWidth, "fitWidthEntry", &PdfViewer::fitWidth, viewer->fitWidthButton},
        {Texts::MenuFitPage, "fitPageEntry", &PdfViewer::fitPage, viewer->fitPageButton},
        {Texts::MenuPrint, "printEntry", &PdfViewer::print, viewer->printButton},
    };
    // job is copied out of the local table for the same reason as the distribution letters: the
    // entry is triggered long after the table is gone.
    for (const auto &e : pdfEntries)
        follow(add(m_view, e.text, e.name, [viewer, job = e.job] { (viewer->*job)(); }), e.button);
    // Clicking the button runs whatever is connected to it, so the entry needs no handler of its
    // own; click() does nothing on a disabled button.
    follow(add(m_view, Texts::MenuOpenInViewer, "openInViewerEntry",
               [viewer] { viewer->openExternallyButton->click(); }),
           viewer->openExternallyButton);
}

QAction *MainMenu::add(QMenu *menu, const QString &text, const char *name, std::function<void()> job,
                       const QKeySequence &shortcut)
{
    QAction *entry = menu->addAction(text);
    entry->setObjectName(QLatin1String(name));
    entry->setShortcut(shortcut);
    // The shortcut works wherever the focus is in the window, not only in the menu.
    entry->setShortcutContext(Qt::WindowShortcut);
    // With this as context the connection ends when the MainMenu is destroyed, so job cannot run
    // after that.
    connect(entry, &QAction::triggered, this, [job = std::move(job)] { job(); });
    return entry;
}

QMenu *MainMenu::addMenu(const QString &title, const char *name)
{
    auto *menu = new QMenu(title, m_bar);
    menu->setObjectName(QLatin1String(name));
    m_bar->insertMenu(m_view->menuAction(), menu);
    connect(menu, &QMenu::aboutToShow, this, &MainMenu::refresh);
    return menu;
}

// source must be a QAction or a QWidget: whatever is not an action is treated as a widget in
// update(), without a check.
void MainMenu::follow(QAction *entry, QObject *source, std::function<bool()> extra)
{
    m_followers.append({entry, source, std::move(extra)});
    if (auto *action = qobject_cast<QAction *>(source)) {
        // The lambda keeps its own copy, because a reference into m_followers would dangle once a
        // later append moves the list's storage.
        const Follower f = m_followers.constLast();
        connect(action, &QAction::changed, this, [this, f] { update(f); });
    } else {
        // Several entries may follow one button: Qt keeps a filter object only once per watched
        // object, and eventFilter() goes through all followers.
        source->installEventFilter(this);
    }
    update(m_followers.constLast());
}

// Needed for the extra conditions, which depend on things like the selection or noTeX and send no
// signal of their own.
void MainMenu::refresh()
{
    for (const Follower &f : std::as_const(m_followers))
        update(f);
}

void MainMenu::update(const Follower &f) const
{
    const auto *action = qobject_cast<const QAction *>(f.source);
    const bool on = action ? action->isEnabled() : static_cast<const QWidget *>(f.source)->isEnabled();
    // extra is asked only when the source is enabled. With reloadTree off during a load,
    // buildStaleEntry is disabled without looking at the selection; with reloadTree on and noTeX
    // set, typesetBooksEntry is disabled by its extra.
    f.entry->setEnabled(on && (!f.extra || f.extra()));
}

bool MainMenu::eventFilter(QObject *watched, QEvent *e)
{
    // Qt sends this event after the widget's state has changed, also when a parent was enabled or
    // disabled, so isEnabled() in update() already gives the new state.
    if (e->type() == QEvent::EnabledChange) {
        for (const Follower &f : std::as_const(m_followers)) {
            if (f.source == watched)
                update(f);
        }
    }
    // The event is only observed and passed on, so the button still handles it and redraws itself.
    return QObject::eventFilter(watched, e);
}
