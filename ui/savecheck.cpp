/*
 * Decides whether a save may go ahead by checking the file on disk against the caller's
 * fingerprint, and asks the user when they disagree; writing or reloading is left to the caller.
 */
#include "ui/savecheck.h"

#include "util/dialogs.h"
#include "util/editorfile.h"
#include "util/texts.h"

#include <QFileInfo>

SaveCheckAnswer SaveCheck(const QString &path, const QByteArray &fingerprint, Dialogs &dialogs)
{
    switch (EditorFile::diskChange(path, fingerprint)) {
    case EditorFile::DiskChange::Unchanged:
        return SaveCheckAnswer::Save;
    case EditorFile::DiskChange::Deleted: {
        // With its folder gone there is nothing to ask: the write says why it fails.
        if (!QFileInfo(QFileInfo(path).path()).isDir())
            return SaveCheckAnswer::Save;
        // Index 1, Cancel, is both default and escape button.
        const int answer = dialogs.choose(Texts::FileDeletedOnDisk, {Texts::SaveAnyway, Texts::Cancel}, 1, 1);
        return answer == 0 ? SaveCheckAnswer::Save : SaveCheckAnswer::Cancel;
    }
    case EditorFile::DiskChange::Changed:
        break;
    }
    const int answer = dialogs.choose(Texts::FileChangedOnDisk,
                                      {Texts::SaveAnyway, Texts::ReloadFromDisk, Texts::Cancel}, 2, 2);
    // 0 saves and 1 reloads; any other index cancels.
    return answer == 0 ? SaveCheckAnswer::Save : answer == 1 ? SaveCheckAnswer::Reload : SaveCheckAnswer::Cancel;
}
