// Two timings of batch typesetting, each next to its plain reference in the same run:
//
//   bench_batchtypeset build [TASKS=40 [RUNS=3 [CHAINS=cores]]]
//     Rebuilds every PDF of TASKS generated tasks (sources taken from the sample
//     collection, its real wrappers) with the batch build, and builds the same PDFs
//     with scripts/make-pdfs.sh, one chain after another; alternating, PDFs removed
//     before each. Prints both medians and their ratio.
//
//   bench_batchtypeset stale ROOT [RUNS=5]
//     The staleness check of every task of a collection (as made by zettora_gencoll;
//     both PDFs are added to every task that lacks them) next to
//     `find ROOT -newer ROOT/UebAufg.tex`, which looks at the time of every file.
//     The tree is loaded once beforehand and not timed.

#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "typeset/programvalues.h"
#include "typeset/batchtask.h"
#include "typeset/batchtypesetter.h"
#include "util/dialogs.h"
#include "silentdialogs.h"
#include "testtools.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

// Works on its own copy, so the caller's list keeps the order of the runs for printing. An even
// count takes the upper of the two middle values: four runs give index 2. An empty list gives 0.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

// QFile::copy does not overwrite, so an existing target has to go first.
bool copyFile(const QString &from, const QString &to)
{
    QFile::remove(to);
    return QFile::copy(from, to);
}

