#pragma once

#include "settings/startsequence.h"

// Hands the start sequence the collection's typesetting script; the script's text lives
// beside the chains it repeats.
class BatchScriptWriter : public StartSequence::ScriptWriter
{
public:
    void writeScript(const ProgramValues &values, Dialogs &dialogs) override;
};
