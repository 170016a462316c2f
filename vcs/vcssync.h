#pragma once

#include "util/dialogs.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class VcsRepository;

// One task (or a file in no task) that both sides changed.
struct SyncConflict {
    struct File {
        QString path;        // relative to the root
        bool mine = false;   // this side still has the file
        bool theirs = false; // the other side still has it
    };
    QString dir;       // the task folder, or the file's own path for a file in no task
    QString label;     // what the teacher knows the task by
    QString otherName; // who changed it on the other side
    QList<File> files;
};

// "Abgleichen": local changes are saved as a version first, then the server's versions
// are fetched and merged (never rebased) and the result is pushed. A push the server
// refuses because a colleague was quicker is tried again after another fetch and merge.
// Conflicts stop before the push: the teacher settles each one (mine, theirs or both
// texts to edit), then finish() saves the merge and pushes; abort() puts the collection
// back as it was before the merge.
class VcsSync
{
public:
    enum class Outcome { Done, Conflicts, Failed, Refused, Canceled };
    enum class Choice { Mine, Theirs, Both };

    explicit VcsSync(VcsRepository &repository);

    // Asked before anything is touched: true when the editor holds unsaved text.
    void setUnsavedCheck(std::function<bool()> check) { m_unsaved = std::move(check); }
    // Called right before each push; lets a test put a colleague's push in between.
    void setBeforePush(std::function<void()> hook) { m_beforePush = std::move(hook); }

    Outcome run(Dialogs::Progress *progress = nullptr);
    bool mergeInProgress() const;
    QList<SyncConflict> conflicts() const;
    // Settles one conflict. With Both every source and label holds both texts one after
    // the other, each under a LaTeX comment naming its side, for the teacher to edit.
    bool settle(const SyncConflict &conflict, Choice choice);
    // Saves the merge once nothing is left unsettled and pushes it.
    Outcome finish(Dialogs::Progress *progress = nullptr);
    // git merge --abort: the collection as it was before the merge.
    bool abort();
    // The files settled with Both, relative to the root, for the editor.
    const QStringList &editedBoth() const { return m_editedBoth; }

private:
    Outcome mergeAndPush(Dialogs::Progress *progress);
    Outcome push(Dialogs::Progress *progress, bool *refused);
    void keepOwnTexts(const QList<SyncConflict> &open);
    bool takeSide(const QString &path, bool mine, bool exists);
    bool writeBoth(const SyncConflict &conflict, const SyncConflict::File &file);

    VcsRepository &m_repo;
    std::function<bool()> m_unsaved;
    std::function<void()> m_beforePush;
    QStringList m_editedBoth;
};
