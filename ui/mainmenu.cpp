#include "ui/mainmenu.h"

#include "typeset/programvalues.h"
#include "ui/buildactions.h"
#include "ui/collectionjobs.h"
#include "typeset/desktopopener.h"
#include "ui/documentview.h"
#include "ui/editorpanel.h"
#include "ui/pdfviewer.h"
#include "ui/sourcepane.h"
#include "ui/mainwindow.h"
#include "ui/treepanel.h"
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
    fillFileMenu();
    fillEditMenu();
    fillCollectionMenu();
    fillViewMenu();
}

MainMenu::~MainMenu() = default;

QPushButton *MainMenu::button(const char *name) const
{
    return m_window.findChild<QPushButton *>(QLatin1String(name));
}

void MainMenu::fillFileMenu()
{
    MainWindow &w = m_window;
    follow(add(m_file, Texts::MenuSave, "saveEntry",
               [&w] {
                   if (w.canSave())
                       w.saveFile();
               },
               QKeySequence::Save),
           button("remakeOrSaveButton"), [&w] { return w.canSave(); });
    follow(add(m_file, Texts::MenuReloadFile, "reloadFileEntry", [&w] { w.reloadFile(); }),
           button("reloadFileButton"));
    m_file->addSeparator();
    add(m_file, Texts::MenuRebuildTask, "rebuildTaskEntry", [&w] { w.rebuildSelectedTask(); },
        QKeySequence(Qt::Key_F9));
    follow(add(m_file, Texts::MenuProtocol, "protocolEntry", [&w] { w.showProtocol(); }),
           button("protocolButton"));
    m_file->addSeparator();
    // Closing runs the discard check.
    add(m_file, Texts::MenuQuit, "quitEntry", [&w] { w.close(); }, QKeySequence(Qt::CTRL | Qt::Key_Q));
}

void MainMenu::fillEditMenu()
{
    // The editor's own entries: their keys work while the focus is in the editor.
    auto *edit = new QMenu(Texts::MenuEdit, m_bar);
    edit->setObjectName(QStringLiteral("editMenu"));
    m_bar->insertMenu(m_collection->menuAction(), edit);
    MainWindow &w = m_window;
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
    QPushButton *newEntry = button("newEntryButton");
    // The button copies the editor's text instead while a saved file is shown.
    const auto offersNewEntry = [newEntry] { return newEntry->text() == Texts::NewEntry; };
    follow(add(m_collection, Texts::MenuNewEntry, "newEntryEntry",
               [&w, newEntry, offersNewEntry] {
                   if (newEntry->isEnabled() && offersNewEntry())
                       w.newEntry();
               },
               QKeySequence(Qt::CTRL | Qt::Key_N)),
           newEntry, offersNewEntry);
    // While the tree loads this button is off, and so is everything that needs the tree.
    QPushButton *treeThere = button("reloadTreeButton");
    follow(add(m_collection, Texts::MenuReloadTree, "reloadTreeEntry", [&w] { w.reloadTree(); },
               QKeySequence(Qt::Key_F5)),
           treeThere);
    m_collection->addSeparator();
    // Below the selected topic or task, as the tree's context menu does below its node.
    const auto buildable = [&w] { return BuildActions::canBuildBelow(w.selectedNode(), w.values().noTeX); };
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
    add(m_collection, Texts::MenuShowWorksheet, "showWorksheetEntry", [&w] { w.buildActions().showWorksheet(); });
    m_collection->addSeparator();
    CollectionJobs *jobs = m_jobs.get();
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
           button("openCloseAllButton"));
    follow(add(m_view, Texts::MenuHelp, "helpEntry", [&w] { w.showHelp(); }, QKeySequence::HelpContents),
           button("helpButton"));
    // The document view's keys (Ctrl++, Ctrl+-, Ctrl+P) work while the focus is in it.
    m_view->addSeparator();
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
    for (const auto &e : pdfEntries)
        follow(add(m_view, e.text, e.name, [viewer, job = e.job] { (viewer->*job)(); }), e.button);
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
    connect(entry, &QAction::triggered, this, [job = std::move(job)] { job(); });
    return entry;
}

void MainMenu::follow(QAction *entry, QWidget *button, std::function<bool()> extra)
{
    m_followers.append({entry, button, std::move(extra)});
    button->installEventFilter(this);
    update(m_followers.constLast());
}

void MainMenu::refresh()
{
    for (const Follower &f : std::as_const(m_followers))
        update(f);
}

void MainMenu::update(const Follower &f) const
{
    f.entry->setEnabled(f.button->isEnabled() && (!f.extra || f.extra()));
}

bool MainMenu::eventFilter(QObject *watched, QEvent *e)
{
    if (e->type() == QEvent::EnabledChange) {
        for (const Follower &f : std::as_const(m_followers)) {
            if (f.button == watched)
                update(f);
        }
    }
    return QObject::eventFilter(watched, e);
}
