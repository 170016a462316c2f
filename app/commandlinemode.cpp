#include "app/commandlinemode.h"

#include "app/switches.h"
#include "distribute/distribution.h"
#include "settings/pcsettings.h"
#include "util/stringutil.h"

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

    run.sourceRoot =
        ReadCommandLineRoot(IncludeBackslash(workingDir) + SettingsFileName, programDir);
    // An empty root in the settings means the working directory.
    const QString root = run.sourceRoot.isEmpty() ? IncludeBackslash(workingDir) : run.sourceRoot;
    const DistributionJob job = RunDistribution(sw.letter, run.onlyPdf, root, dialogs);
    run.destDir = job.destDir;
    if (!run.destDir.isEmpty())
        run.noSolutions = job.noSolutions;
    return run;
}
