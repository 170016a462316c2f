/*
 * Keeps the tool row, a busy line and a content area in one column and decides which of two pages,
 * source pane or document view, is in front. A tree selection enters through showSelection, which
 * loads a source if there is one, derives a SelectionState and hands it to the source pane before
 * and after the page switch. The other show methods switch the page directly, and find goes to the
 * page in front at that moment. Session signals drive the busy line and the help page.
 */
#include "ui/contentpanel.h"

#include "session/collectionsession.h"
#include "typeset/desktopopener.h"
#include "ui/documentview.h"
#include "ui/editorpanel.h"
#include "ui/findbar.h"
#include "ui/pdfviewer.h"
#include "ui/selectionstate.h"
#include "ui/sourcepane.h"
#include "ui/windowcommands.h"
#include "util/dialogs.h"
#include "util/texts.h"

#include <QAction>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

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
    // A child widget would appear together with its parent, so the line is hidden explicitly until
    // pdfsAboutToChange shows it.
    line->hide();
    return line;
}

} // namespace

ContentPanel::ContentPanel(CollectionSession &session, WindowCommands &commands, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent)
    , m_dialogs(dialogs)
{
    setObjectName(QStringLiteral("contentPanel"));
    m_sourcePane = new SourcePane(m_dialogs, this);
    m_sourcePane->setRootDir(session.values().RootDir, session.latexEncoding());
    m_documentView = new DocumentView(this);
    m_documentView->setHelpPage(session.helpPage());
    auto *right = new QVBoxLayout(this);
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    // The tool row takes the source pane's edit mode group, so the pane has to be created before
    // this call.
    m_toolRow = commands.toolRow(m_sourcePane->editModeGroup(), this);
    right->addWidget(m_toolRow);
    right->addWidget(m_rebuildProgress = rebuildProgressLine(this));
    m_contentArea = new QStackedWidget(this);
    m_contentArea->setObjectName(QStringLiteral("contentArea"));
    m_contentArea->addWidget(m_sourcePane);
    m_contentArea->addWidget(m_documentView);
    m_contentArea->setCurrentWidget(m_sourcePane);
    right->addWidget(m_contentArea, 1);

    // The document view keeps its own copy of the path, so a new root has to be passed on. A help
    // page already on display changes only with the next showHelp.
    connect(&session, &CollectionSession::rootChanged, this,
            [this, &session] { m_documentView->setHelpPage(session.helpPage()); });
    // The chains run in an event loop of their own, which paints the line meanwhile.
    connect(&session, &CollectionSession::pdfsAboutToChange, m_rebuildProgress, &QWidget::show);
    // This is the counterpart of the connection above: without rebuildRan the busy line would stay
    // visible.
    connect(&session, &CollectionSession::rebuildRan, m_rebuildProgress, &QWidget::hide);
    connect(m_documentView->viewer(), &PdfViewer::openExternallyRequested, this, &ContentPanel::openPdfOutside);
}

void ContentPanel::setDesktopOpener(const QString &program)
{
    m_desktopOpener = program;
    // The opener is kept in two places, here for PDFs from the viewer and in the source pane for
    // its own use, so both are set together.
    m_sourcePane->setDesktopOpener(program);
}

void ContentPanel::showEditor()
{
    m_contentArea->setCurrentWidget(m_sourcePane);
}

void ContentPanel::showDocument(const QString &pdf)
{
    m_contentArea->setCurrentWidget(m_documentView);
    m_documentView->showFile(pdf);
}

void ContentPanel::showHelp()
{
    m_contentArea->setCurrentWidget(m_documentView);
    m_documentView->showHelp();
}

void ContentPanel::showSourceLine(int line, int start, int length)
{
    showEditor();
    m_sourcePane->showLine(line, start, length);
}

std::optional<SelectionState> ContentPanel::showSelection(TreeNode *node, bool noTeX)
{
    const SelectionKind kind = SelectionKindOf(node);
    // The PDF is looked up for tasks alone. For other kinds the path stays empty, which
    // forSelection below is told as "no PDF".
    const QString pdf = kind == SelectionKind::Task ? TaskPdf(node) : QString();
    if (kind == SelectionKind::Source && !m_sourcePane->loadSource(node))
        return std::nullopt;

    const SelectionState state = SelectionState::forSelection(kind, !pdf.isEmpty(), noTeX);
    m_sourcePane->showSelection(state);
    if (state.front == SelectionState::Front::Document)
        showDocument(pdf);
    else if (state.front == SelectionState::Front::Editor)
        showEditor();
    // This runs after the page switch. Kind Source implies a successful load here, because a
    // failed one has already returned.
    m_sourcePane->finishSelection(state, kind == SelectionKind::Source);
    return state;
}

void ContentPanel::find()
{
    if (m_contentArea->currentWidget() == m_documentView)
        m_documentView->viewer()->findBar->showFind();
    else
        m_sourcePane->editorPanel()->findAction->trigger();
}

void ContentPanel::findFrom(QWidget *part)
{
    auto *find = new QShortcut(QKeySequence::Find, part);
    // The shortcut answers only while the focus is in part or one of its children, and it is
    // deleted along with part.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    connect(find, &QShortcut::activated, this, &ContentPanel::find);
}

void ContentPanel::openPdfOutside(const QString &path)
{
    // xdg-open fails quietly without a program for PDFs, after we stopped listening.
    if (!DesktopHasProgramFor(m_desktopOpener, QStringLiteral("application/pdf")))
        m_dialogs.warning(Texts::NoPdfViewer);
    else
        OpenWithDesktop(m_desktopOpener, path, ShowNormal, m_dialogs);
}
