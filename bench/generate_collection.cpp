// Writes a synthetic collection for the load benchmarks (see collectiongenerator.h).
#include "collectiongenerator.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s ROOT [TASKS=20000]\n", qPrintable(args.first()));
        return 2;
    }
    const QString root = args.at(1);
    const int tasks = args.size() > 2 ? args.at(2).toInt() : 20000;
    QString error;
    if (!GenerateCollection(root, tasks, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    std::printf("%d tasks below %s\n", tasks, qPrintable(root));
    return 0;
}
