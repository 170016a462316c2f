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
    // Enter or Esc keeps the edits; only a deliberate Yes throws them away.
    return dialogs.confirm(Texts::DiscardChanges(), Dialogs::Answer::No);
}
