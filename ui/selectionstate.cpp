/*
 * Turns the selected tree node into a description of what the content area and tool row should
 * become, without touching a widget. SelectionKindOf() sorts the node, TaskPdf() finds the PDF of
 * a task, and forSelection() combines the kind with two flags into a SelectionState for the caller
 * to apply. Optionals that a case does not set stay empty.
 */
#include "ui/selectionstate.h"

#include "collection/collectiontree.h"
#include "collection/layout.h"
#include "util/texts.h"

#include <QFileInfo>

SelectionKind SelectionKindOf(const TreeNode *node)
{
    if (!node)
        return SelectionKind::NoNode;
    // Tested before the label, so a task whose label would pass for a source still counts as a
    // task.
    if (IsTaskNode(node))
        return SelectionKind::Task;
    // By the label, not the kind: a directory named like a source is offered to the
    // editor too, which then says why it cannot be read.
    if (IsSourceLabel(node->label))
        return SelectionKind::Source;
    return SelectionKind::Other;
}

QString TaskPdf(const TreeNode *task)
{
    // No separator is added below, so the path or the file name has to bring it.
    const QString dir = NodePath(task);
    QString pdf;
    if (QFileInfo::exists(dir + Layout::ProblemPdf))
        pdf = dir + Layout::ProblemPdf;
    // Checked second so that it overrides the problem when both exist.
    if (QFileInfo::exists(dir + Layout::SolutionPdf))
        pdf = dir + Layout::SolutionPdf;
    return pdf;
}

SelectionState SelectionState::forSelection(SelectionKind kind, bool taskHasPdf, bool noTeX)
{
    SelectionState s;
    switch (kind) {
    case SelectionKind::NoNode:
        break;
    case SelectionKind::Task:
        s.newEntryCaption = Texts::NewEntry;
        s.remakeOrSaveEnabled = !noTeX;
        s.radioEnabled = false;
        if (taskHasPdf) {
            // radioToNo stays false in this branch, unlike in the one without a PDF.
            s.front = Front::Document;
            s.editor = Editor::Cleared;
            s.editorReadOnly = true;
            s.reloadFileEnabled = true;
            s.remakeOrSaveCaption = Texts::PdfRemake;
        } else {
            s.front = Front::Editor;
            s.editor = Editor::TwoEmptyLines;
            s.reloadFileEnabled = false;
            s.remakeOrSaveCaption = Texts::PdfMake;
            s.radioToNo = true;
        }
        break;
    case SelectionKind::Other:
        s.front = Front::Editor;
        s.editor = Editor::Cleared;
        s.reloadFileEnabled = false;
        s.remakeOrSaveCaption = Texts::SaveFile;
        s.remakeOrSaveEnabled = false;
        s.newEntryCaption = Texts::NewEntry;
        s.radioEnabled = false;
        s.radioToNo = true;
        break;
    case SelectionKind::Source:
        s.front = Front::Editor;
        s.editor = Editor::File;
        s.reloadFileEnabled = true;
        s.remakeOrSaveCaption = Texts::SaveFile;
        s.remakeOrSaveEnabled = false;
        s.newEntryCaption = Texts::CopyToClipboard;
        s.radioEnabled = true;
        s.radioToNo = true;
        break;
    }
    return s;
}
