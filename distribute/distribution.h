#pragma once

#include "distribute/distributionjob.h"

#include <QChar>
#include <QString>

class Dialogs;

// Asks for the destination directory; a typed directory that does not exist is
// offered for creation (the copy or archive makes it once it accepts the place).
// Empty when cancelled.
QString ChooseDestination(Dialogs &dialogs);

// The copy (C, S) or archive (Z, U) of the collection at sourceRoot, S and U without
// solutions: asks for the destination, then runs with its progress window. The job
// that ran; its destDir is empty when the user cancelled the chooser.
DistributionJob RunDistribution(QChar letter, bool onlyPdf, const QString &sourceRoot,
                                Dialogs &dialogs);
