#include "ui/discardcheck.h"

#include "collection/treenode.h"
#include "util/dialogs.h"
#include "util/texts.h"

bool DiscardCheck(const TreeNode *selected, bool editorModified, Dialogs &dialogs)
{
    if (!selected || selected->hasChildren())
        return true;
    if (!editorModified)
        return true;
    return dialogs.confirm(Texts::DiscardChanges());
}
