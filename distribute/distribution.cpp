#include "distribute/distribution.h"

#include "distribute/archiveexport.h"
#include "distribute/collectioncopier.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QFileInfo>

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

DistributionJob RunDistribution(QChar letter, bool onlyPdf, const QString &sourceRoot,
                                Dialogs &dialogs)
{
    DistributionJob job;
    job.sourceRoot = sourceRoot;
    job.noSolutions = letter == u'S' || letter == u'U';
    job.onlyPdf = onlyPdf;
    job.destDir = ChooseDestination(dialogs);
    if (job.destDir.isEmpty())
        return job;
    job.createDestDir = !QFileInfo(job.destDir).isDir();
    if (letter == u'C' || letter == u'S')
        CopyCommand(job, dialogs);
    else
        ArchiveCommand(job, dialogs);
    return job;
}
