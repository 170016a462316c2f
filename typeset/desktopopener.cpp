#include "typeset/desktopopener.h"

#include "typeset/programrunner.h"

bool OpenWithDesktop(const QString &opener, const QString &path, int showMode, Dialogs &dialogs)
{
    return RunProgram(opener, QuotedParameter(path), QString(), showMode, false, dialogs);
}
