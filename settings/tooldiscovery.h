#pragma once

#include "settings/registry.h"
#include "settings/startsequence.h"

#include <QString>
#include <QStringList>

#include <functional>

struct ProgramNames;

// Tests the directories of the TeX programs and of Ghostscript and, when one fails and
// the user agrees, searches for it: the registry first (DVI association, the MiKTeX
// keys, Ghostscript's vendor key in both views), on POSIX then PATH, and for
// Ghostscript at last the disks. The outcome is a directory or ToolNotFound.
class ToolDiscovery : public StartSequence::ToolSearch
{
public:
    using DriveList = std::function<QStringList()>;

    struct Options {
        // POSIX: a tool found along PATH is taken from there.
        bool lookAlongPath = false;
        // Roots the disk search walks, in order.
        DriveList drives;
    };

    // The setup of the system this program runs on.
    ToolDiscovery();
    ToolDiscovery(const Registry &registry, const ProgramNames &names, Options options);

    bool searchTools(ProgramValues &values, Dialogs &dialogs) override;

    // Each returns true when the user accepted a search.
    bool searchTeX(QString &mikTexDir, Dialogs &dialogs) const;
    bool searchGhostScript(QString &ghostScriptDir, Dialogs &dialogs) const;

    bool texPresent(const QString &mikTexDir) const;
    bool ghostScriptPresent(const QString &ghostScriptDir) const;

private:
    QString texFromRegistry() const;
    QString ghostScriptFromRegistry(Registry::View view) const;
    QString ghostScriptOnDrives() const;

    const Registry &m_registry;
    const ProgramNames &m_names;
    Options m_options;
};
