#include "collection/fulltextsearch.h"

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "collection/treesearch.h"
#include "util/safewrite.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/workers.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QThread>

#include <vector>

namespace {

// Hits are handed out at once for the first file, then gathered for this long, so a
// search with many hits does not flood the window with one event per line.
constexpr qint64 BatchMilliseconds = 40;

class Matcher
{
public:
    explicit Matcher(const FullTextSearch::Query &query)
        : m_query(query)
    {
        if (!query.regex)
            m_folded = FoldForSearch(query.text); // "Flaeche" finds "Fläche" as labels do
        if (query.regex)
            m_regex = QRegularExpression(query.text, QRegularExpression::CaseInsensitiveOption
                                                         | QRegularExpression::UseUnicodePropertiesOption);
    }

    // Whether the file may hold a hit at all: one pass over the whole text instead of
    // one per line for the many files without one.
    bool mayMatch(const QString &text) const
    {
        if (m_query.regex)
            return true;
        return FoldForSearch(text).contains(m_folded);
    }

    // The first match in line: start and length, or start -1.
    std::pair<qsizetype, qsizetype> match(const QString &line) const
    {
        if (m_query.regex) {
            const QRegularExpressionMatch m = m_regex.match(line);
            if (!m.hasMatch())
                return {-1, 0};
            return {m.capturedStart(), m.capturedLength()};
        }
        return FoldedIndexOf(line, m_folded);
    }

private:
    const FullTextSearch::Query &m_query;
    QString m_folded;
    QRegularExpression m_regex;
};

void searchFile(const FullTextSearch::Source &source, const Matcher &matcher, QList<FullTextHit> &out)
{
    QByteArray bytes;
    if (!ReadRegularFile(source.file, MaxSourceSize, bytes))
        return; // gone, a FIFO, or too large for the editor: nothing to show
    const QString text = DecodeText(bytes, nullptr);
    if (!matcher.mayMatch(text))
        return;
    const QStringList lines = SplitLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto [start, length] = matcher.match(lines.at(i));
        if (start < 0)
            continue;
        out.append({source.label, source.taskDir, source.file, int(i + 1), lines.at(i), int(start),
                    int(length)});
    }
}

} // namespace

FullTextSearch::FullTextSearch(QObject *parent)
    : QObject(parent)
{
    qRegisterMetaType<QList<FullTextHit>>();
}

FullTextSearch::~FullTextSearch()
{
    stop();
}

QList<FullTextSearch::Source> FullTextSearch::SourcesOf(const CollectionTree &tree)
{
    QList<Source> out;
    QSet<QString> seen;
    const auto take = [&](const TreeNode *task) {
        for (const auto &c : task->children()) {
            if (c->label != Layout::ProblemSource && c->label != Layout::SolutionSource)
                continue;
            if (seen.contains(c->path()))
                continue;
            seen.insert(c->path());
            out.append({task->label, task->path(), c->path()});
        }
    };
    // Targets first, so a source reached through a link is listed under its own task.
    QList<const TreeNode *> links;
    tree.forEach([&](TreeNode *node) {
        if (!IsTaskNode(node))
            return;
        if (tree.isLink(node))
            links.append(node);
        else
            take(node);
    });
    for (const TreeNode *link : std::as_const(links))
        take(link);
    return out;
}

QString FullTextSearch::problem(const Query &query)
{
    if (!query.regex)
        return {};
    const QRegularExpression re(query.text);
    return re.isValid() ? QString() : re.errorString();
}

int FullTextSearch::run(const QList<Source> &sources, const Query &query, const std::atomic<bool> *cancel,
                        const std::function<void(const QList<FullTextHit> &)> &onHits, int threads)
{
    if (query.text.isEmpty() || !problem(query).isEmpty())
        return 0;
    // Reading thousands of small files is mostly waiting on the system: twice as many
    // workers as cores keep both cores busy.
    if (threads <= 0)
        threads = qBound(2, 2 * QThread::idealThreadCount(), 8);
    std::atomic<qsizetype> next{0};
    std::atomic<int> total{0};
    std::atomic<bool> anyHandedOut{false};
    const auto work = [&] {
        const Matcher matcher(query);
        QList<FullTextHit> batch;
        QElapsedTimer sinceHandedOut;
        sinceHandedOut.start();
        const auto handOut = [&] {
            total += int(batch.size());
            onHits(batch);
            batch.clear();
            anyHandedOut = true;
            sinceHandedOut.restart();
        };
        for (qsizetype i = next++; i < sources.size(); i = next++) {
            if (cancel && cancel->load(std::memory_order_relaxed))
                break;
            searchFile(sources.at(i), matcher, batch);
            if (!batch.isEmpty() && (!anyHandedOut || sinceHandedOut.elapsed() >= BatchMilliseconds))
                handOut();
        }
        if (!batch.isEmpty())
            handOut();
    };
    RunWorkers(threads, work);
    return total;
}

void FullTextSearch::start(const QList<Source> &sources, const Query &query)
{
    stop();
    m_cancel = std::make_shared<std::atomic<bool>>(false);
    m_running = true;
    const quint64 generation = ++m_generation;
    QPointer<FullTextSearch> self(this);
    auto cancel = m_cancel;
    // Hits of a search given up are dropped on arrival: the generation tells them apart.
    const auto deliver = [this, self, generation](const QList<FullTextHit> &hits) {
        QMetaObject::invokeMethod(this, [self, generation, hits] {
            if (self && self->m_generation == generation && self->m_running)
                emit self->hitsFound(hits);
        }, Qt::QueuedConnection);
    };
    m_thread = std::make_unique<std::thread>([this, self, sources, query, cancel, deliver, generation] {
        run(sources, query, cancel.get(), deliver);
        const bool canceled = cancel->load();
        QMetaObject::invokeMethod(this, [self, generation, canceled] {
            if (!self || self->m_generation != generation)
                return;
            self->m_running = false;
            emit self->finished(canceled);
        }, Qt::QueuedConnection);
    });
}

void FullTextSearch::cancel()
{
    if (m_cancel)
        m_cancel->store(true);
}

void FullTextSearch::stop()
{
    cancel();
    if (m_thread && m_thread->joinable())
        m_thread->join();
    m_thread.reset();
    if (m_running) {
        m_running = false;
        ++m_generation; // what is still queued of it is dropped
    }
}
