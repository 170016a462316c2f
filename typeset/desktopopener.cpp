#include "typeset/desktopopener.h"

#include "typeset/programrunner.h"
#include "util/dialogs.h"
#include "util/texts.h"

bool OpenWithDesktop(const QString &opener, const QString &path, int showMode, Dialogs &dialogs)
{
    return RunProgram(opener, {path}, QString(), showMode, dialogs);
}

void TellAndOfferToOpen(const QString &text, const QString &button, const QString &path, const QString &opener,
                        Dialogs &dialogs)
{
    if (dialogs.choose(text, {Texts::Ok, button}, 0, 0) == 1)
        OpenWithDesktop(opener, path, ShowNormal, dialogs);
}
