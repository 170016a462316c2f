// Writes a synthetic collection for the load benchmark: N tasks spread over about
// N/50 topics up to three levels deep, each task with its description (Windows-1252,
// CR LF), problem and solution source.
#include "util/ansicodec.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTextStream>

#include <cstdio>

namespace {

const char *const kWords[] = {"Übungen", "Ableitung", "Integral", "Grenzwert", "Äquivalenz",
                              "Vektoren", "Matrizen", "Wahrscheinlichkeit", "Folgen", "Reihen",
                              "Größen", "Stetigkeit", "Kurvendiskussion", "Öffnungswinkel",
                              "Geraden", "Ebenen", "Binomialverteilung", "Tangenten"};

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QString word(QRandomGenerator &rng)
{
    return QString::fromUtf8(kWords[rng.bounded(int(std::size(kWords)))]);
}

} // namespace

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
    const int topics = qMax(1, tasks / 50);
    QRandomGenerator rng(4711); // the same tree every time

    // Topics: a third at level one, the rest nested one or two levels below earlier ones.
    QStringList topicDirs;
    for (int i = 0; i < topics; ++i) {
        QString parent;
        const int depth = i < topics / 3 ? 0 : int(rng.bounded(1, 3));
        if (depth > 0 && topics / 3 > 0) {
            parent = topicDirs.at(int(rng.bounded(topics / 3))); // a level-one topic
            if (depth == 2)
                parent += u'/' + word(rng) + QString::number(i) + QStringLiteral("a");
        }
        const QString dir = (parent.isEmpty() ? QString() : parent + u'/') + word(rng) + u' '
            + QString::number(i);
        topicDirs.append(dir);
    }
    for (const QString &t : topicDirs) {
        if (!QDir().mkpath(root + u'/' + t)) {
            std::fprintf(stderr, "cannot create %s\n", qPrintable(root + u'/' + t));
            return 1;
        }
    }

    QList<int> counters(topicDirs.size(), 0);
    for (int i = 0; i < tasks; ++i) {
        const int t = i % int(topicDirs.size());
        const QString task = root + u'/' + topicDirs.at(t) + u'/'
            + QStringLiteral("_%1").arg(++counters[t], 3, 10, QLatin1Char('0'));
        QDir().mkpath(task);
        const QString label = word(rng) + QStringLiteral(" für Aufgabe ") + QString::number(i);
        if (!writeFile(task + QStringLiteral("/Aufgabe.diz"), encodeAnsi(label) + "\r\n")
            || !writeFile(task + QStringLiteral("/Aufgabe.tex"), "Berechne $x^2$.\r\n")
            || !writeFile(task + QStringLiteral("/Loesung.tex"), "$2x$\r\n")) {
            std::fprintf(stderr, "cannot write below %s\n", qPrintable(task));
            return 1;
        }
    }
    std::printf("%d tasks in %lld topics below %s\n", tasks, qlonglong(topicDirs.size()),
                qPrintable(root));
    return 0;
}
