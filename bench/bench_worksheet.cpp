// Times "Blatt erzeugen" for a 20-task worksheet (both sources written, both typeset
// through the isolated chain, PDFs put in place, usage list written) next to running
// latex, dvips and Ghostscript by hand on the same two written sources, alternating, so
// both measure the same machine in the same minute.
//
//   bench_worksheet [RUNS=5]
//
// The sample collection is copied to a temporary directory whose path holds a blank;
// its tasks are copied into 20 tasks of a topic "Bench". The programs' output is
// discarded.

#include "publish/worksheet.h"
#include "publish/worksheetmaker.h"
#include "publish/worksheetsources.h"
#include "typeset/programvalues.h"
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

#include <algorithm>
#include <cstdio>

namespace {

bool copyFiles(const QString &from, const QString &to, bool recursive)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::NoDotAndDotDot,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString dst = to + src.mid(from.size());
        QDir().mkpath(QFileInfo(dst).path());
        if (!QFile::copy(src, dst))
            return false;
    }
    return true;
}

bool run(const QString &program, const QStringList &args, const QString &workDir)
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.setStandardInputFile(QProcess::nullDevice());
    p.setStandardOutputFile(QProcess::nullDevice());
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit;
}

// latex, dvips and gs on one written source, outputs in scratch.
bool byHand(const ProgramValues &v, const QString &sheetDir, const QString &tex, const QString &scratch)
{
    const QString base = scratch + u'/' + QFileInfo(tex).completeBaseName();
    return run(v.MikTexDir + QStringLiteral("latex"),
               {QStringLiteral("-interaction=nonstopmode"), QStringLiteral("-output-directory=") + scratch, sheetDir + tex},
               sheetDir)
        && run(v.MikTexDir + QStringLiteral("dvips"),
               {QStringLiteral("-P"), QStringLiteral("pdf"), QStringLiteral("-o"), base + QStringLiteral(".ps"), base + QStringLiteral(".dvi")},
               sheetDir)
        && run(v.GhostScriptDir + QStringLiteral("gs"),
               {QStringLiteral("-sPAPERSIZE=a4"), QStringLiteral("-dSAFER"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                QStringLiteral("-sDEVICE=pdfwrite"), QStringLiteral("-sOutputFile=") + base + QStringLiteral(".pdf"),
                QStringLiteral("-c"), QStringLiteral("save"), QStringLiteral("pop"), QStringLiteral("-f"), base + QStringLiteral(".ps")},
               sheetDir)
        && QFileInfo(base + QStringLiteral(".pdf")).size() > 0;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;

    QTemporaryDir tmp;
    const QString root = tmp.path() + QStringLiteral("/Meine Sammlung/");
    const QString sample = QStringLiteral(ZETTORA_EXAMPLES);
    if (!copyFiles(sample, root, true)) {
        std::fprintf(stderr, "cannot copy the sample collection\n");
        return 1;
    }
    // The sample's tasks with their own sources (links have none), copied round.
    QStringList tasks;
    QDirIterator it(sample, {QStringLiteral("Loesung.tex")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString dir = QFileInfo(it.next()).path();
        if (QFileInfo(dir).fileName().startsWith(u'_')) // not the root's template
            tasks << dir;
    }
    tasks.sort();
    if (tasks.isEmpty())
        return 1;
    Worksheet sheet;
    sheet.title = QStringLiteral("Benchmark");
    for (int i = 1; i <= 20; ++i) {
        const QString rel = QStringLiteral("Bench/_%1").arg(i, 3, 10, QLatin1Char('0'));
        if (!copyFiles(tasks[(i - 1) % tasks.size()], root + rel, false) || !sheet.add(root, rel)) {
            std::fprintf(stderr, "cannot make task %s\n", qPrintable(rel));
            return 1;
        }
    }

    ProgramValues values;
    values.RootDir = root;
    values.MikTexDir = toolDir("latex");
    values.GhostScriptDir = toolDir("gs");
    SilentDialogs dialogs;
    const QString sheetDir = WorksheetMaker::SheetDir(root, sheet.title);

    // One run first, so that both sides find the fonts and formats in the caches.
    if (!WorksheetMaker(values, dialogs).run(sheet).built) {
        std::fprintf(stderr, "the worksheet was not made: %s\n", qPrintable(dialogs.messages.join(u'|')));
        return 1;
    }
    std::vector<double> made, hand;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer clock;
        clock.start();
        if (!WorksheetMaker(values, dialogs).run(sheet).built)
            return 1;
        made.push_back(clock.nsecsElapsed() / 1e6);

        QTemporaryDir scratch;
        clock.restart();
        for (const QString &tex : {WorksheetSources::ProblemFile, WorksheetSources::CombinedFile})
            if (!byHand(values, sheetDir, tex, scratch.path()))
                return 1;
        hand.push_back(clock.nsecsElapsed() / 1e6);
    }
    const double m = median(made);
    const double h = median(hand);
    std::printf("20-task worksheet, %d runs, medians:\n", runs);
    std::printf("  Blatt erzeugen (sources, two isolated chains, install, list): %8.1f ms\n", m);
    std::printf("  latex + dvips + gs by hand on the two written sources:        %8.1f ms\n", h);
    std::printf("  ratio: %.3f (target <= 1.1)\n", m / h);
    return m / h <= 1.1 ? 0 : 2;
}
