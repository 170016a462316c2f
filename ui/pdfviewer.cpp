/*
 * Shows one PDF at a time, or a note in its place, between a row of controls and a search bar.
 * showFile reads the file into memory and hands the loaded document to replaceView, which swaps
 * document and view together; a file that can't be shown ends in showNote, which passes
 * replaceView a null document. m_view and m_document are therefore both set or both null. The zoom
 * is kept in the viewer and applied to each new view, while the current page is read from the
 * view's navigator. updatePageControls brings the row in line after either changes.
 */
#include "ui/pdfviewer.h"

#include "ui/findbar.h"
#include "ui/flowlayout.h"
#include "ui/pdfhitview.h"
#include "ui/qtdialogs.h"
#include "util/texts.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfPageNavigator>
#include <QPdfSearchModel>
#include <QPrintDialog>
#include <QPrinter>
#include <QScrollBar>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <cmath>

namespace {

// One step up and one step down cancel out, as long as the limits below don't cut in: 1.0 goes to
// 1.25 and back, but 7.5 goes to 8.0 and then to 6.4.
constexpr qreal ZoomStep = 1.25;
constexpr qreal MinZoom = 0.1;
constexpr qreal MaxZoom = 8.0;
constexpr qreal PrintDpi = 300.0;

QToolButton *toolButton(const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(caption);
    button->setToolTip(caption);
    button->setAccessibleName(caption);
    button->setAutoRaise(true);
    return button;
}

} // namespace

