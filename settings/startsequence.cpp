#include "settings/startsequence.h"

#include "settings/pcsettings.h"
#include "util/saverecovery.h"

StartSequence::StartSequence(Environment env, Dialogs &dialogs)
    : m_env(std::move(env))
    , m_dialogs(dialogs)
{
}

ProgramValues StartSequence::run()
{
    ProgramValues values;
    const QString iniPath = m_env.programDir + SettingsFileName;
    bool offer = ReadPcSection(iniPath, m_env.pcName, m_env.programDir, values, m_dialogs);
    if (!values.nurPDF && m_search && m_search->searchTools(values, m_dialogs))
        offer = true;
    if (offer)
        FirstRunOffer(iniPath, m_env.pcName, values, m_dialogs);
    SettleNoTeX(values);
    if (!values.noTeX && m_writer)
        m_writer->writeScript(values, m_dialogs);
    // A save that a crash or a kill cut short: which file, and where its old text is.
    ReportUnfinishedSaves(m_dialogs);
    return values;
}
