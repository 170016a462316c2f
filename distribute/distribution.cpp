#include "distribute/distribution.h"

#include "distribute/archiveexport.h"
#include "distribute/collectioncopier.h"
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
    if (letter == u'C' || letter == u'S')
        CopyCommand(job, dialogs);
    else
        ArchiveCommand(job, dialogs);
    return job;
}