PdfViewer::PdfViewer(QWidget *parent)
    : QWidget(parent)
    , m_note(new QLabel(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    toolRow = new QWidget(this);
    // Wraps in a narrow window instead of widening it past a small screen.
    auto *row = new FlowLayout(toolRow, 2);
    row->setContentsMargins(2, 1, 2, 1);
    zoomOutButton = toolButton(Texts::ZoomOut, toolRow);
    // Only the text on the button becomes a sign; the tool tip and the accessible name keep the
    // worded caption that toolButton set.
    zoomOutButton->setText(QStringLiteral("−"));
    zoomInButton = toolButton(Texts::ZoomIn, toolRow);
    zoomInButton->setText(QStringLiteral("+"));
    fitWidthButton = toolButton(Texts::FitWidth, toolRow);
    fitPageButton = toolButton(Texts::FitPage, toolRow);
    previousPageButton = toolButton(Texts::PreviousPage, toolRow);
    previousPageButton->setArrowType(Qt::UpArrow);
    nextPageButton = toolButton(Texts::NextPage, toolRow);
    nextPageButton->setArrowType(Qt::DownArrow);
    pageBox = new QSpinBox(toolRow);
    pageBox->setAccessibleName(Texts::PageLabel);
    pageBox->setPrefix(Texts::PageLabel + u' ');
    pageCountLabel = new QLabel(toolRow);
    printButton = toolButton(Texts::PrintPdf, toolRow);
    openExternallyButton = toolButton(Texts::OpenInPdfViewer, toolRow);
    for (QWidget *w : std::initializer_list<QWidget *>{zoomOutButton, zoomInButton, fitWidthButton, fitPageButton,
                                                       previousPageButton, pageBox, pageCountLabel, nextPageButton,
                                                       printButton, openExternallyButton})
        row->addWidget(w);
    layout->addWidget(toolRow);

    auto *pages = new QWidget(this);
    m_stack = new QStackedLayout(pages);
    m_note->setAlignment(Qt::AlignCenter);
    m_note->setWordWrap(true);
    m_stack->setContentsMargins(0, 0, 0, 0);
    // The note is the first widget in the stack, so it is what shows until a document arrives.
    m_stack->addWidget(m_note);
    layout->addWidget(pages, 1);
    findBar = new FindBar([this](const QString &text, bool backward) { return findText(text, backward); }, this, this);
    layout->addWidget(findBar);
    m_search = new QPdfSearchModel(this);
    setAccessibleName(QStringLiteral("documentView"));

    connect(zoomInButton, &QToolButton::clicked, this, &PdfViewer::zoomIn);
    connect(zoomOutButton, &QToolButton::clicked, this, &PdfViewer::zoomOut);
    connect(fitWidthButton, &QToolButton::clicked, this, &PdfViewer::fitWidth);
    connect(fitPageButton, &QToolButton::clicked, this, &PdfViewer::fitPage);
    connect(previousPageButton, &QToolButton::clicked, this, [this] { goToPage(currentPage() - 1); });
    connect(nextPageButton, &QToolButton::clicked, this, [this] { goToPage(currentPage() + 1); });
    // The box counts pages from 1 and goToPage from 0. The jump waits until editing ends, so
    // typing 12 doesn't go to page 1 on the way.
    connect(pageBox, &QSpinBox::editingFinished, this, [this] { goToPage(pageBox->value() - 1); });
    connect(printButton, &QToolButton::clicked, this, &PdfViewer::print);
    connect(openExternallyButton, &QToolButton::clicked, this, [this] {
        if (!m_path.isEmpty())
            emit openExternallyRequested(m_path);
    });
    const auto key = [this](const QKeySequence &sequence, void (PdfViewer::*handler)()) {
        auto *shortcut = new QShortcut(sequence, this);
        // The keys work only while the focus is in the viewer or one of its children, which leaves
        // the same keys free for other parts of the window.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    key(QKeySequence::ZoomIn, &PdfViewer::zoomIn);
    key(QKeySequence(Qt::CTRL | Qt::Key_Equal), &PdfViewer::zoomIn); // "+" without Shift on German keyboards too
    key(QKeySequence::ZoomOut, &PdfViewer::zoomOut);
    key(QKeySequence(Qt::CTRL | Qt::Key_0), &PdfViewer::actualSize);
    key(QKeySequence::Print, &PdfViewer::print);
    const auto keyTo = [this](const QKeySequence &sequence, auto handler) {
        auto *shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, handler);
    };
    keyTo(QKeySequence::Find, [this] { findBar->showFind(); });
    // With nothing typed yet there is nothing to repeat, so F3 opens the bar instead.
    keyTo(QKeySequence(Qt::Key_F3), [this] {
        if (findBar->findEdit->text().isEmpty())
            findBar->showFind();
        else
            findBar->findNext();
    });
    keyTo(QKeySequence(Qt::SHIFT | Qt::Key_F3), [this] { findBar->findPrevious(); });
    keyTo(QKeySequence(Qt::Key_Escape), [this] {
        if (findBar->isVisible())
            findBar->closeBar();
    });
    // Needs every control of the row to exist; with no document yet it disables them.
    updatePageControls();
}

// Takes a loaded document, or null to show none, and disposes of the previous view and document.
// The caller sets the note itself when it passes null.
void PdfViewer::replaceView(QPdfDocument *document)
{
    // A fresh view per document: the view renders pages in the background, and a page
    // of the previous document finishing late would otherwise be shown for the new one
    // (seen when the help page is replaced by a task's new PDF right after a rebuild).
    if (m_view) {
        // The find bar must not keep the old view as the place to return the focus to, since that
        // view is about to be deleted.
        findBar->setFocusBack(this);
        m_stack->removeWidget(m_view);
        m_view->deleteLater();
        m_view = nullptr;
    }
    // The hits were of the document that goes.
    m_search->setDocument(document);
    // With the remembered text gone, searching for the same words again runs a new search instead
    // of stepping through hits the new view doesn't have.
    m_searchedText.clear();
    findBar->statusLabel->clear();
    if (m_document) {
        // The old view was queued for deletion before its document, so it goes first and doesn't
        // outlive what it displays.
        m_document->deleteLater();
        m_document = nullptr;
    }
    if (!document) {
        updatePageControls();
        return;
    }
    m_document = document;
    m_view = new PdfHitView(this);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setDocument(m_document);
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    // A new view starts with Qt's own zoom; this carries over what the user chose for the previous
    // document.
    applyZoom();
    // A scroll bar that appears while the first page renders changes the width, and the
    // view then drops that page; keep the bar there from the start.
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Wheel events go to the viewport, not to the view itself, so eventFilter has to watch the
    // viewport.
    m_view->viewport()->installEventFilter(this);
    connect(m_view->pageNavigator(), &QPdfPageNavigator::currentPageChanged, this, &PdfViewer::updatePageControls);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
    findBar->setFocusBack(m_view);
    setTabOrder(openExternallyButton, m_view); // a new view goes where the last one was
    updatePageControls();
}

void PdfViewer::showNote(const QString &text)
{
    replaceView(nullptr);
    m_note->setText(text);
    m_stack->setCurrentWidget(m_note);
}

void PdfViewer::showFile(const QString &path)
{
    // The path is kept even when loading fails; the button for opening externally still stays off
    // then, because updatePageControls also asks for at least one page.
    m_path = path;
    if (!QFileInfo(path).isFile()) {
        showNote(Texts::PdfMissing(path));
        return;
    }
    // Read whole: the view holds no file open, so a PDF in view can be replaced on disk
    // (a rebuild renames the new one over it) while it is shown.
    QFile file(path);
    auto *document = new QPdfDocument(this);
    // As a child of the document the buffer lives exactly as long as the document that reads from
    // it. If the file can't be opened the buffer stays empty, loading fails and the note for an
    // unreadable PDF appears.
    auto *bytes = new QBuffer(document);
    if (file.open(QIODevice::ReadOnly))
        bytes->setData(file.readAll());
    if (bytes->open(QIODevice::ReadOnly))
        document->load(bytes); // all there: done when it returns
    if (document->status() != QPdfDocument::Status::Ready) {
        // No view or search model has seen this document yet, so it can be deleted at once, and
        // the buffer with it. In replaceView the deletion has to be deferred.
        delete document;
        showNote(Texts::PdfUnreadable(path));
        return;
    }
    replaceView(document);
}

int PdfViewer::pageCount() const
{
    return m_document ? m_document->pageCount() : 0;
}

void PdfViewer::applyZoom()
{
    if (!m_view)
        return;
    m_view->setZoomMode(m_zoomMode);
    // The factor counts only in the custom mode; the two fitting modes work out their own from the
    // viewport.
    if (m_zoomMode == QPdfView::ZoomMode::Custom)
        m_view->setZoomFactor(m_zoomFactor);
}

void PdfViewer::setZoomFactor(qreal factor)
{
    // From a fitted view the steps start at the factor it shows now.
    m_zoomFactor = std::clamp(factor, MinZoom, MaxZoom);
    m_zoomMode = QPdfView::ZoomMode::Custom;
    applyZoom();
}

void PdfViewer::actualSize()
{
    setZoomFactor(1.0);
}

void PdfViewer::zoomIn()
{
    setZoomFactor((m_view ? m_view->zoomFactor() : m_zoomFactor) * ZoomStep);
}

void PdfViewer::zoomOut()
{
    setZoomFactor((m_view ? m_view->zoomFactor() : m_zoomFactor) / ZoomStep);
}

void PdfViewer::fitWidth()
{
    m_zoomMode = QPdfView::ZoomMode::FitToWidth;
    applyZoom();
}

void PdfViewer::fitPage()
{
    m_zoomMode = QPdfView::ZoomMode::FitInView;
    applyZoom();
}

int PdfViewer::currentPage() const
{
    return m_view ? m_view->pageNavigator()->currentPage() : 0;
}

void PdfViewer::goToPage(int page)
{
    if (!m_view || pageCount() == 0)
        return;
    // The clamp lets callers pass a neighbouring page without checking: from page 0, going back
    // asks for -1 and stays on 0. Passing the navigator's current zoom keeps the jump from
    // changing it.
    m_view->pageNavigator()->jump(std::clamp(page, 0, pageCount() - 1), QPointF(), m_view->pageNavigator()->currentZoom());
}

void PdfViewer::updatePageControls()
{
    const int pages = pageCount();
    const bool shown = pages > 0;
    for (QWidget *w : std::initializer_list<QWidget *>{zoomInButton, zoomOutButton, fitWidthButton, fitPageButton,
                                                       pageBox, printButton})
        w->setEnabled(shown);
    openExternallyButton->setEnabled(shown && !m_path.isEmpty());
    const QSignalBlocker quiet(pageBox);
    // The range comes before the value, or a page beyond the old range would be cut down to it.
    // For index 2 of 5 pages the box runs from 1 to 5 and shows 3; without a document it is fixed
    // at 0.
    pageBox->setRange(shown ? 1 : 0, std::max(pages, 0));
    pageBox->setValue(shown ? currentPage() + 1 : 0);
    pageCountLabel->setText(shown ? Texts::PageOf(pages) : QString());
    previousPageButton->setEnabled(shown && currentPage() > 0);
    nextPageButton->setEnabled(shown && currentPage() < pages - 1);
}

bool PdfViewer::eventFilter(QObject *watched, QEvent *event)
{
    // A replaced view may still deliver events until it is really deleted; comparing with the
    // current viewport ignores those.
    if (m_view && watched == m_view->viewport() && event->type() == QEvent::Wheel) {
        auto *wheel = static_cast<QWheelEvent *>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // A common wheel notch is 120 units, so -240 gives -2 steps and divides the factor by
            // 1.25 twice. Smaller movements give 0 steps, but are consumed as well, so the page
            // doesn't scroll while Ctrl is held.
            const int steps = wheel->angleDelta().y() / 120;
            if (steps != 0)
                setZoomFactor(m_view->zoomFactor() * std::pow(ZoomStep, steps));
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

bool PdfViewer::findText(const QString &text, bool backward)
{
    if (!m_view || text.isEmpty()) {
        findBar->statusLabel->setText(Texts::NoHits);
        return false;
    }
    // The same text again skips the search and moves on from the current hit. New text fills the
    // view's hits afresh, which also resets the current hit to -1 and leads to the choice by page
    // below.
    if (text != m_searchedText) {
        m_searchedText = text;
        m_search->setSearchString(text);
        // The model searches page by page in the background; asking for every page
        // gives all hits at once (a task's PDF has few pages).
        QList<QPdfLink> hits;
        for (int page = 0; page < pageCount(); ++page)
            hits += m_search->resultsOnPage(page);
        m_view->setHits(hits);
    }
    const QList<QPdfLink> &hits = m_view->hits();
    const int count = int(hits.size());
    if (count == 0) {
        findBar->statusLabel->setText(Texts::NoHits);
        return false;
    }
    int index = m_view->currentHit();
    if (index < 0) {
        // From the page shown: the first hit on or after it (backward: before it).
        const int page = currentPage();
        // This value stands if no hit lies in the wanted direction, so the search wraps around.
        // Hits are in page order: with hits on pages 1, 4 and 7 and page 5 shown, forward picks
        // index 2 and backward index 1; from page 8, forward finds none and falls back to index 0.
        index = backward ? count - 1 : 0;
        for (int i = 0; i < count; ++i) {
            const int at = backward ? count - 1 - i : i;
            if (backward ? hits.at(at).page() <= page : hits.at(at).page() >= page) {
                index = at;
                break;
            }
        }
    } else {
        // Adding count - 1 steps back by one without going negative: of 5 hits, index 0 backward
        // becomes 4, and index 4 forward becomes 0.
        index = (index + (backward ? count - 1 : 1)) % count;
    }
    m_view->setCurrentHit(index);
    findBar->statusLabel->setText(Texts::SearchHitOf(index + 1, count));
    return true;
}

void PdfViewer::print()
{
    if (!m_document || pageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QFileInfo(m_path).fileName());
    printer.setFromTo(1, pageCount());
    QPrintDialog dialog(&printer, this);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    int from = printer.fromPage();
    int to = printer.toPage();
    // QPrinter reports 0 to 0 when no range is set, which means all pages.
    if (from == 0 && to == 0) {
        from = 1;
        to = pageCount();
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        QtDialogs(this).warning(Texts::PrintFailed);
        return;
    }
    // The printer's range counts from 1 and includes its end, while the document counts from 0:
    // pages 2 to 4 become indexes 1, 2 and 3.
    for (int page = from - 1; page < to; ++page) {
        // Beginning to paint already opens the first sheet, so a new one is needed only before the
        // later pages.
        if (page > from - 1)
            printer.newPage();
        const QRect target = painter.viewport();
        const QSizeF points = m_document->pagePointSize(page);
        // This is the size on paper in the printer's pixels, as large as fits without distortion.
        // The image is rendered separately, for 595 by 842 points at about 2479 by 3508 pixels,
        // and drawImage stretches it to this size.
        const QSize size = points.scaled(target.size(), Qt::KeepAspectRatio).toSize();
        // 300 dpi is sharp on paper; the printer's full resolution would take
        // hundreds of megabytes per page.
        const QImage image = m_document->render(page, (points * PrintDpi / 72.0).toSize());
        painter.drawImage(QRect(target.topLeft(), size), image);
    }
    // Output can still fail when the job is finished, so ending is checked as well as beginning.
    if (!painter.end())
        QtDialogs(this).warning(Texts::PrintFailed);
}
