/*
 * Runs a full-text search from a window of its own and lists the hits while they arrive.
 * startSearch() stops the previous search, empties the results and starts anew; onHitsFound() then
 * adds rows batch by batch, and onFinished() turns the button back. Each row stores its hit's
 * index in m_hits, which onItemActivated() uses to find the hit to emit. Rows and m_hits must
 * therefore be filled and cleared together. The text column has its own delegate, which marks the
 * hit from a start and length stored with the row.
 */
#include "ui/fulltextpanel.h"

#include "util/stringutil.h"
#include "util/texts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// The values are column numbers, so their order must match the header labels set in the
// constructor.
enum Column { ColTask, ColPath, ColFile, ColLine, ColText };
constexpr int HitRole = Qt::UserRole;      // index into the panel's hit list
constexpr int MatchRole = Qt::UserRole + 1; // QPoint(start, length) of the hit in the text

// Draws the line's text with the hit on the selection colour.
class MarkedTextDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style draws the cell's background and selection from this option. With the text left
        // in, it would be drawn a second time under the three pieces below.
        opt.text.clear();
        opt.widget->style()->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
        const QPoint match = index.data(MatchRole).toPoint();
        const QRect r = opt.rect.adjusted(4, 0, -2, 0);
        const QFontMetrics fm(opt.font);
        // The text is cut in three: for "a foo b" with a match at (2, 3), "a " comes before, "foo"
        // is the hit and " b" follows from position 5. Each piece starts where the measured width
        // of the ones before it ends.
        const QString before = text.left(match.x());
        const QString hit = text.mid(match.x(), match.y());
        painter->save();
        const int x0 = r.left() + fm.horizontalAdvance(before);
        const int w = fm.horizontalAdvance(hit);
        // The Active colours keep the mark equally strong when the window loses the focus.
        painter->fillRect(QRect(x0, r.top() + 1, w, r.height() - 2), opt.palette.color(QPalette::Active, QPalette::Highlight));
        painter->setPen(opt.palette.color(QPalette::Text));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, before);
        painter->setPen(opt.palette.color(QPalette::Active, QPalette::HighlightedText));
        painter->drawText(QRect(x0, r.top(), w + 1, r.height()), Qt::AlignVCenter | Qt::AlignLeft, hit);
        painter->setPen(opt.palette.color(QPalette::Text));
        painter->drawText(QRect(x0 + w, r.top(), r.right() - x0 - w, r.height()),
                          Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text.mid(match.x() + match.y()));
        painter->restore();
    }
};

} // namespace

// Qt::Window makes the panel a separate window even when it has a parent, which still owns it. The
// source function is only stored here; startSearch() calls it.
FullTextPanel::FullTextPanel(SourceList sources, QWidget *parent)
    : QWidget(parent, Qt::Window)
    , m_sources(std::move(sources))
    , m_search(new FullTextSearch(this))
{
    setObjectName(QStringLiteral("fullTextPanel"));
    setWindowTitle(Texts::FullTextTitle);
    auto *layout = new QVBoxLayout(this);
    auto *row = new QHBoxLayout;
    m_query = new QLineEdit(this);
    m_query->setObjectName(QStringLiteral("fullTextQuery"));
    m_query->setAccessibleName(Texts::FullTextTitle);
    m_regex = new QCheckBox(Texts::FullTextRegex, this);
    m_regex->setObjectName(QStringLiteral("fullTextRegex"));
    m_searchButton = new QPushButton(Texts::FullTextSearch, this);
    m_searchButton->setObjectName(QStringLiteral("fullTextSearchButton"));
    row->addWidget(m_query, 1);
    row->addWidget(m_regex);
    row->addWidget(m_searchButton);
    layout->addLayout(row);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("fullTextStatus"));
    layout->addWidget(m_status);
    m_results = new QTreeWidget(this);
    m_results->setObjectName(QStringLiteral("fullTextResults"));
    m_results->setRootIsDecorated(false);
    // Lets the view measure one row instead of all of them, which matters with many hits.
    m_results->setUniformRowHeights(true);
    m_results->setHeaderLabels({Texts::FullTextColumnTask, Texts::FullTextColumnPath, Texts::FullTextColumnFile,
                                Texts::FullTextColumnLine, Texts::FullTextColumnText});
    // A view does not take ownership of its delegate, so the tree is made its parent.
    m_results->setItemDelegateForColumn(ColText, new MarkedTextDelegate(m_results));
    m_results->header()->resizeSection(ColTask, 180);
    m_results->header()->resizeSection(ColPath, 200);
    m_results->header()->resizeSection(ColFile, 90);
    m_results->header()->resizeSection(ColLine, 50);
    layout->addWidget(m_results, 1);
    resize(900, 500);
    // Esc closes the panel as it closes a dialog.
    auto *close = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(close, &QShortcut::activated, this, &QWidget::close);

    // Enter starts a new search even while one runs; the button stops a running one instead.
    connect(m_query, &QLineEdit::returnPressed, this, &FullTextPanel::startSearch);
    connect(m_searchButton, &QPushButton::clicked, this, &FullTextPanel::onSearchOrCancelClicked);
    connect(m_results, &QTreeWidget::itemActivated, this, &FullTextPanel::onItemActivated);
    connect(m_search, &FullTextSearch::hitsFound, this, &FullTextPanel::onHitsFound);
    connect(m_search, &FullTextSearch::finished, this, &FullTextPanel::onFinished);
}

