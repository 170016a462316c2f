#include "app/startpublishing.h"

#include "collection/collectiontree.h"
#include "publish/bookmaker.h"
#include "publish/ebookmaker.h"
#include "publish/webnavmaker.h"
#include "typeset/programvalues.h"

void RunStartPublishing(const StartFlags &flags, const ProgramValues &values,
                        const CollectionTree &tree, Dialogs &dialogs)
{
    const TreeNode *start = tree.first();
    if (!start)
        return;
    if (flags.webAtStart)
        MakeWebNav(values.RootDir, start, dialogs);
    if (flags.bookAtStart)
        MakeBooks(values.RootDir, start, dialogs);
    if (flags.ebookAtStart)
        MakeEbook(values, start, dialogs);
}
