#include "distribute/distribution.h"

#include "distribute/archiveexport.h"
#include "distribute/collectioncopier.h"
#include "typeset/desktopopener.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QFileInfo>

QString ChooseDestination(Dialogs &dialogs, const QString &title)
{
    for (;;) {
        const QString chosen = dialogs.chooseDirectory(title);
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

DistributionJob RunDistribution(QChar letter, bool onlyPdf, const QString &sourceRoot,
                                Dialogs &dialogs)
{
    DistributionJob job;
    job.sourceRoot = sourceRoot;
    job.noSolutions = letter == u'S' || letter == u'U';
    job.onlyPdf = onlyPdf;
    const bool archive = letter == u'Z' || letter == u'U';
    job.destDir = ChooseDestination(dialogs, Texts::DestinationTitle(archive, job.noSolutions, onlyPdf));
    if (job.destDir.isEmpty())
        return job;
    job.createDestDir = !QFileInfo(job.destDir).isDir();
    if (archive)
        ArchiveCommand(job, dialogs);
    else
        CopyCommand(job, dialogs);
    return job;
}

void ShowFinished(const QString &text, const QString &folder, const DistributionJob &job,
                  Dialogs &dialogs)
{
    TellAndOfferToOpen(text, Texts::OpenFolder, folder, job.desktopOpener, dialogs);
}
