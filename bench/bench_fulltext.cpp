// The full-text search over a generated collection next to grep over the same files.
//   bench_fulltext ROOT [RUNS=5] [WORD=Kettenregel]
// Plants WORD in one Loesung.tex, loads the tree once, warms the cache with one run of
// each, then alternates: `grep -rli --include=Aufgabe.tex --include=Loesung.tex WORD
// ROOT` and the search on all cores (time to the end and to the first hit), and prints
// the medians.
#include "collection/collectiontree.h"
#include "collection/fulltextsearch.h"
#include "collection/treeloader.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double timeGrep(const QString &root, const QString &word, int *found)
{
    QElapsedTimer t;
    t.start();
    QProcess grep;
    grep.start(QStringLiteral("grep"), {QStringLiteral("-rli"), QStringLiteral("--include=Aufgabe.tex"),
                                       QStringLiteral("--include=Loesung.tex"), word, root});
    grep.waitForFinished(-1);
    const double ms = double(t.nsecsElapsed()) / 1e6;
    *found = int(grep.readAllStandardOutput().count('\n'));
    return ms;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s ROOT [RUNS=5] [WORD=Kettenregel]\n", qPrintable(args.first()));
        return 2;
    }
    const QString root = QDir(args.at(1)).absolutePath() + u'/';
    const int runs = args.size() > 2 ? args.at(2).toInt() : 5;
    const QString word = args.size() > 3 ? args.at(3) : QStringLiteral("Kettenregel");

    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    const QList<FullTextSearch::Source> sources = FullTextSearch::SourcesOf(tree);
    if (sources.isEmpty()) {
        std::fprintf(stderr, "no sources below %s\n", qPrintable(root));
        return 1;
    }
    // One Loesung.tex holds the word, in the middle of the walk.
    for (qsizetype i = sources.size() / 2; i < sources.size(); ++i) {
        if (sources.at(i).file.endsWith(QLatin1String("Loesung.tex"))) {
            QFile f(sources.at(i).file);
            if (f.open(QIODevice::WriteOnly))
                f.write("Mit der " + word.toUtf8() + " folgt $2x$.\r\n");
            break;
        }
    }
    const int threads = qBound(2, 2 * QThread::idealThreadCount(), 8); // as the search picks
    std::printf("%lld sources, %d workers on %d cores, word \"%s\"\n", qlonglong(sources.size()), threads, QThread::idealThreadCount(),
                qPrintable(word));

    const auto search = [&](double *first) {
        QElapsedTimer t;
        t.start();
        std::atomic<qint64> firstNs{-1};
        const int hits = FullTextSearch::run(sources, {word, false}, nullptr, [&](const QList<FullTextHit> &) {
            qint64 none = -1;
            firstNs.compare_exchange_strong(none, t.nsecsElapsed());
        }, threads);
        *first = double(firstNs.load()) / 1e6;
        return std::make_pair(double(t.nsecsElapsed()) / 1e6, hits);
    };

    int grepFound = 0;
    double first = 0;
    timeGrep(root, word, &grepFound); // warm the cache
    search(&first);
    std::vector<double> grepMs, searchMs, firstMs;
    int hits = 0;
    for (int r = 0; r < runs; ++r) {
        grepMs.push_back(timeGrep(root, word, &grepFound));
        const auto [ms, n] = search(&first);
        searchMs.push_back(ms);
        firstMs.push_back(first);
        hits = n;
    }
    const double g = median(grepMs);
    const double s = median(searchMs);
    std::printf("grep -rli (same files): %.1f ms median, %d files\n", g, grepFound);
    std::printf("full-text search:       %.1f ms median, %d hits, first hit after %.1f ms\n", s, hits,
                median(firstMs));
    std::printf("ratio search/grep: %.2f (target <= 0.5), first hit <= 100 ms: %s\n", s / g,
                median(firstMs) <= 100 ? "yes" : "no");
    return 0;
}
