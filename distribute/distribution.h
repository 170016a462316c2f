#pragma once

#include "distribute/distributionjob.h"

#include <QChar>
#include <QString>

class Dialogs;

// Asks for the destination directory, in a chooser with the given title; a typed
// directory that does not exist is offered for creation (the copy or archive makes it
// once it accepts the place). Empty when cancelled.
QString ChooseDestination(Dialogs &dialogs, const QString &title);

// The copy (C, S) or archive (Z, U) of the collection at sourceRoot, S and U without
// solutions: asks for the destination, then runs with its progress window. The job
// that ran; its destDir is empty when the user cancelled the chooser.
DistributionJob RunDistribution(QChar letter, bool onlyPdf, const QString &sourceRoot,
                                Dialogs &dialogs);

// The end of a copy or an archive that succeeded: the message, with a button that opens
// the folder in the file manager.
void ShowFinished(const QString &text, const QString &folder, const DistributionJob &job,
                  Dialogs &dialogs);
