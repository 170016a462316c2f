/*
 * Runs the table's generators in row order for the flags that are set.
 */
#include "app/startpublishing.h"

#include "collection/collectiontree.h"

void RunStartPublishing(const StartFlags &flags, const ProgramValues &values,
                        const CollectionTree &tree, Dialogs &dialogs)
{
    const TreeNode *start = tree.first();
    if (!start)
        return;
    for (const StartSwitch &row : StartSwitchTable()) {
        // Command-line rows have a null flag, so it is tested before use.
        if (row.flag && flags.*(row.flag) && row.publish)
            row.publish(values, start, dialogs);
    }
}
