#include "app/commandlinemode.h"

#include "app/switches.h"
#include "distribute/archiveexport.h"
#include "distribute/collectioncopier.h"
#include "settings/pcsettings.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>

QString ChooseDestination(Dialogs &dialogs)
{
    for (;;) {
        const QString chosen = dialogs.chooseDirectory();
        if (chosen.isEmpty())
            return {};
        if (QFileInfo(chosen).isDir())
            return chosen;
        if (!dialogs.confirm(Texts::CreateMissingDirectory(chosen)))
            continue; // No keeps the chooser open
        errno = 0;
        if (QDir().mkpath(chosen))
            return chosen;
        const QString reason = errno != 0 ? LastErrorText(errno) : QString();
        dialogs.message(Texts::CannotCreateDirectory(chosen, reason));
    }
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
    const bool actionable = QStringLiteral("CSUZ").contains(sw.letter);
    if (sw.letter == u'H' || !actionable) {
        ShowUsage(dialogs);
        return run;
    }

    run.sourceRoot =
        ReadCommandLineRoot(IncludeBackslash(workingDir) + SettingsFileName, programDir);
    run.destDir = ChooseDestination(dialogs);
    if (run.destDir.isEmpty())
        return run;
    run.noSolutions = sw.letter == u'S' || sw.letter == u'U';

    DistributionJob job;
    // An empty root in the settings means the working directory.
    job.sourceRoot = run.sourceRoot.isEmpty() ? IncludeBackslash(workingDir) : run.sourceRoot;
    job.destDir = run.destDir;
    job.noSolutions = run.noSolutions;
    job.onlyPdf = run.onlyPdf;
    if (sw.letter == u'C' || sw.letter == u'S')
        CopyCommand(job, dialogs);
    else
        ArchiveCommand(job, dialogs);
    return run;
}
