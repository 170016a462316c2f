// Start-up benchmark on generated collections, in one run and alternating, so every
// figure measures the same machine in the same minute:
//   - `find ROOT -type d`, the floor of walking the directories;
//   - the load alone (LoadCollection: list, read, sort, collapse) in a fresh process,
//     with its peak RSS and the memory per node;
//   - the program's window on the collection, from process start to the mapped main
//     window and to the filled tree.
//
//   bench_loadtree [--runs N] ROOT...      (the window part needs a display: xvfb-run)
//
// The first ROOT is the baseline for the window (normally an empty collection).
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "settings/startsequence.h"
#include "ui/mainwindow.h"
#include "ui/treepanel.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "silentdialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// CLOCK_MONOTONIC counts from one starting point for the whole system, so a stamp printed by a
// child can be subtracted from one taken in the parent. Wall-clock time could jump in between.
qint64 monotonicNs()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The second field of statm counts resident pages. With 4096-byte pages the factor is 4, so 2500
// pages give 10000 KB; an unreadable file gives 0.
long rssKb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() > 1 ? parts.at(1).toLong() * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

// Linux gives ru_maxrss in KB. It is a high-water mark that never falls within a process, so each
// measurement needs a fresh child.
long peakRssKb()
{
    rusage u;
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Child: one load, its time and memory.
int loadChild(const QString &root)
{
    CollectionTree tree;
    tree.setRootDir(IncludeBackslash(root));
    // Read once the application and the empty tree exist, so that the difference holds only what
    // the load adds.
    const long before = rssKb();
    QElapsedTimer t;
    t.start();
    LoadCollection(tree);
    const qint64 ns = t.nsecsElapsed();
    const long after = rssKb();
    const int nodes = tree.count();
    // One name, one space and one number per line: runChild() drops lines of any other shape, and
    // main() looks the values up by these names.
    std::printf("load_ms %.1f\nnodes %d\nrss_delta_kb %ld\npeak_kb %ld\n", ns / 1e6, nodes,
                after - before, peakRssKb());
    return 0;
}


// Reports the first time the window is mapped and shown.
class ExposeWatch : public QObject
{
public:
    using QObject::QObject;
    // 0 means not exposed yet; once set, later expose events leave it alone.
    qint64 exposedAt = 0;

protected:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::Expose && !exposedAt) {
            // The cast holds because the filter is installed on a window handle only. Qt sends
            // Expose on hiding too, hence the isExposed() test.
            auto *w = static_cast<QWindow *>(o);
            if (w->isExposed())
                exposedAt = monotonicNs();
        }
        // false passes the event on, so the window still paints.
        return false;
    }
};

// Child: the program's window as main() builds it; prints monotonic times.
int windowChild(int argc, char **argv, const QString &root)
{
    QApplication app(argc, argv);
    QTemporaryDir program;
    QFile ini(program.path() + QStringLiteral("/Zettora.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return 1;
    ini.write(("[PC]\r\nRoot=" + IncludeBackslash(root) + "\r\nMikTex=\r\nGhostScript=\r\n").toUtf8());
    // Closing flushes the settings to disk before MainWindow is given this folder.
    ini.close();

    SilentDialogs dialogs;
    MainWindowHooks hooks;
    hooks.loadTreeInBackground = true;
    MainWindow form({program.path() + u'/', QStringLiteral("PC")}, dialogs, hooks);
    ExposeWatch watch;
    // winId() forces the native window into being; before that windowHandle() is null. The filter
    // has to be in place before show(), or the first expose could be missed.
    form.winId();
    form.windowHandle()->installEventFilter(&watch);
    qint64 filledAt = 0;
    QObject::connect(&form, &MainWindow::treeLoaded, &form, [&] {
        // Filled means painted with the tree.
        form.treePanel().treeView()->viewport()->repaint();
        // repaint() paints before it returns, so this stamp includes the painting; update() would
        // only queue it.
        filledAt = monotonicNs();
    });
    form.show();
    QTimer poll;
    // Quits once both stamps are set, in whichever order they come. The 5 ms step delays the exit
    // only, since the stamps are taken in the handlers.
    QObject::connect(&poll, &QTimer::timeout, &app, [&] {
        if (watch.exposedAt && filledAt)
            app.quit();
    });
    poll.start(5);
    app.exec();
    std::printf("mapped_ns %lld\nfilled_ns %lld\npeak_kb %ld\nrows %d\n", watch.exposedAt, filledAt,
                peakRssKb(), form.treePanel().treeView()->model()->rowCount());
    return 0;
}

struct Child {
    QMap<QString, double> values;
    // On the same clock as the child's mapped_ns and filled_ns.
    qint64 startedAt = 0;
};

// Starts this same executable again with a mode that main() sends to loadChild() or windowChild(),
// then turns its output into named numbers.
Child runChild(const QString &mode, const QString &root)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::SeparateChannels);
    p.setStandardErrorFile(QProcess::nullDevice());
    Child c;
    // Taken before start(), so creating the process counts towards the window's times.
    c.startedAt = monotonicNs();
    p.start(QCoreApplication::applicationFilePath(), {mode, root});
    p.waitForFinished(-1);
    for (const QByteArray &line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> kv = line.split(' ');
        // The text after the last newline is an empty piece of size 1 and is skipped here.
        // Nanosecond stamps stay exact in a double up to 2^53, about 104 days of uptime.
        if (kv.size() == 2)
            c.values.insert(QString::fromLatin1(kv[0]), kv[1].toDouble());
    }
    return c;
}

