#pragma once

#include "typeset/programvalues.h"
#include "typeset/batchtask.h"
#include "typeset/chainfailure.h"
#include "typeset/programnames.h"

#include <QList>
#include <QString>

class Dialogs;
class TypesetRecords;

struct BatchResult {
    int total = 0;       // tasks asked for
    int built = 0;       // tasks whose PDFs were all made and are both there
    QList<ChainFailure> failures;
    bool canceled = false;
    bool startFailed = false; // a program could not be started; its message was shown
    qint64 milliseconds = 0;
};

// Builds the PDFs of many tasks in a ChainPool: as many chains at once as there are
// cores, each in a temporary directory of its own. A progress window counts the tasks
// and its cancel stops the running programs; PDFs already finished stay. A program
// that cannot be started is reported once with the runner's message, and nothing
// further is started.
class BatchTypesetter
{
public:
    BatchTypesetter(const ProgramValues &values, Dialogs &dialogs,
                    const ProgramNames &names = ProgramNames::native());

    // Chains at once; defaults to the number of cores.
    void setParallel(int chains) { m_parallel = qMax(1, chains); }
    // Where the temporary directories go; defaults to the system's.
    void setScratchBase(const QString &dir) { m_scratchBase = dir; }
    // Where each finished chain's record is kept for "Protokoll"; none by default.
    void setRecords(TypesetRecords *records) { m_records = records; }

    // Blocks until every task is done or the user canceled; the window stays alive.
    BatchResult run(const QList<BatchTask> &tasks);

private:
    ProgramValues m_values;
    Dialogs &m_dialogs;
    const ProgramNames &m_names;
    int m_parallel;
    QString m_scratchBase;
    TypesetRecords *m_records = nullptr;
};
