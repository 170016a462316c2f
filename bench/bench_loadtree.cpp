// Times loading and sorting a whole collection, as the main window does at start and
// on "Struktur neu einlesen".
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "util/stringutil.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s ROOT [RUNS=5]\n", qPrintable(args.first()));
        return 2;
    }
    const int runs = args.size() > 2 ? args.at(2).toInt() : 5;
    CollectionTree tree;
    tree.setRootDir(IncludeBackslash(args.at(1)));
    std::vector<qint64> loadMs, sortMs;
    int nodes = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer timer;
        timer.start();
        tree.clear();
        LoadDirTree(tree, tree.rootDir(), nullptr);
        loadMs.push_back(timer.restart());
        tree.sortAll();
        tree.collapseAll();
        sortMs.push_back(timer.elapsed());
        nodes = tree.count();
    }
    std::sort(loadMs.begin(), loadMs.end());
    std::sort(sortMs.begin(), sortMs.end());
    std::printf("%d nodes; load median %lld ms (min %lld), sort median %lld ms (min %lld), "
                "%d runs\n",
                nodes, loadMs[loadMs.size() / 2], loadMs.front(), sortMs[sortMs.size() / 2],
                sortMs.front(), runs);
    return 0;
}