// Includes starting the process; the output is discarded, so no terminal slows it down.
double findMs(const QString &root)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    const qint64 t0 = monotonicNs();
    p.start(QStringLiteral("find"), {root, QStringLiteral("-type"), QStringLiteral("d")});
    p.waitForFinished(-1);
    return (monotonicNs() - t0) / 1e6;
}

// Sorts its own copy, so the caller keeps the order of the runs. An even count takes the upper
// middle: of 4 values, index 2.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double loadAverage()
{
    double l[1] = {0};
    getloadavg(l, 1);
    return l[0];
}

} // namespace

int main(int argc, char *argv[])
{
    // The child modes are decided on the raw arguments, before any application object exists: a
    // process may have only one, and the window needs a QApplication.
    if (argc == 3 && QByteArray(argv[1]) == "--load") {
        QCoreApplication app(argc, argv);
        return loadChild(QString::fromLocal8Bit(argv[2]));
    }
    if (argc == 3 && QByteArray(argv[1]) == "--window")
        return windowChild(argc, argv, QString::fromLocal8Bit(argv[2]));

    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int runs = 5;
    // Recognised only in first place and with a value behind it: "--runs 3 A B" leaves the roots A
    // and B.
    if (args.size() > 1 && args.first() == QLatin1String("--runs")) {
        runs = args.at(1).toInt();
        args = args.mid(2);
    }
    if (args.isEmpty()) {
        std::fprintf(stderr, "usage: bench_loadtree [--runs N] ROOT...\n");
        return 2;
    }
    const bool window = !qgetenv("DISPLAY").isEmpty();

    struct Series {
        QList<double> find, load, mapped, filled, afterMapped;
        double nodes = 0, rssDelta = 0, peakLoad = 0, peakWindow = 0;
    };
    QList<Series> series(args.size());
    const double loadBefore = loadAverage();
    for (int run = 0; run < runs; ++run) {
        for (int i = 0; i < args.size(); ++i) {
            Series &s = series[i];
            s.find << findMs(args.at(i));
            const Child load = runChild(QStringLiteral("--load"), args.at(i));
            s.load << load.values.value(QStringLiteral("load_ms"));
            // Node count and memory growth keep the last run's value, while the peaks keep the
            // largest of all runs.
            s.nodes = load.values.value(QStringLiteral("nodes"));
            s.rssDelta = load.values.value(QStringLiteral("rss_delta_kb"));
            s.peakLoad = std::max(s.peakLoad, load.values.value(QStringLiteral("peak_kb")));
            if (window) {
                const Child w = runChild(QStringLiteral("--window"), args.at(i));
                // Child stamp minus parent stamp: 5,180,000,000 less 5,000,000,000 ns gives 180
                // ms.
                s.mapped << (w.values.value(QStringLiteral("mapped_ns")) - w.startedAt) / 1e6;
                s.filled << (w.values.value(QStringLiteral("filled_ns")) - w.startedAt) / 1e6;
                // The window starts its worker once it has been painted.
                s.afterMapped << (w.values.value(QStringLiteral("filled_ns"))
                                  - w.values.value(QStringLiteral("mapped_ns"))) / 1e6;
                s.peakWindow = std::max(s.peakWindow, w.values.value(QStringLiteral("peak_kb")));
            }
        }
    }
    std::printf("runs %d, load average %.2f before and %.2f after, %d cores\n", runs, loadBefore,
                loadAverage(), int(sysconf(_SC_NPROCESSORS_ONLN)));
    // series[0] exists because an empty list of roots has already returned.
    const double baseMapped = window ? median(series[0].mapped) : 0;
    for (int i = 0; i < args.size(); ++i) {
        const Series &s = series[i];
        const double find = median(s.find), load = median(s.load);
        std::printf("\n%s: %.0f nodes\n", qPrintable(args.at(i)), s.nodes);
        std::printf("  find -type d   median %8.1f ms\n", find);
        std::printf("  load alone     median %8.1f ms   = %.2f x find\n", load, find > 0 ? load / find : 0);
        // Growth is in KB: 20,480 KB over 40,000 nodes prints 20.0 MB and 524 bytes per node.
        std::printf("  load peak RSS  %8.1f MB; tree %.1f MB = %.0f bytes per node\n", s.peakLoad / 1024,
                    s.rssDelta / 1024, s.nodes > 0 ? s.rssDelta * 1024 / s.nodes : 0);
        if (window) {
            const double mapped = median(s.mapped), filled = median(s.filled);
            std::printf("  window mapped  median %8.1f ms   = %.2f x first root's\n", mapped,
                        baseMapped > 0 ? mapped / baseMapped : 0);
            std::printf("  tree filled    median %8.1f ms   = %.2f x load alone (from process start)\n",
                        filled, load > 0 ? filled / load : 0);
            // The median of each run's own difference, which need not equal filled minus mapped:
            // 100, 200, 300 against 400, 450, 700 gives 300, not 250.
            const double after = median(s.afterMapped);
            std::printf("  filled after mapping %6.1f ms = %.2f x load alone (worker, hand-over, paint)\n",
                        after, load > 0 ? after / load : 0);
            std::printf("  window peak RSS %7.1f MB\n", s.peakWindow / 1024);
        }
    }
    return 0;
}
