#include "app/commandlinemode.h"

#include "app/switches.h"
#include "collection/layout.h"
#include "distribute/distribution.h"
#include "settings/pcsettings.h"
#include "util/dialogs.h"
#include "util/platform.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QFileInfo>

QString CommandLineRoot(const QString &workingDir, const QString &programDir, const QString &pcName)
{
    const QString localIni = IncludeBackslash(workingDir) + SettingsFileName;
    if (QFileInfo(localIni).isFile()) {
        const QString root = ReadCommandLineRoot(localIni, programDir);
        // An empty root in the settings means the working directory.
        return root.isEmpty() ? IncludeBackslash(workingDir) : root;
    }
    // On Linux the program never stands inside the collection: the window's settings
    // beside the program know where this PC keeps it.
    const QString pcRoot = ReadPcRoot(IncludeBackslash(programDir) + SettingsFileName, pcName);
    return pcRoot.isEmpty() ? IncludeBackslash(programDir) : pcRoot;
}

CommandLineRun RunCommandLine(const QStringList &params, const QString &workingDir,
                              const QString &programDir, Dialogs &dialogs)
{
    CommandLineRun run;
    const StartSwitches sw = ParseSwitches(params);
    run.switchChar = sw.letter;
    run.onlyPdf = sw.onlyPdf;
    // A letter that names no action would lead through the chooser to nothing: show
    // the usage instead.
    if (!RunsDistribution(sw.letter)) {
        ShowUsage(dialogs);
        return run;
    }

    run.sourceRoot = CommandLineRoot(workingDir, programDir, PcName());
    // The program's own folder is copied only when it is a collection: it would
    // otherwise hand out the program and the settings of every PC.
    if (run.sourceRoot == IncludeBackslash(programDir) && !HoldsAnyTask(run.sourceRoot)) {
        dialogs.message(Texts::NoCollectionHere(run.sourceRoot));
        return run;
    }
    const DistributionJob job = RunDistribution(sw.letter, run.onlyPdf, run.sourceRoot, dialogs);
    run.destDir = job.destDir;
    if (!run.destDir.isEmpty())
        run.noSolutions = job.noSolutions;
    return run;
}
