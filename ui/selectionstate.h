#pragma once

#include <QString>

#include <optional>

class TreeNode;

// The four kinds of selection, tested in this order.
enum class SelectionKind { NoNode, Task, Source, Other };

SelectionKind SelectionKindOf(const TreeNode *node);

// The PDF a task shows: the solution when it exists, else the problem, else none.
QString TaskPdf(const TreeNode *task);

// What the selection handler leaves in the content area and the tool row. An empty
// optional means "left as it is".
struct SelectionState {
    enum class Front { Unchanged, Editor, Document };
    enum class Editor { Unchanged, Cleared, TwoEmptyLines, File };

    Front front = Front::Unchanged;
    Editor editor = Editor::Unchanged;
    bool editorReadOnly = false; // made read-only before it is cleared (task with PDF)
    std::optional<bool> reloadFileEnabled;
    std::optional<QString> remakeOrSaveCaption;
    std::optional<bool> remakeOrSaveEnabled;
    std::optional<QString> newEntryCaption;
    std::optional<bool> radioEnabled;
    bool radioToNo = false; // edit mode set to "nein"

    static SelectionState forSelection(SelectionKind kind, bool taskHasPdf, bool noTeX);
};