// Lists the task PDFs and leaves out those directly in root, which build() copies there once and
// which must survive its cleaning. root has to end with a slash, or the comparison would not
// recognise that directory.
QStringList pdfsBelow(const QString &root)
{
    QStringList out;
    QDirIterator it(root, {QStringLiteral("Aufgabe.pdf"), QStringLiteral("Loesung.pdf")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (QFileInfo(path).path() + u'/' != root)
            out << path;
    }
    return out;
}

// Sets up a collection in a temporary directory, which is deleted on return, then times both
// builders on it. A chains value of 0 leaves the number to the typesetter. Returns 1 when latex or
// gs is missing.
int build(int tasks, int runs, int chains)
{
    const QString examples = QStringLiteral(ZETTORA_EXAMPLES) + u'/';
    const QString script = QStringLiteral(ZETTORA_SCRIPTS) + QStringLiteral("/make-pdfs.sh");
    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Bench Sammlung/");
    QDir().mkpath(root);
    for (const char *name : {"UebAufg.tex", "UebAufgLoes.tex", "Aufgabe.pdf", "Loesung.pdf"})
        copyFile(examples + QString::fromLatin1(name), root + QString::fromLatin1(name));

    // The sample's tasks with sources, cycled through.
    QStringList sources;
    QDirIterator it(examples, {QStringLiteral("Aufgabe.tex")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = QFileInfo(it.next()).path() + u'/';
        // A task needs both sources to be used, and the wrappers' own directory is no task.
        if (dir != examples && QFileInfo::exists(dir + QStringLiteral("Loesung.tex")))
            sources << dir;
    }
    // The directory iterator promises no order; sorting makes each call pick the same tasks.
    sources.sort();
    for (int i = 0; i < tasks; ++i) {
        const QString from = sources.at(i % sources.size());
        // Ten tasks go into each topic: i = 23 gives "Thema 3/_004/".
        const QString to = root + QStringLiteral("Thema %1/_%2/").arg(i / 10 + 1).arg(i % 10 + 1, 3, 10, QLatin1Char('0'));
        QDir().mkpath(to);
        for (const QString &name : QDir(from).entryList(QDir::Files))
            if (!name.endsWith(QStringLiteral(".pdf")))
                copyFile(from + name, to + name);
    }

    ProgramValues values;
    values.RootDir = root;
    values.MikTexDir = toolDir("latex");
    values.GhostScriptDir = toolDir("gs");
    if (values.MikTexDir.isEmpty() || values.GhostScriptDir.isEmpty()) {
        std::fprintf(stderr, "latex or gs not found\n");
        return 1;
    }
    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    // Collected once and outside the timing; false takes every task, not just the stale ones, so
    // the list serves all runs.
    const QList<BatchTask> all = CollectBatchTasks(tree, nullptr, false);

    // Both builders must start without PDFs, or the second would find the work of the first.
    const auto clean = [&] {
        for (const QString &pdf : pdfsBelow(root))
            QFile::remove(pdf);
    };
    QList<double> batchTimes, scriptTimes;
    int batchPdfs = 0, scriptPdfs = 0, failures = 0;
    for (int r = 0; r < runs; ++r) {
        for (int order = 0; order < 2; ++order) {
            clean();
            QElapsedTimer t;
            // The side that goes first changes with the round: batch then script in round 0,
            // script then batch in round 1. So neither gains each time from files the other has
            // just read.
            if ((order + r) % 2 == 0) {
                SilentDialogs dialogs;
                BatchTypesetter batch(values, dialogs);
                if (chains > 0)
                    batch.setParallel(chains);
                // Starts after the set-up of the typesetter, so only the run itself is timed.
                t.start();
                const BatchResult result = batch.run(all);
                batchTimes << t.nsecsElapsed() / 1e6;
                // Adds up over all runs, and a message shown counts as a failure too. The PDF
                // counts, in contrast, are those of the last run.
                failures += int(result.failures.size()) + int(dialogs.messages.size());
                batchPdfs = int(pdfsBelow(root).size());
            } else {
                QProcess sh;
                // With the null device as input, a tool that asks a question meets the end of
                // input instead of waiting for an answer.
                sh.setStandardInputFile(QProcess::nullDevice());
                sh.setStandardOutputFile(QProcess::nullDevice());
                sh.setStandardErrorFile(QProcess::nullDevice());
                t.start();
                sh.start(QStringLiteral("bash"), {script, root});
                // -1 waits without limit; the default would give up after 30 seconds.
                sh.waitForFinished(-1);
                scriptTimes << t.nsecsElapsed() / 1e6;
                scriptPdfs = int(pdfsBelow(root).size());
            }
        }
    }
    std::printf("tasks: %d, cores: %d, chains at once: %d, runs: %d\n", tasks, QThread::idealThreadCount(),
                chains > 0 ? chains : QThread::idealThreadCount(), runs);
    std::printf("PDFs made: batch %d, make-pdfs.sh %d; batch failures: %d\n", batchPdfs, scriptPdfs, failures);
    std::printf("batch build (parallel, isolated): median %.0f ms  (runs:", median(batchTimes));
    for (double v : batchTimes)
        std::printf(" %.0f", v);
    std::printf(")\nmake-pdfs.sh (one after another): median %.0f ms  (runs:", median(scriptTimes));
    for (double v : scriptTimes)
        std::printf(" %.0f", v);
    // Below 1 the batch build is the faster one: 0.5 means half the script's time.
    std::printf(")\nratio batch / make-pdfs.sh: %.2f (target at most 0.6)\n",
                median(batchTimes) / median(scriptTimes));
    return 0;
}

// Adds what ROOT lacks, then times the check and find in turn. The added files stay in ROOT, so a
// later call finds them there and adds none.
int stale(const QString &rootArg, int runs)
{
    const QString root = QDir(rootArg).absolutePath() + u'/';
    for (const char *name : {"UebAufg.tex", "UebAufgLoes.tex"}) {
        QFile f(root + QString::fromLatin1(name));
        // find needs UebAufg.tex as its reference time. Wrappers that exist are left alone, and
        // missing ones are written before the PDFs below, so that those do not come out older.
        if (!f.exists() && f.open(QIODevice::WriteOnly))
            f.write("\\documentclass{article}\n");
    }
    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    // Every task gets its two PDFs, so the check finds them current and looks at all four
    // files of each task.
    int added = 0;
    tree.forEach([&](TreeNode *node) {
        if (!IsTaskNode(node))
            return;
        for (const QString &pdf : {QStringLiteral("Aufgabe.pdf"), QStringLiteral("Loesung.pdf")}) {
            QFile f(NodePath(node) + pdf);
            // A PDF that is already there keeps its content and its time, so it may still count as
            // stale.
            if (!f.exists() && f.open(QIODevice::WriteOnly)) {
                f.write("%PDF-1.4\n%%EOF\n");
                ++added;
            }
        }
    });

    QList<double> check, find;
    qsizetype tasks = 0, stalePdfs = 0;
    // With RUNS = 5 the loop runs six times, and r = 0 only fills the caches.
    for (int r = 0; r < runs + 1; ++r) { // the first round warms the caches and is not counted
        QElapsedTimer t;
        t.start();
        const QList<BatchTask> found = CollectBatchTasks(tree, nullptr, true);
        const double checkMs = t.nsecsElapsed() / 1e6;
        stalePdfs = found.size();
        // Counts all tasks for the report, after checkMs has been taken, so it does not add to the
        // measured time.
        tasks = CollectBatchTasks(tree, nullptr, false).size();

        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        // The restart comes before the process is started, so the time for find includes launching
        // it.
        t.restart();
        p.start(QStringLiteral("find"), {root, QStringLiteral("-newer"), root + QStringLiteral("UebAufg.tex")});
        p.waitForFinished(-1);
        const double findMs = t.nsecsElapsed() / 1e6;
        if (r > 0) {
            check << checkMs;
            find << findMs;
        }
    }
    std::printf("root: %s, tasks: %lld (PDFs added now: %d), stale tasks found: %lld\n", qPrintable(root),
                qlonglong(tasks), added, qlonglong(stalePdfs));
    std::printf("staleness check: median %.1f ms  (runs:", median(check));
    for (double v : check)
        std::printf(" %.1f", v);
    std::printf(")\nfind ROOT -newer: median %.1f ms  (runs:", median(find));
    for (double v : find)
        std::printf(" %.1f", v);
    std::printf(")\nratio check / find: %.2f (target at most 2)\n", median(check) / median(find));
    return 0;
}

} // namespace

// Picks the timing by the first argument and fills in the defaults; a missing CHAINS becomes 0.
// Anything else, also stale without ROOT, prints the usage and returns 2.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() >= 2 && args.at(1) == QStringLiteral("build"))
        return build(args.size() > 2 ? args.at(2).toInt() : 40, args.size() > 3 ? args.at(3).toInt() : 3,
                     args.size() > 4 ? args.at(4).toInt() : 0);
    if (args.size() >= 3 && args.at(1) == QStringLiteral("stale"))
        return stale(args.at(2), args.size() > 3 ? args.at(3).toInt() : 5);
    std::fprintf(stderr, "usage: %s build [TASKS [RUNS]] | stale ROOT [RUNS]\n", argv[0]);
    return 2;
}
