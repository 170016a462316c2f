// Times the e-book pages (the start flag /x) with the real latex, tex4ht and t4ht
// against the same chains run one task after another, and counts the problem pages that
// show their own task:
//
//   bench_ebook [ROOT] [ROUNDS=1] [--tasks=N]
//
// Without ROOT a teaching collection of N tasks (300) is generated in a temporary folder
// (GenerateTeachingCollection: UTF-8, a fifth of the sources empty, root templates). ROOT
// is a collection made by zettora_gencoll --linux or --teaching; e-book wrappers that
// read "\input{Aufgabe.tex}" are written when the root has none. The tree is loaded
// before timing, as the program has it at /x.
//
// Each round runs /x and then the baseline: the chains of every page that /x runs (it
// refuses sources without text), straight from QProcess, one after another, nothing
// collected. Rounds interleave the two, so that load from elsewhere falls on both; the
// ratio is printed per round and as the median, beside the load average.

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "collection/treeloader.h"
#include "publish/ebookmaker.h"
#include "typeset/isolatedchain.h"
#include "typeset/programnames.h"
#include "typeset/programrunner.h"
#include "typeset/programvalues.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "collectiongenerator.h"
#include "silentdialogs.h"
#include "typeset/latexlog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace {

bool writeWrapper(const QString &path, const QByteArray &source)
{
    if (QFileInfo::exists(path))
        return true;
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(source) == source.size();
}

QByteArray wrapper(const QByteArray &source)
{
    return "\\documentclass{article}\n\\usepackage[utf8]{inputenc}\n\\usepackage[T1]{fontenc}\n"
           "\\usepackage{amsmath,amssymb}\n\\usepackage{graphicx}\n\\newcommand{\\R}{\\mathbb{R}}\n"
           "\\usepackage[xhtml,mathml,css]{tex4ht}\n\\begin{document}\n\\input{"
        + source + "}\n\\end{document}\n";
}

// The first word of seven letters or more in a source's text, outside commands.
QString firstWord(const QString &source)
{
    TextLines text;
    if (!ReadTextLines(source, text))
        return {};
    static const QRegularExpression command(QStringLiteral("\\$[^$]*\\$|\\\\[a-zA-Z]+"));
    static const QRegularExpression word(QStringLiteral("\\b[A-Za-z]{7,}\\b"));
    for (QString line : std::as_const(text.lines)) {
        if (line.startsWith(u'%'))
            continue;
        line.remove(command);
        if (const auto m = word.match(line); m.hasMatch())
            return m.captured();
    }
    return {};
}

// The system's load average over the last minute, as uptime shows it.
QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()).section(u' ', 0, 2) : QStringLiteral("?");
}

