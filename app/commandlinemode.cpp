#include "app/commandlinemode.h"

#include "app/switches.h"
#include "collection/layout.h"
#include "distribute/archiveexport.h"
#include "distribute/collectioncopier.h"
#include "settings/pcsettings.h"
#include "util/dialogs.h"
#include "util/platform.h"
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
        // Made by the copy or the archive once it has accepted the place: a refused
        // destination inside the collection must not stay behind as empty folders.
        if (dialogs.confirm(Texts::CreateMissingDirectory(chosen)))
            return chosen;
        // No keeps the chooser open
    }
}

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
    const bool actionable = QStringLiteral("CSUZ").contains(sw.letter);
    if (sw.letter == u'H' || !actionable) {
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
    run.destDir = ChooseDestination(dialogs);
    if (run.destDir.isEmpty())
        return run;
    run.noSolutions = sw.letter == u'S' || sw.letter == u'U';

    DistributionJob job;
    job.sourceRoot = run.sourceRoot;
    job.destDir = run.destDir;
    job.noSolutions = run.noSolutions;
    job.onlyPdf = run.onlyPdf;
    job.createDestDir = !QFileInfo(run.destDir).isDir();
    if (sw.letter == u'C' || sw.letter == u'S')
        CopyCommand(job, dialogs);
    else
        ArchiveCommand(job, dialogs);
    return run;
}
