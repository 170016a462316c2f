#pragma once

#include <QList>
#include <QString>

#include <functional>

// The steps on the collection the user can take back and take again, newest last. A
// step names its entries by path, never by node: nodes do not outlive a reload. A step
// that cannot run (the disk changed meanwhile) ends the list, since the steps before it
// were recorded against a state that is gone.
class UndoList
{
public:
    struct Step {
        QString text; // what the step did, for the menu ("Umbenennen")
        std::function<bool()> undo;
        std::function<bool()> redo;
    };

    // A new step: what was undone can no longer be redone.
    void push(Step step);
    void clear();

    bool canUndo() const { return m_done > 0; }
    bool canRedo() const { return m_done < m_steps.size(); }
    QString undoText() const { return canUndo() ? m_steps.at(m_done - 1).text : QString(); }
    QString redoText() const { return canRedo() ? m_steps.at(m_done).text : QString(); }

    // Run the step; false (and the list is empty) when it could not.
    bool undo();
    bool redo();

private:
    QList<Step> m_steps;
    qsizetype m_done = 0; // the steps before this index are done
};
