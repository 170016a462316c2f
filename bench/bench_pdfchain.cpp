// Times one whole PDF regeneration of a task through PdfRegeneration next to the same
// six commands run by the written mkpdf.sh on the same task, alternating, so both
// measure the same machine in the same minute.
//
//   bench_pdfchain [COLLECTION [TASK [RUNS]]]
//
// Without COLLECTION the sample collection is copied to a temporary directory whose
// path holds a blank; TASK is relative to the root. The programs' output is discarded.

#include "typeset/batchscript.h"
#include "typeset/programvalues.h"
#include "typeset/pdfregeneration.h"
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
#include <fcntl.h>
#include <unistd.h>

namespace {

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();

    QTemporaryDir tmp;
    QString root;
    if (args.size() > 1) {
        root = QDir(args.at(1)).absolutePath() + u'/';
    } else {
        root = tmp.path() + QStringLiteral("/Beispiel Sammlung/");
        if (!copyTree(QStringLiteral(ZETTORA_EXAMPLES), root)) {
            std::fprintf(stderr, "cannot copy the sample collection\n");
            return 1;
        }
    }
    const QString task = root + (args.size() > 2 ? args.at(2) : QStringLiteral("Analysis/Differentialrechnung/_001"));
    const int runs = args.size() > 3 ? args.at(3).toInt() : 5;

    ProgramValues values;
    values.RootDir = root;
    values.MikTexDir = toolDir("latex");
    values.GhostScriptDir = toolDir("gs");
    if (values.MikTexDir.isEmpty() || values.GhostScriptDir.isEmpty()) {
        std::fprintf(stderr, "latex or gs not found\n");
        return 1;
    }
    QString error;
    if (!BatchScript::write(values, &error)) {
        std::fprintf(stderr, "mkpdf.sh: %s\n", qPrintable(error));
        return 1;
    }

    // The programs write to standard output; keep it for the results only.
    std::fflush(stdout);
    const int results = dup(STDOUT_FILENO);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, STDOUT_FILENO);
    dup2(null, STDERR_FILENO);
    FILE *out = fdopen(results, "w");

    SilentDialogs dialogs;
    PdfRegeneration regeneration(values, dialogs);
    QList<double> program, script;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        regeneration.run(task + u'/');
        program << t.nsecsElapsed() / 1e6;

        QProcess sh;
        sh.setStandardInputFile(QProcess::nullDevice());
        sh.setProcessChannelMode(QProcess::ForwardedChannels);
        t.restart();
        sh.start(BatchScript::scriptPath(values), {task});
        sh.waitForFinished(-1);
        script << t.nsecsElapsed() / 1e6;
    }

    const bool made = QFileInfo(task + QStringLiteral("/Aufgabe.pdf")).size() > 0
        && QFileInfo(task + QStringLiteral("/Loesung.pdf")).size() > 0;
    std::fprintf(out, "task: %s\n", qPrintable(task));
    std::fprintf(out, "runs: %d, PDFs made: %s, messages: %lld\n", runs, made ? "yes" : "no",
                 qlonglong(dialogs.messages.size()));
    std::fprintf(out, "PdfRegeneration: median %.0f ms, min %.0f ms\n", median(program),
                 *std::min_element(program.begin(), program.end()));
    std::fprintf(out, "mkpdf.sh:        median %.0f ms, min %.0f ms\n", median(script),
                 *std::min_element(script.begin(), script.end()));
    std::fclose(out);
    return made && dialogs.messages.isEmpty() ? 0 : 1;
}
