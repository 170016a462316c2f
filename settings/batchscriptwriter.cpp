/*
 * Passes the start sequence's script step straight on to BatchScript::writeScript.
 */
#include "settings/batchscriptwriter.h"

#include "typeset/batchscript.h"

void BatchScriptWriter::writeScript(const ProgramValues &values, Dialogs &dialogs)
{
    BatchScript::writeScript(values, dialogs);
}
