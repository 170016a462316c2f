#pragma once

#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CollectionTree;

// One line of a source that holds what was searched for.
struct FullTextHit {
    QString label;   // the task's label
    QString taskDir; // the task's directory (a link's target), without trailing delimiter
    QString file;    // the source's full path
    int line = 0;    // from 1, counted as the editor counts lines
    QString text;    // the whole line
    int matchStart = 0;
    int matchLength = 0;
};
Q_DECLARE_METATYPE(FullTextHit)

// Searches the LaTeX sources of a collection on worker threads. Each file is decoded
// as the editor decodes it; upper and lower case are the same for every letter. The
// hits are handed out while the search runs, file by file in no fixed order.
class FullTextSearch : public QObject
{
    Q_OBJECT
public:
    struct Source {
        QString label;
        QString taskDir;
        QString file;
    };
    struct Query {
        QString text;
        bool regex = false;
    };

    explicit FullTextSearch(QObject *parent = nullptr);
    ~FullTextSearch() override; // gives up a running search and waits for its threads

    // Aufgabe.tex and Loesung.tex of every task in the tree; a link's target once, under
    // the target's own label when the tree holds the target too.
    static QList<Source> SourcesOf(const CollectionTree &tree);
    // Why the query cannot be searched for (a broken regular expression), or empty.
    static QString problem(const Query &query);

    // Searches every source with threads workers, calling onHits from the workers with
    // the hits of one or more files; returns the number of hits. Stops early when
    // *cancel becomes true.
    static int run(const QList<Source> &sources, const Query &query, const std::atomic<bool> *cancel,
                   const std::function<void(const QList<FullTextHit> &)> &onHits, int threads = 0);

    // Starts a search in the background (a running one is given up first); the hits
    // arrive through hitsFound on the owner's thread, then finished.
    void start(const QList<Source> &sources, const Query &query);
    void cancel();
    bool isRunning() const { return m_running; }

signals:
    void hitsFound(const QList<FullTextHit> &hits);
    void finished(bool canceled);

private:
    void stop();

    std::unique_ptr<std::thread> m_thread;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    bool m_running = false;
    quint64 m_generation = 0;
};
