/*
 * Answers whether the shown file may be left, asking the user only for a childless node with
 * unsaved edits.
 */
#include "ui/discardcheck.h"

#include "collection/treenode.h"
#include "util/dialogs.h"
#include "util/texts.h"

bool DiscardCheck(const TreeNode *selected, bool editorModified, Dialogs &dialogs,
                  const std::function<bool()> &save)
{
    if (!selected || selected->hasChildren())
        return true;
    if (!editorModified)
        return true;
    // Enter saves and Esc stays: only a deliberate "Verwerfen" throws the edits away.
    enum { Save, Discard, Cancel };
    switch (dialogs.choose(Texts::SaveOrDiscardChanges(selected->label),
                           {Texts::SaveButton, Texts::DiscardButton, Texts::Cancel}, Save, Cancel)) {
    // A save that fails returns false, so the caller stays and the edits remain in the editor.
    case Save:
        return save();
    case Discard:
        return true;
    default:
        return false;
    }
}
