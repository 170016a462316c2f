#pragma once

#include "collection/entrymovelistener.h"

#include <QString>

class Dialogs;

// Brings the worksheet in progress and the usage lists of made worksheets along when a
// task or topic moves, so that neither loses the tasks it names.
class WorksheetPathFollower : public EntryMoveListener
{
public:
    WorksheetPathFollower(const QString &rootDir, Dialogs &dialogs);

    void entryMoved(const QString &oldRelPath, const QString &newRelPath) override;

private:
    // Rewrites the task lines (from firstTaskLine on) of one list; false after a warning.
    bool follow(const QString &file, int firstTaskLine, const QString &oldRel, const QString &newRel);

    QString m_rootDir;
    Dialogs &m_dialogs;
};
