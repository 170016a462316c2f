// Times the book sources and the web navigation page on a generated collection, each
// next to its plain-shell reference in the same run, alternating:
//
//   MakeBooks   next to  cat of every task's Aufgabe.tex and Loesung.tex into one file
//   MakeWebNav  next to  cp --parents of every task's Aufgabe.pdf into a fresh mirror tree
//
//   bench_publish ROOT [RUNS=5]
//
// ROOT is a collection made by zettora_gencoll. Tasks without an Aufgabe.pdf get a copy
// of the sample collection's template PDF first. The file lists of the references are
// made before timing, so the shell side pays for no directory walk; MakeBooks and
// MakeWebNav get the collection tree loaded beforehand, as in the program.

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "collection/treeloader.h"
#include "publish/bookmaker.h"
#include "publish/bookrules.h"
#include "publish/webnavmaker.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "silentdialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

double minimum(const QList<double> &v)
{
    return v.isEmpty() ? 0 : *std::min_element(v.begin(), v.end());
}

// Runs a shell command line with its output discarded; milliseconds.
double timeShell(const QString &command)
{
    QProcess sh;
    sh.setStandardInputFile(QProcess::nullDevice());
    sh.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), command});
    sh.waitForFinished(-1);
    const double ms = t.nsecsElapsed() / 1e6;
    if (sh.exitCode() != 0)
        std::fprintf(stderr, "failed: %s\n", qPrintable(command));
    return ms;
}

bool writeList(const QString &path, const QStringList &entries)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    for (const QString &e : entries) {
        f.write(e.toUtf8());
        f.write("", 1); // NUL-separated for xargs -0
    }
    return true;
}

QString shellQuote(const QString &s)
{
    QString q = s;
    q.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + q + u'\'';
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s ROOT [RUNS=5]\n", qPrintable(args.first()));
        return 2;
    }
    const QString root = IncludeBackslash(QDir(args.at(1)).absolutePath());
    const int runs = args.size() > 2 ? args.at(2).toInt() : 5;

    CollectionTree tree;
    tree.setRootDir(root);
    QElapsedTimer load;
    load.start();
    LoadCollection(tree);
    const double loadMs = load.nsecsElapsed() / 1e6;
    if (!tree.first()) {
        std::fprintf(stderr, "empty collection: %s\n", qPrintable(root));
        return 1;
    }

    // The references' file lists, in tree order; every task once per node, as the
    // generators meet them.
    const QByteArray pdf = [] {
        QFile f(QStringLiteral(ZETTORA_EXAMPLES "/Aufgabe.pdf"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("%PDF-1.4\n");
    }();
    QStringList sources;
    QStringList pdfs;
    int tasks = 0;
    for (const TreeNode *node = tree.first()->firstChild(); node; node = node->next()) {
        if (IsSourceLabel(node->label) || !IsInTask(node))
            continue;
        ++tasks;
        const QString dir = NodePath(node);
        sources << dir + Layout::ProblemSource << dir + Layout::SolutionSource;
        const QString taskPdf = dir + Layout::ProblemPdf;
        if (!QFileInfo::exists(taskPdf)) {
            QFile f(taskPdf);
            if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(taskPdf));
                return 1;
            }
        }
        pdfs << NodeRelPath(tree, node) + Layout::ProblemPdf;
    }
    const QString sourceList = root + QStringLiteral(".bench-sources");
    const QString pdfList = root + QStringLiteral(".bench-pdfs");
    const QString mirror = root + QStringLiteral(".bench-mirror");
    if (!writeList(sourceList, sources) || !writeList(pdfList, pdfs)) {
        std::fprintf(stderr, "cannot write the file lists\n");
        return 1;
    }
    const QString catCommand = QStringLiteral("xargs -0 cat < %1 > %2")
                                   .arg(shellQuote(sourceList), shellQuote(root + QStringLiteral(".bench-cat")));
    const QString cpCommand = QStringLiteral("cd %1 && xargs -0 cp --parents -t %2 < %3")
                                  .arg(shellQuote(root), shellQuote(mirror), shellQuote(pdfList));

    SilentDialogs dialogs;
    QList<double> books, cat, web, cp;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        const bool written = MakeBooks(root, tree.first(), dialogs);
        books << t.nsecsElapsed() / 1e6;
        if (!written) {
            std::fprintf(stderr, "MakeBooks: %s\n", qPrintable(dialogs.messages.join(u'\n')));
            return 1;
        }
        cat << timeShell(catCommand);

        // Both sides build their mirror from nothing.
        QDir(root + WebNavMaker::WebDir).removeRecursively();
        QDir(mirror).removeRecursively();
        QDir().mkpath(mirror);
        t.restart();
        MakeWebNav(root, tree.first(), dialogs);
        web << t.nsecsElapsed() / 1e6;
        cp << timeShell(cpCommand);
    }

    std::printf("collection: %s\n", qPrintable(root));
    std::printf("tasks: %d, files for the books: %lld, PDFs: %lld, tree load: %.0f ms (not timed below)\n",
                tasks, qlonglong(sources.size()), qlonglong(pdfs.size()), loadMs);
    std::printf("runs: %d, messages: %lld\n", runs, qlonglong(dialogs.messages.size()));
    std::printf("MakeBooks:  median %7.0f ms, min %7.0f ms\n", median(books), minimum(books));
    std::printf("cat:        median %7.0f ms, min %7.0f ms\n", median(cat), minimum(cat));
    std::printf("  ratio MakeBooks / cat (medians): %.2f (target <= 3)\n", median(books) / median(cat));
    std::printf("MakeWebNav: median %7.0f ms, min %7.0f ms\n", median(web), minimum(web));
    std::printf("cp:         median %7.0f ms, min %7.0f ms\n", median(cp), minimum(cp));
    std::printf("  ratio MakeWebNav / cp (medians): %.2f (target <= 1.5)\n", median(web) / median(cp));

    QFile::remove(sourceList);
    QFile::remove(pdfList);
    QFile::remove(root + QStringLiteral(".bench-cat"));
    QDir(mirror).removeRecursively();
    return dialogs.messages.isEmpty() ? 0 : 1;
}