// Only fills the field; the caller starts the search with startSearch().
void FullTextPanel::setQuery(const QString &text)
{
    m_query->setText(text);
}

void FullTextPanel::startSearch()
{
    const FullTextSearch::Query query{m_query->text(), m_regex->isChecked()};
    // Cancelling comes before the clearing, so whatever is reported during the call is dropped
    // with the old results.
    m_search->cancel();
    m_results->clear();
    m_hits.clear();
    m_files = 0;
    m_lastFile.clear();
    if (query.text.isEmpty()) {
        m_status->clear();
        return;
    }
    // A pattern that cannot be used never reaches the search: its problem is shown in place of the
    // counts, and the list stays empty.
    const QString problem = FullTextSearch::problem(query);
    if (!problem.isEmpty()) {
        m_status->setText(Texts::BadRegex(problem));
        return;
    }
    m_search->start(m_sources(), query);
    m_searchButton->setText(Texts::FullTextStop);
    updateStatus();
}

void FullTextPanel::onSearchOrCancelClicked()
{
    // The search itself is asked, not the button's label, so the two cannot disagree about what a
    // click does.
    if (m_search->isRunning())
        m_search->cancel();
    else
        startSearch();
}

// Called once for each batch, so the row indexes, the file count and m_lastFile carry on from the
// batch before.
void FullTextPanel::onHitsFound(const QList<FullTextHit> &hits)
{
    QList<QTreeWidgetItem *> items;
    for (const FullTextHit &h : hits) {
        auto *item = new QTreeWidgetItem;
        item->setText(ColTask, h.label);
        // The root is the same for every hit: only the part below it says anything.
        const bool below = !m_rootDir.isEmpty() && h.taskDir.startsWith(m_rootDir);
        // Cuts off exactly the root's length: with root "/data", "/data/algebra/t1" shows as
        // "/algebra/t1". Without a root, or outside it, the whole folder is shown; the tooltip has
        // it in full either way.
        item->setText(ColPath, below ? h.taskDir.mid(m_rootDir.size()) : h.taskDir);
        item->setToolTip(ColPath, h.taskDir);
        item->setText(ColFile, h.file.section(PathDelim, -1));
        item->setText(ColLine, QString::number(h.line));
        item->setText(ColText, h.text);
        // The size before the append below is the index this hit will get: the first row gets 0,
        // and after 40 hits the next gets 40.
        item->setData(ColTask, HitRole, int(m_hits.size()));
        item->setData(ColText, MatchRole, QPoint(h.matchStart, h.matchLength));
        item->setToolTip(ColText, h.text);
        items.append(item);
        // Counts changes of file, so the hits of one file must come in succession: a, a, b counts
        // 2, but a, b, a would count 3. A file split over two batches still counts once.
        if (h.file != m_lastFile) {
            ++m_files;
            m_lastFile = h.file;
        }
        m_hits.append(h);
    }
    m_results->addTopLevelItems(items);
    updateStatus();
}

// A cancelled search ends like a complete one: the hits found so far stay listed and can be
// activated.
void FullTextPanel::onFinished(bool)
{
    m_searchButton->setText(Texts::FullTextSearch);
    updateStatus();
}

void FullTextPanel::updateStatus()
{
    m_status->setText(Texts::FullTextStatus(int(m_hits.size()), m_files, m_search->isRunning()));
}

void FullTextPanel::onItemActivated(QTreeWidgetItem *item)
{
    const int i = item ? item->data(ColTask, HitRole).toInt() : -1;
    // The signal passes a reference into m_hits, which holds only until the list next changes.
    if (i >= 0 && i < m_hits.size())
        emit hitActivated(m_hits.at(i));
}
