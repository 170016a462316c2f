// Times the e-book pages (the start flag /x) on a generated collection with the real
// latex, tex4ht and t4ht, and counts the problem pages that show their own task:
//
//   bench_ebook ROOT [RUNS=1] [--baseline]
//
// --baseline also times the same chains run one task after another, straight from
// QProcess with nothing collected, and prints /x against that.
//
// ROOT is a collection made by zettora_gencoll --linux, whose root holds the template
// Aufgabe.tex. E-book wrappers that read "\input{Aufgabe.tex}" are written when the
// root has none. The tree is loaded before timing, as the program has it at /x.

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
#include "silentdialogs.h"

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
    if (!readTextLines(source, text))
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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s ROOT [RUNS=1]\n", qPrintable(args.first()));
        return 2;
    }
    const QString root = IncludeBackslash(QDir(args.at(1)).absolutePath());
    const int runs = args.size() > 2 && args.at(2) != QLatin1String("--baseline") ? args.at(2).toInt() : 1;
    const bool baseline = args.contains(QStringLiteral("--baseline"));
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

    SilentDialogs dialogs;
    QList<double> seconds;
    int tasks = 0;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        tasks = EbookMaker(values, dialogs).run(tree.first());
        seconds << t.nsecsElapsed() / 1e9;
    }

    // Problem pages in tree order against their tasks' sources.
    int own = 0;
    int number = 0;
    for (const TreeNode *node = tree.first()->firstChild(); node; node = node->next()) {
        if (node->label != Layout::ProblemSource || !node->parent())
            continue;
        const QString page = root + EbookMaker::EbookDir + u'/' + QStringLiteral("A_")
            + EbookMaker::pageNumber(++number) + QStringLiteral(".html");
        QFile f(page);
        const QString word = firstWord(IncludeBackslash(node->parent()->path()) + Layout::ProblemSource);
        if (!word.isEmpty() && f.open(QIODevice::ReadOnly) && QString::fromUtf8(f.readAll()).contains(word))
            ++own;
    }

    // The chains alone, one after another: latex, tex4ht and t4ht per page.
    double chainSeconds = 0;
    if (baseline) {
        QElapsedTimer t;
        t.start();
        for (const TreeNode *node = tree.first()->firstChild(); node; node = node->next()) {
            if (node->label != Layout::ProblemSource || !node->parent())
                continue;
            for (const auto document : {EbookMaker::Document::Problem, EbookMaker::Document::Solution}) {
                QTemporaryDir scratch;
                IsolatedChain::placeWrapper(root + EbookMaker::wrapperBase(document) + QStringLiteral(".tex"),
                                            scratch.path());
                const auto steps = EbookMaker::chain(document, values, ProgramNames::native(),
                                                     node->parent()->path(), scratch.path());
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
        chainSeconds = t.nsecsElapsed() / 1e9;
    }

    std::sort(seconds.begin(), seconds.end());
    std::printf("collection: %s\n", qPrintable(root));
    std::printf("tasks: %d, runs: %d, messages: %lld\n", tasks, runs, qlonglong(dialogs.messages.size()));
    std::printf("e-book: median %.1f s, min %.1f s, %.0f ms per task\n", seconds.at(seconds.size() / 2),
                seconds.first(), tasks ? seconds.first() * 1000 / tasks : 0.0);
    std::printf("problem pages showing their own task: %d of %d\n", own, number);
    if (baseline)
        std::printf("chains one task after another: %.1f s; /x takes %.2f of that on %d cores\n", chainSeconds,
                    seconds.first() / chainSeconds, QThread::idealThreadCount());
    return dialogs.messages.isEmpty() ? 0 : 1;
}
