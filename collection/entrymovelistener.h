#pragma once

#include <QString>

// Told when a task or topic of the collection moved on disk, so that lists kept
// outside the tree (worksheets, usage lists) can follow it. Paths are relative to the
// root with the platform delimiter and no trailing one.
class EntryMoveListener
{
public:
    virtual ~EntryMoveListener() = default;
    virtual void entryMoved(const QString &oldRelPath, const QString &newRelPath) = 0;
};
