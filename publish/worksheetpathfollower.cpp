#include "publish/worksheetpathfollower.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "publish/usagelist.h"
#include "publish/worksheet.h"
#include "util/dialogs.h"
#include "util/stringutil.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFileInfo>

namespace {

// The lists hold a title and a few hundred tasks; anything far larger is not ours.
constexpr qint64 MaxListBytes = 1024 * 1024;

} // namespace

WorksheetPathFollower::WorksheetPathFollower(const QString &rootDir, Dialogs &dialogs)
    : m_rootDir(IncludeBackslash(rootDir))
    , m_dialogs(dialogs)
{
}

void WorksheetPathFollower::entryMoved(const QString &oldRelPath, const QString &newRelPath)
{
    const QString dir = m_rootDir + Worksheet::Dir;
    if (!QFileInfo(dir).isDir())
        return;
    follow(dir + PathDelim + Worksheet::CurrentFile, 1, oldRelPath, newRelPath);
    const QStringList sheets = QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &sheet : sheets)
        follow(dir + PathDelim + sheet + PathDelim + UsageList::FileName, 2, oldRelPath, newRelPath);
}

bool WorksheetPathFollower::follow(const QString &file, int firstTaskLine, const QString &oldRel,
                                   const QString &newRel)
{
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > MaxListBytes)
        return true;
    TextLines text;
    QString error;
    if (!ReadTextLines(file, text, &error)) {
        m_dialogs.warning(Texts::CannotReadFile(file, error));
        return false;
    }
    bool changed = false;
    for (qsizetype i = firstTaskLine; i < text.lines.size(); ++i) {
        const QString below = PartBelow(LinkLineToRelPath(text.lines.at(i)), oldRel, PathDelim);
        if (below.isNull())
            continue;
        text.lines[i] = RelPathToLinkLine(newRel + below);
        changed = true;
    }
    // A list reached through a link out of the collection (".blatt" or a sheet folder
    // leading elsewhere) is someone else's file.
    if (changed && (!MayWriteInRoot(file, m_rootDir, &error) || !WriteTextLines(file, text, &error))) {
        m_dialogs.warning(Texts::CannotWriteFile(file, error));
        return false;
    }
    return true;
}
