// Writes a synthetic collection for the load benchmarks (see collectiongenerator.h).
#include "collectiongenerator.h"

#include <QCoreApplication>
#include <QFile>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s ROOT [TASKS=20000] [--linux] [--no-pdf] [--empty-solutions=N] [--pdfs-from=DIR] [--teaching]\n",
                     qPrintable(args.first()));
        return 2;
    }
    const QString root = args.at(1);
    // The count is optional even when options follow: a second argument beginning with "--" leaves
    // it at 20000, so "ROOT --linux" works. Text that is no number becomes 0 through toInt.
    const int tasks = args.size() > 2 && !args.at(2).startsWith(QStringLiteral("--")) ? args.at(2).toInt() : 20000;
    CollectionShape shape;
    // The count, if given, is still among these arguments and matches no branch. --teaching passes
    // through here as well and is looked up after the loop.
    for (const QString &arg : args.mid(2)) {
        if (arg == QStringLiteral("--linux"))
            shape.linuxStyle = true;
        else if (arg == QStringLiteral("--no-pdf"))
            shape.pdfs = false;
        else if (arg.startsWith(QStringLiteral("--empty-solutions=")))
            shape.emptySolutionEvery = arg.section(u'=', 1).toInt();
        else if (arg.startsWith(QStringLiteral("--pdfs-from="))) {
            // Every task gets DIR's Aufgabe.pdf and Loesung.pdf.
            const QString dir = arg.section(u'=', 1);
            // Both files are read into memory before anything is generated, so an unreadable one
            // ends the program with nothing written.
            QFile problem(dir + QStringLiteral("/Aufgabe.pdf"));
            QFile solution(dir + QStringLiteral("/Loesung.pdf"));
            if (!problem.open(QIODevice::ReadOnly) || !solution.open(QIODevice::ReadOnly)) {
                std::fprintf(stderr, "cannot read Aufgabe.pdf and Loesung.pdf in %s\n", qPrintable(dir));
                return 1;
            }
            shape.problemPdf = problem.readAll();
            shape.solutionPdf = solution.readAll();
        }
    }
    QString error;
    // The teaching generator takes no shape, so --linux, --no-pdf, --empty-solutions and
    // --pdfs-from do not change what it writes.
    const bool teaching = args.contains(QStringLiteral("--teaching"));
    if (!(teaching ? GenerateTeachingCollection(root, tasks, &error) : GenerateCollection(root, tasks, &error, shape))) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d tasks below %s\n", tasks, qPrintable(root));
    return 0;
}
