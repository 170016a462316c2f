#pragma once

#include <functional>

class Dialogs;
class TreeNode;

// Before the selection changes, the window closes or the tree is re-read: unsaved
// edits of a shown file are saved (save() says whether that worked), dropped, or the
// change is cancelled, as the user says. A node with children never shows an edited
// file, so it is let go without a question.
bool DiscardCheck(const TreeNode *selected, bool editorModified, Dialogs &dialogs,
                  const std::function<bool()> &save);
