// The tree's change marks on a generated collection next to plain `git status` of the
// same work tree.
//   bench_changemarks ROOT [RUNS=5]
// ROOT is a collection (zettora_gencoll); it is made a repository with a first version
// when it is none yet. Every 100th task's problem is changed and a new task added, one
// run of each warms the cache, then the two alternate and the medians are printed.
#include "silentdialogs.h"
#include "vcs/changemarks.h"
#include "vcs/gitrunner.h"
#include "vcs/vcsrepository.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s ROOT [RUNS=5]\n", qPrintable(args.first()));
        return 2;
    }
    const QString root = QDir(args.at(1)).absolutePath();
    const int runs = args.size() > 2 ? args.at(2).toInt() : 5;

    SilentDialogs dialogs;
    VcsRepository repo(root, dialogs);
    if (!repo.isRepository()) {
        QElapsedTimer t;
        t.start();
        if (!repo.setUp({QStringLiteral("Bench"), QStringLiteral("bench@example.org")})) {
            std::fprintf(stderr, "set-up failed: %s\n", qPrintable(dialogs.messages.join(u'\n')));
            return 1;
        }
        std::printf("first version: %.1f s\n", double(t.elapsed()) / 1000);
    }
    int tasks = 0;
    int changed = 0;
    QDirIterator it(root, {QStringLiteral("Aufgabe.tex")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(QLatin1String("/.")) || (tasks++ % 100) != 0)
            continue;
        QFile f(path);
        if (f.open(QIODevice::Append)) {
            f.write("% geändert\r\n");
            ++changed;
        }
    }
    QDir().mkpath(root + QStringLiteral("/Neu/_001"));
    QFile diz(root + QStringLiteral("/Neu/_001/Aufgabe.diz"));
    if (diz.open(QIODevice::WriteOnly))
        diz.write("Neu\r\n");

    const GitRunner git(root);
    const auto timeStatus = [&git] {
        QElapsedTimer t;
        t.start();
        git.run({QStringLiteral("status")});
        return double(t.nsecsElapsed()) / 1e6;
    };
    ChangeMarks marks;
    const auto timeMarks = [&root, &marks] {
        QElapsedTimer t;
        t.start();
        marks = ComputeChangeMarks(root);
        return double(t.nsecsElapsed()) / 1e6;
    };
    timeStatus();
    timeMarks();
    std::vector<double> status;
    std::vector<double> mine;
    for (int i = 0; i < runs; ++i) {
        status.push_back(timeStatus());
        mine.push_back(timeMarks());
    }
    const double s = median(status);
    const double m = median(mine);
    std::printf("%d tasks, %d changed, 1 new: %d tasks and %lld topics marked\n", tasks, changed,
                int(marks.tasks.size()), qlonglong(marks.topics.size()));
    std::printf("git status:   %8.1f ms (median of %d)\n", s, runs);
    std::printf("change marks: %8.1f ms (median of %d)  = %.2f x git status (target <= 1.5)\n", m, runs,
                s > 0 ? m / s : 0.0);
    return 0;
}
