#pragma once

class Dialogs;
class TreeNode;

// Before the selection changes, the window closes or the tree is re-read: unsaved
// edits of a shown file are only dropped when the user says so. A node with children
// never shows an edited file, so it is let go without a question.
bool DiscardCheck(const TreeNode *selected, bool editorModified, Dialogs &dialogs);
