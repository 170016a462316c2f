// Times the distribution commands on a large collection next to the plain tools on the
// same tree in the same run: the copy (/c) next to `cp -r`, the archive (/z) next to
// `zip -qr`. Runs alternate, so both sides see the same machine and the same cache.
//
//   bench_distribute ROOT WORKDIR [ROUNDS=3] [--text-only] [--archive-only]
//
// Every task of ROOT first gets the sample collection's Aufgabe.pdf and Loesung.pdf
// (real, already compressed PDFs) when it has none, unless --text-only: then the tree
// is taken as it is (a collection of small text files, where deflating is the work). WORKDIR receives the copies and
// archives and is emptied after each run.

#include "distribute/archiveexport.h"
#include "distribute/collectioncopier.h"
#include "util/dialogs.h"
#include "util/texts.h"
#include "silentdialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>

#include <sys/resource.h>

namespace {

double seconds(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e9;
}

double runTool(const QString &program, const QStringList &args, const QString &dir = {})
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    if (!dir.isEmpty())
        p.setWorkingDirectory(dir);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed\n", qPrintable(program));
        std::exit(1);
    }
    return seconds(t);
}

void removeTree(const QString &path)
{
    runTool(QStringLiteral("rm"), {QStringLiteral("-rf"), path});
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Gives every task directory the two sample PDFs it lacks.
int addPdfs(const QString &root)
{
    int added = 0;
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = it.next();
        if (!QFileInfo(dir).fileName().startsWith(u'_'))
            continue;
        for (const char *name : {"Aufgabe.pdf", "Loesung.pdf"}) {
            const QString target = dir + u'/' + QLatin1String(name);
            if (!QFileInfo::exists(target)
                && QFile::copy(QStringLiteral(ZETTORA_EXAMPLES "/") + QLatin1String(name), target))
                ++added;
        }
    }
    return added;
}

} // namespace

// User and system time of this process, all its threads.
double cpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval &t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: %s ROOT WORKDIR [ROUNDS=3] [--text-only] [--archive-only]\n", qPrintable(args.first()));
        return 2;
    }
    const QString root = QDir(args.at(1)).absolutePath() + u'/';
    const QString work = QDir(args.at(2)).absolutePath() + u'/';
    const int rounds = args.size() > 3 && !args.at(3).startsWith(QStringLiteral("--")) ? args.at(3).toInt() : 3;
    const bool textOnly = args.contains(QStringLiteral("--text-only"));
    // Only the archive, for a profiler: no cp, copy or zip in the same process tree.
    const bool archiveOnly = args.contains(QStringLiteral("--archive-only"));
    QDir().mkpath(work);

    if (!textOnly)
        std::printf("PDFs added: %d\n", addPdfs(root));
    const QString du = [&] {
        QProcess p;
        p.start(QStringLiteral("du"), {QStringLiteral("-sh"), QStringLiteral("--apparent-size"), root});
        p.waitForFinished(-1);
        return QString::fromLocal8Bit(p.readAllStandardOutput()).section(u'\t', 0, 0);
    }();
    std::printf("collection: %s (apparent size)\n", qPrintable(du));

    // Warm the cache once so the first measured run is not the only cold one.
    runTool(QStringLiteral("cp"), {QStringLiteral("-r"), root, work + QStringLiteral("warm")});
    removeTree(work + QStringLiteral("warm"));

    std::vector<double> cp, copy, zip, archive;
    double archiveCpu = 0; // of the last round, all threads
    qint64 zipSize = 0, archiveSize = 0;
    bool archiveTested = false;
    for (int r = 0; r < rounds; ++r) {
        if (!archiveOnly) {
            cp.push_back(runTool(QStringLiteral("cp"), {QStringLiteral("-r"), root, work + QStringLiteral("cp")}));
            removeTree(work + QStringLiteral("cp"));

            {
                SilentDialogs dialogs;
                QDir().mkpath(work + QStringLiteral("copy"));
                QElapsedTimer t;
                t.start();
                CopyCommand({root, work + QStringLiteral("copy"), false, false}, dialogs);
                copy.push_back(seconds(t));
                if (dialogs.messages.size() != 1 || !dialogs.messages.first().startsWith(Texts::CopyFinished)) {
                    std::fprintf(stderr, "copy: %s\n", qPrintable(dialogs.messages.join(u'|')));
                    return 1;
                }
            }
            removeTree(work + QStringLiteral("copy"));

            const QString zipFile = work + QStringLiteral("zip/plain.zip");
            QDir().mkpath(work + QStringLiteral("zip"));
            zip.push_back(runTool(QStringLiteral("zip"), {QStringLiteral("-qr"), zipFile, QStringLiteral(".")}, root));
            zipSize = QFileInfo(zipFile).size();
            removeTree(work + QStringLiteral("zip"));
        }

        {
            SilentDialogs dialogs;
            QDir().mkpath(work + QStringLiteral("archive"));
            QElapsedTimer t;
            const double cpuBefore = cpuSeconds();
            t.start();
            ArchiveCommand({root, work + QStringLiteral("archive"), false, false}, dialogs);
            archive.push_back(seconds(t));
            archiveCpu = cpuSeconds() - cpuBefore;
            const QString file = work + QStringLiteral("archive/Zettora.zip");
            if (dialogs.messages.size() != 1 || !dialogs.messages.first().startsWith(Texts::ArchiveCreated(file))) {
                std::fprintf(stderr, "archive: %s\n", qPrintable(dialogs.messages.join(u'|')));
                return 1;
            }
            archiveSize = QFileInfo(file).size();
            if (r == rounds - 1) {
                runTool(QStringLiteral("unzip"), {QStringLiteral("-tq"), file});
                archiveTested = true;
            }
        }
        removeTree(work + QStringLiteral("archive"));
        if (archiveOnly)
            std::printf("round %d: archive %.2f s (cpu %.2f s), %.1f MB\n", r + 1, archive.back(), archiveCpu,
                        double(archiveSize) / 1e6);
        else
            std::printf("round %d: cp -r %.2f s, copy %.2f s, zip -qr %.2f s %.1f MB, archive %.2f s %.1f MB "
                        "(cpu %.2f s)\n",
                        r + 1, cp.back(), copy.back(), zip.back(), double(zipSize) / 1e6, archive.back(),
                        double(archiveSize) / 1e6, archiveCpu);
        std::fflush(stdout);
    }
    if (archiveOnly) {
        std::printf("median: archive %.2f s\n", median(archive));
        return 0;
    }
    std::printf("median: cp -r %.2f s, copy %.2f s, ratio %.2f (target <= 1.2)\n", median(cp),
                median(copy), median(copy) / median(cp));
    std::printf("median: zip -qr %.2f s, archive %.2f s, ratio %.2f (target <= 0.5)\n", median(zip),
                median(archive), median(archive) / median(zip));
    std::printf("sizes: zip -qr %lld bytes, Zettora.zip %lld bytes, ratio %.3f (target <= 1); unzip -t %s\n",
                qlonglong(zipSize), qlonglong(archiveSize), double(archiveSize) / double(qMax<qint64>(zipSize, 1)),
                archiveTested ? "passed" : "not run");
    return 0;
}