// The chains /x runs, one after another: latex, tex4ht and t4ht per page.
double chainsOneAfterAnother(const TreeNode *start, const ProgramValues &values)
{
    QElapsedTimer t;
    t.start();
    for (const TreeNode *node = start->firstChild(); node; node = node->next()) {
        if (node->label != Layout::ProblemSource || !node->parent())
            continue;
        const QString dir = IncludeBackslash(node->parent()->path());
        for (const auto document : {EbookMaker::Document::Problem, EbookMaker::Document::Solution}) {
            const QString source
                = document == EbookMaker::Document::Problem ? Layout::ProblemSource : Layout::SolutionSource;
            if (!SourceWithoutTextReason(dir + source).isEmpty())
                continue;
            QTemporaryDir scratch;
            IsolatedChain::placeWrapper(values.RootDir + EbookMaker::wrapperBase(document) + QStringLiteral(".tex"),
                                        scratch.path());
            const auto steps = EbookMaker::chain(document, values, ProgramNames::native(), dir, scratch.path());
            for (qsizetype i = 0; i < steps.size(); ++i) {
                QProcess p;
                p.setProgram(steps[i].program);
                p.setArguments(steps[i].arguments);
                p.setWorkingDirectory(steps[i].workingDir);
                if (i == 0)
                    p.setProcessEnvironment([&] {
                        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
                        env.insert(IsolatedChain::latexEnvironment(values));
                        return env;
                    }());
                p.setStandardInputFile(QProcess::nullDevice());
                p.setStandardOutputFile(QProcess::nullDevice());
                p.start();
                p.waitForFinished(-1);
            }
        }
    }
    return t.nsecsElapsed() / 1e9;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.at(values.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    int taskCount = 300;
    for (const QString &arg : args.filter(QRegularExpression(QStringLiteral("^--tasks=")))) {
        taskCount = arg.section(u'=', 1).toInt();
        args.removeAll(arg);
    }
    // Accepted as before; the baseline is always run now.
    args.removeAll(QStringLiteral("--baseline"));
    const bool given = !args.isEmpty() && !QRegularExpression(QStringLiteral("^\\d+$")).match(args.first()).hasMatch();
    const int rounds = qMax(1, args.size() > (given ? 1 : 0) ? args.at(given ? 1 : 0).toInt() : 1);
    QTemporaryDir generated;
    QString root;
    if (given) {
        root = IncludeBackslash(QDir(args.first()).absolutePath());
    } else {
        root = generated.path() + QStringLiteral("/Sammlung/");
        QString error;
        if (!GenerateTeachingCollection(root, taskCount, &error)) {
            std::fprintf(stderr, "cannot generate the collection: %s\n", qPrintable(error));
            return 1;
        }
        // Its e-book wrappers load tex4ht, as a teacher's for /x do.
        for (const QString &name : {Layout::ProblemHtmlWrapper, Layout::SolutionHtmlWrapper}) {
            QFile f(root + name);
            QByteArray text = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
            f.close();
            text.replace("\\begin{document}", "\\usepackage{tex4ht}\n\\begin{document}");
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(text) != text.size()) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(root + name));
                return 1;
            }
        }
    }
    const QString latex = QStandardPaths::findExecutable(QStringLiteral("latex"));
    if (latex.isEmpty()) {
        std::fprintf(stderr, "latex is missing\n");
        return 1;
    }
    if (!writeWrapper(root + Layout::ProblemHtmlWrapper, wrapper("Aufgabe.tex"))
        || !writeWrapper(root + Layout::SolutionHtmlWrapper, wrapper("Loesung.tex"))) {
        std::fprintf(stderr, "cannot write the e-book wrappers into %s\n", qPrintable(root));
        return 1;
    }

    CollectionTree tree;
    tree.setRootDir(root);
    LoadCollection(tree);
    if (!tree.first()) {
        std::fprintf(stderr, "empty collection: %s\n", qPrintable(root));
        return 1;
    }
    ProgramValues values;
    values.RootDir = root;
    values.MikTexDir = IncludeBackslash(QFileInfo(latex).path());

    std::printf("collection: %s\n", qPrintable(root));
    std::printf("cores: %d, load average at the start: %s\n", QThread::idealThreadCount(), qPrintable(loadAverage()));
    SilentDialogs dialogs;
    QList<double> ebookSeconds;
    QList<double> chainSeconds;
    QList<double> ratios;
    int tasks = 0;
    int rows = 0;
    for (int i = 0; i < rounds; ++i) {
        dialogs.messages.clear();
        QElapsedTimer t;
        t.start();
        EbookMaker maker(values, dialogs);
        maker.setFailureReport([&rows](const QList<ChainFailure> &failures, int) { rows = int(failures.size()); });
        tasks = maker.run(tree.first());
        ebookSeconds << t.nsecsElapsed() / 1e9;
        chainSeconds << chainsOneAfterAnother(tree.first(), values);
        ratios << ebookSeconds.last() / chainSeconds.last();
        std::printf("round %d: /x %.1f s, one after another %.1f s, ratio %.2f (load %s)\n", i + 1,
                    ebookSeconds.last(), chainSeconds.last(), ratios.last(), qPrintable(loadAverage()));
        std::fflush(stdout);
    }

    // Problem pages in tree order against their tasks' sources.
    int own = 0;
    int number = 0;
    int withText = 0;
    for (const TreeNode *node = tree.first()->firstChild(); node; node = node->next()) {
        if (node->label != Layout::ProblemSource || !node->parent())
            continue;
        const QString page = root + EbookMaker::EbookDir + u'/' + QStringLiteral("A_")
            + EbookMaker::pageNumber(++number) + QStringLiteral(".html");
        QFile f(page);
        const QString word = firstWord(IncludeBackslash(node->parent()->path()) + Layout::ProblemSource);
        withText += word.isEmpty() ? 0 : 1;
        if (!word.isEmpty() && f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(word))
            ++own;
    }

    std::printf("tasks: %d, rounds: %d, report rows: %d, messages: %lld\n", tasks, rounds, rows,
                qlonglong(dialogs.messages.size()));
    std::printf("e-book: median %.1f s, %.0f ms per task\n", median(ebookSeconds),
                tasks ? median(ebookSeconds) * 1000 / tasks : 0.0);
    std::printf("chains one task after another: median %.1f s\n", median(chainSeconds));
    std::printf("/x takes %.2f of that (median of %d interleaved rounds) on %d cores; load average now %s\n",
                median(ratios), rounds, QThread::idealThreadCount(), qPrintable(loadAverage()));
    std::printf("problem pages showing their own task: %d of %d with text\n", own, withText);
    // The end message only; anything else was a problem.
    return dialogs.messages.size() == 1 && own == withText ? 0 : 1;
}
