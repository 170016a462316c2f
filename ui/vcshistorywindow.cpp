/*
 * Lists the versions of one folder and shows what the chosen one changed and, on request, its PDF.
 * showHistory fills m_versions and the list in the same order, so a row number leads to its
 * version; selected() takes that step for the diff, the PDF and the restore. A new row or tab
 * renews the diff, and the PDF too while it is in view. PDFs are copied from the repository into a
 * temporary directory that lives as long as the window.
 */
#include "ui/vcshistorywindow.h"

#include "collection/layout.h"
#include "ui/latexhighlighter.h"
#include "typeset/desktopopener.h"
#include "ui/pdfviewer.h"
#include "util/texts.h"

#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTabBar>
#include <QTextBlock>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The locale is fixed, so the list and the restore question show the same form on every system.
QString whenText(const QDateTime &when)
{
    return QLocale(QLocale::German).toString(when, QStringLiteral("dd.MM.yyyy HH:mm"));
}

} // namespace

// Qt::Window makes this a window of its own although it has a parent, which still deletes it.
VcsHistoryWindow::VcsHistoryWindow(const QString &root, Dialogs &dialogs, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_repo(root, dialogs)
{
    setObjectName(QStringLiteral("historyWindow"));
    setWindowTitle(Texts::HistoryTitle);
    auto *layout = new QVBoxLayout(this);
    auto *split = new QSplitter(Qt::Vertical, this);
    m_versionList = new QTreeWidget(split);
    m_versionList->setObjectName(QStringLiteral("versionList"));
    m_versionList->setAccessibleName(Texts::HistoryTitle);
    m_versionList->setRootIsDecorated(false);
    m_versionList->setHeaderLabels({Texts::HistoryDate, Texts::HistoryAuthor, Texts::HistoryMessage});
    m_versionList->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    m_versionList->header()->setSectionResizeMode(1, QHeaderView::ResizeToContents);

    auto *lower = new QWidget(split);
    auto *lowerLayout = new QVBoxLayout(lower);
    lowerLayout->setContentsMargins(0, 0, 0, 0);
    m_fileTabs = new QTabBar(lower);
    m_fileTabs->setObjectName(QStringLiteral("fileTabs"));
    m_fileTabs->addTab(Layout::ProblemSource);
    m_fileTabs->addTab(Layout::SolutionSource);
    lowerLayout->addWidget(m_fileTabs);
    auto *sideBySide = new QSplitter(Qt::Horizontal, lower);
    m_diffView = new QPlainTextEdit(sideBySide);
    m_diffView->setObjectName(QStringLiteral("diffView"));
    m_diffView->setReadOnly(true);
    m_diffView->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono(QStringLiteral("monospace"));
    mono.setStyleHint(QFont::TypeWriter);
    m_diffView->setFont(mono);
    // The LaTeX inside the lines in the editor's colours; added and removed lines
    // get their backgrounds on top.
    new LatexHighlighter(m_diffView->document());
    m_pdfView = new PdfViewer(sideBySide);
    m_pdfView->setObjectName(QStringLiteral("versionPdf"));
    // Out of sight until asked for, which leaves the diff the full width. The handlers below take
    // its visibility as the sign to follow the choice.
    m_pdfView->hide();
    lowerLayout->addWidget(sideBySide, 1);
    split->addWidget(m_versionList);
    split->addWidget(lower);
    split->setStretchFactor(1, 2);
    layout->addWidget(split, 1);

    auto *buttons = new QHBoxLayout;
    m_pdfButton = new QPushButton(Texts::VersionPdf, this);
    m_pdfButton->setObjectName(QStringLiteral("versionPdfButton"));
    m_restoreButton = new QPushButton(Texts::RestoreVersion, this);
    m_restoreButton->setObjectName(QStringLiteral("restoreButton"));
    for (QPushButton *b : {m_pdfButton, m_restoreButton})
        b->setAccessibleName(b->text());
    buttons->addWidget(m_pdfButton);
    buttons->addStretch(1);
    buttons->addWidget(m_restoreButton);
    layout->addLayout(buttons);

    // A PDF in view follows the chosen version and file.
    connect(m_versionList, &QTreeWidget::currentItemChanged, this, [this] {
        showDiff();
        // A version without this PDF hides the view, and from then on nothing follows until the
        // button is pressed again.
        if (m_pdfView->isVisible())
            showVersionPdf();
    });
    connect(m_fileTabs, &QTabBar::currentChanged, this, [this] {
        if (m_pdfView->isVisible())
            showVersionPdf();
        showDiff();
    });
    connect(m_pdfButton, &QPushButton::clicked, this, [this] { showVersionPdf(); });
    connect(m_restoreButton, &QPushButton::clicked, this, &VcsHistoryWindow::restoreSelected);
    // The temporary copy, not the collection's PDF: that one is the newest version.
    connect(m_pdfView, &PdfViewer::openExternallyRequested, this,
            [this](const QString &path) {
                if (!OpenWithDesktop(m_desktopOpener, path, ShowNormal, m_repo.dialogs()))
                    comeBack();
            });
    resize(900, 640);
}

void VcsHistoryWindow::showHistory(const QString &relDir, bool task, const QString &label)
{
    m_relDir = relDir;
    m_task = task;
    m_label = label;
    setWindowTitle(Texts::HistoryOf(label));
    m_versions = m_repo.history(relDir, task);
    m_versionList->clear();
    for (const Version &v : std::as_const(m_versions))
        new QTreeWidgetItem(m_versionList, {whenText(v.when), v.author, v.message});
    // A topic shows only a list of changed files, so the tabs, the PDF and the restore are for
    // tasks alone.
    m_restoreButton->setVisible(task);
    m_fileTabs->setVisible(task);
    m_pdfButton->setVisible(task);
    if (m_versions.isEmpty())
        m_diffView->setPlainText(Texts::NoHistory);
    else
        selectVersion(0, m_fileTabs->currentIndex());
}

void VcsHistoryWindow::selectVersion(int row, int file)
{
    m_fileTabs->setCurrentIndex(file);
    m_versionList->setCurrentItem(m_versionList->topLevelItem(row));
    // Choosing the row and tab that are already current sends no signal, so the diff is renewed
    // here in any case.
    showDiff();
}

// The pointer leads into m_versions and is good only until showHistory replaces that list. Without
// a current item the index is -1 and the result null.
const Version *VcsHistoryWindow::selected() const
{
    const int row = m_versionList->indexOfTopLevelItem(m_versionList->currentItem());
    return row >= 0 && row < m_versions.size() ? &m_versions.at(row) : nullptr;
}

QString VcsHistoryWindow::diffText() const
{
    return m_diffView->toPlainText();
}

void VcsHistoryWindow::showDiff()
{
    const Version *v = selected();
    // The first entry offers no restore, nor does a topic. v is tested before first(), which needs
    // a filled list.
    m_restoreButton->setEnabled(v && m_task && v != &m_versions.first());
    m_pdfButton->setEnabled(v != nullptr);
    if (!v)
        return;
    QStringList lines;
    if (m_task) {
        lines = m_repo.diffOf(*v, m_fileTabs->currentIndex() == 0 ? Layout::ProblemSource : Layout::SolutionSource);
    } else {
        // One line for each changed file: status M and path a/b.tex give "M  a/b.tex".
        for (const Version::FileChange &f : v->files)
            lines.append(QStringLiteral("%1  %2").arg(QChar::fromLatin1(f.status), f.path));
    }
    m_diffView->setPlainText(lines.join(u'\n'));
    QList<QTextEdit::ExtraSelection> marks;
    for (QTextBlock b = m_diffView->document()->begin(); b.isValid(); b = b.next()) {
        const QString t = b.text();
        QColor background;
        // The header lines +++ and --- name files and stay plain. So "+x" turns green, "-x" red
        // and a line starting with @@ blue, while " x" gets no mark.
        if (t.startsWith(u'+') && !t.startsWith(QLatin1String("+++")))
            background = QColor(0xdd, 0xf4, 0xdd);
        else if (t.startsWith(u'-') && !t.startsWith(QLatin1String("---")))
            background = QColor(0xf8, 0xdd, 0xdd);
        else if (t.startsWith(QLatin1String("@@")))
            background = QColor(0xe4, 0xe8, 0xf4);
        else
            continue;
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(b);
        mark.format.setBackground(background);
        // The cursor selects no characters; it is this property that paints the whole line, past
        // the end of its text.
        mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        marks.append(mark);
    }
    // Replaces the earlier marks, so an empty list clears them.
    m_diffView->setExtraSelections(marks);
}

QString VcsHistoryWindow::showVersionPdf()
{
    const Version *v = selected();
    if (!v || !m_temp.isValid())
        return QString();
    const QString name = m_fileTabs->currentIndex() == 0 ? Layout::ProblemPdf : Layout::SolutionPdf;
    QByteArray bytes;
    // The path starts from the version's own dir, not from m_relDir. Without a PDF the view is
    // hidden, or a page of another version would stand beside this diff.
    if (!m_repo.fileAt(v->hash, v->dir + u'/' + name, bytes)) {
        m_pdfView->hide();
        return QString();
    }
    // One file per version and name: a view still showing an older one keeps it.
    const QString path = m_temp.filePath(v->hash.left(12) + u'-' + name);
    QFile out(path);
    // A short write counts as a failure too; the view then keeps what it shows.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    // Closing flushes the buffer, so the file is complete before the viewer reads it.
    out.close();
    // Only when the view appears: widths dragged by the user stay while it follows other versions.
    if (m_pdfView->isHidden()) {
        // Half of the width each: the changed lines stay readable beside the page.
        if (auto *sideBySide = qobject_cast<QSplitter *>(m_pdfView->parentWidget())) {
            // The right side takes the odd pixel: 901 becomes 450 and 451.
            const int half = sideBySide->width() / 2;
            sideBySide->setSizes({half, sideBySide->width() - half});
        }
    }
    m_pdfView->show();
    m_pdfView->showFile(path);
    return path;
}

void VcsHistoryWindow::restoreSelected()
{
    const Version *v = selected();
    if (!v || !m_task)
        return;
    const bool asked = m_repo.dialogs().confirm(Texts::RestoreAsked(m_label, whenText(v->when)), Dialogs::Answer::No);
    if (asked && m_repo.restore(m_relDir, *v)) {
        emit restored();
        // Reads the versions again and selects the first row. v pointed into the old list and must
        // not be used after this.
        showHistory(m_relDir, m_task, m_label);
    }
    // Also after a No or a failed restore, since the question was shown in those cases as well.
    comeBack();
}

void VcsHistoryWindow::comeBack()
{
    // The questions belong to the main window, which they bring to the front.
    raise();
    activateWindow();
}
