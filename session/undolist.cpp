/*
 * Runs steps back and forth over one list split at m_done: undo() takes the step before it, redo()
 * the one at it.
 */
#include "session/undolist.h"

#include <utility>

void UndoList::push(Step step)
{
    // With three steps and one undone, m_done is 2: the third is dropped and the new one replaces
    // it.
    m_steps.resize(m_done);
    m_steps.append(std::move(step));
    m_done = m_steps.size();
}

void UndoList::clear()
{
    m_steps.clear();
    m_done = 0;
}

bool UndoList::undo()
{
    if (!canUndo())
        return false;
    // Copied: the step may clear the list while it runs.
    const std::function<bool()> run = m_steps.at(m_done - 1).undo;
    if (!run()) {
        clear();
        return false;
    }
    --m_done;
    return true;
}

bool UndoList::redo()
{
    if (!canRedo())
        return false;
    const std::function<bool()> run = m_steps.at(m_done).redo;
    if (!run()) {
        clear();
        return false;
    }
    ++m_done;
    return true;
}
