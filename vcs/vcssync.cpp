/*
 * Runs git through the repository object to commit local work, fetch, merge and push, and holds a
 * merge open while its conflicts are settled. When run() returns Conflicts, the caller passes each
 * entry of conflicts() to settle() and then calls finish(), or abort() to go back. Whether a merge
 * is open is read from the repository every time, so it isn't tied to the life of this object. The
 * list of files joined from both texts is kept in memory only, filled by settle(), staged again
 * and then emptied by finish(), and dropped by abort().
 */
#include "vcs/vcssync.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "util/ansicodec.h"
#include "util/safewrite.h"
#include "util/textfile.h"
#include "util/texts.h"
#include "vcs/vcsrepository.h"

#include <QFile>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace {

// Latin-1 decoding maps byte to character, so pass plain ASCII literals; an umlaut in a UTF-8
// source would become two characters.
QString S(const char *s)
{
    return QString::fromLatin1(s);
}

// How many times a push the server refused is tried again after a new merge.
constexpr int PushAttempts = 4;

bool isTextOfTask(const QString &path)
{
    // The slash in front makes the description's name match as a whole file name, not as the tail
    // of a longer one; a file directly in the root has no slash, hence the last comparison.
    return path.endsWith(S(".tex")) || path.endsWith(u'/' + Layout::DescriptionFile)
        || path == Layout::DescriptionFile;
}

QString fileNameOf(const QString &path)
{
    // Without a slash lastIndexOf() gives -1, so mid(0) returns the whole path; "A/B/x.tex" is cut
    // at 3 + 1 = 4, giving "x.tex".
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The PDF a source is typeset into, in the same folder; empty for other files.
QString pdfOfSource(const QString &path)
{
    const QString name = fileNameOf(path);
    // Keeps its trailing slash, or is empty for a file in the root, so a name can be appended
    // directly.
    const QString dir = path.left(path.size() - name.size());
    if (name == Layout::ProblemSource)
        return dir + Layout::ProblemPdf;
    if (name == Layout::SolutionSource)
        return dir + Layout::SolutionPdf;
    return QString();
}

// A line that git writes around the two sides of a conflict.
bool holdsConflictMarks(const QByteArray &bytes)
{
    // Only the outer marks count, at the start of a line and with their blank; a row of equals
    // signs alone is taken as ordinary text.
    for (const QByteArray &line : bytes.split('\n')) {
        if (line.startsWith("<<<<<<< ") || line.startsWith(">>>>>>> "))
            return true;
    }
    return false;
}

} // namespace

// Only a reference is kept: the repository must outlive this object.
VcsSync::VcsSync(VcsRepository &repository)
    : m_repo(repository)
{
}

bool VcsSync::mergeInProgress() const
{
    // MERGE_HEAD exists from a merge that stopped until it is committed or aborted, so this stays
    // true even when every conflict is settled.
    return m_repo.run({S("rev-parse"), S("-q"), S("--verify"), S("MERGE_HEAD")}).ok();
}

VcsSync::Outcome VcsSync::run(Dialogs::Progress *progress)
{
    Dialogs &dialogs = m_repo.dialogs();
    if (m_unsaved && m_unsaved()) {
        dialogs.message(Texts::UnsavedBeforeSync);
        return Outcome::Refused;
    }
    if (!m_repo.isRepository()) {
        dialogs.message(Texts::NotUnderVersions);
        return Outcome::Refused;
    }
    // Must stay ahead of saveChangesIfAny(): a commit made while MERGE_HEAD exists would become
    // the merge commit.
    if (mergeInProgress())
        return Outcome::Conflicts;
    if (m_repo.serverAddress().isEmpty()) {
        dialogs.message(Texts::NoServer);
        return Outcome::Refused;
    }
    // Nothing uncommitted may meet a merge: local changes become a version first.
    if (!m_repo.saveChangesIfAny(Texts::LocalChangesMessage))
        return Outcome::Failed;
    return mergeAndPush(progress);
}

VcsSync::Outcome VcsSync::mergeAndPush(Dialogs::Progress *progress)
{
    const QString branch = m_repo.currentBranch();
    const QString remoteRef = S("refs/remotes/origin/") + branch;
    // Each round fetches, merges and pushes; only a push refused as diverged leads to the next, so
    // there are at most 4 pushes here.
    for (int attempt = 0; attempt < PushAttempts; ++attempt) {
        const GitResult fetch = m_repo.run({S("fetch"), S("-q"), S("--"), S("origin")}, progress);
        if (!fetch.ok()) {
            m_repo.fail(fetch);
            return fetch.canceled ? Outcome::Canceled : Outcome::Failed;
        }
        // The ref is missing when the server has no such branch yet; then there is nothing to
        // merge and the push creates it.
        if (m_repo.run({S("rev-parse"), S("-q"), S("--verify"), remoteRef}).ok()) {
            // New files in a folder a colleague renamed go along with it.
            const GitResult merge = m_repo.run({S("-c"), S("merge.directoryRenames=true"), S("merge"), S("-q"),
                                                S("--no-edit"), S("--no-verify"), S("-m"), Texts::MergeMessage,
                                                remoteRef});
            if (!merge.ok()) {
                // A failed merge may have stopped at conflicts or never begun. conflicts() sees
                // only paths below root, so a merge that stopped elsewhere yields an empty list
                // and is aborted below.
                if (mergeInProgress()) {
                    if (const QList<SyncConflict> open = conflicts(); !open.isEmpty()) {
                        keepOwnTexts(open);
                        return Outcome::Conflicts;
                    }
                }
                if (mergeInProgress())
                    m_repo.run({S("merge"), S("--abort")});
                // Reports the merge's own result, not that of the abort.
                m_repo.fail(merge);
                return Outcome::Failed;
            }
        }
        // Fresh in each round, because push() sets it to true but never back to false.
        bool refused = false;
        const Outcome pushed = push(progress, &refused);
        if (!refused)
            return pushed;
    }
    m_repo.dialogs().message(Texts::GitDiverged);
    return Outcome::Failed;
}

VcsSync::Outcome VcsSync::push(Dialogs::Progress *progress, bool *refused)
{
    if (m_beforePush)
        m_beforePush();
    const GitResult r = m_repo.run({S("push"), S("-q"), S("--set-upstream"), S("--"), S("origin"),
                                    m_repo.currentBranch()},
                                   progress);
    if (r.ok())
        return Outcome::Done;
    // No message here: the caller answers a refusal with another fetch and merge, and reports it
    // only when the attempts run out.
    if (ClassifyGitFailure(r) == GitProblem::Diverged) {
        *refused = true;
        return Outcome::Failed;
    }
    m_repo.fail(r);
    return r.canceled ? Outcome::Canceled : Outcome::Failed;
}

QList<SyncConflict> VcsSync::conflicts() const
{
    const GitResult status = m_repo.run({S("status"), S("--porcelain=v2"), S("-z"), S("--"), S(".")});
    if (!status.ok())
        return {};
    const QString prefix = m_repo.prefix();
    QList<SyncConflict> list;
    QHash<QString, qsizetype> byDir;
    // With -z, records end in a zero byte and paths come unquoted, so blanks and umlauts need no
    // unescaping.
    for (const QByteArray &r : status.out.split('\0')) {
        if (!r.startsWith("u ") || r.size() < 5)
            continue;
        qsizetype at = 0;
        // Ten blank-separated fields precede the path of an unmerged record. Skipping exactly ten
        // blanks leaves at on the path's first character, and blanks within the path are kept.
        for (int f = 0; f < 10 && at >= 0; ++f) {
            at = r.indexOf(' ', at);
            if (at >= 0)
                ++at;
        }
        if (at < 0)
            continue;
        const QString top = QFile::decodeName(r.mid(at));
        // git reports paths from the repository's top: with prefix "A/B/", "A/B/T/x.tex" becomes
        // "T/x.tex".
        if (!top.startsWith(prefix))
            continue;
        SyncConflict::File file;
        file.path = top.mid(prefix.size());
        // Positions 2 and 3 hold the two state letters, this side's first: "DU" gives mine = false
        // and theirs = true, "UD" the reverse.
        file.mine = r.at(2) != 'D';
        file.theirs = r.at(3) != 'D';
        const QString task = TaskDirOfRelPath(file.path);
        const QString dir = task.isEmpty() ? file.path : task;
        // Files of one task share an entry. The map holds indexes into list rather than pointers,
        // as append() may move the elements.
        auto it = byDir.constFind(dir);
        if (it == byDir.cend()) {
            SyncConflict c;
            c.dir = dir;
            c.label = task.isEmpty() ? file.path : m_repo.labelOf(task);
            // The author of the newest commit on the other side that touched this folder or file.
            const GitResult who = m_repo.run({S("log"), S("-1"), S("--format=%an"), S("MERGE_HEAD"), S("--"), dir});
            c.otherName = QString::fromUtf8(who.out.trimmed());
            if (c.otherName.isEmpty())
                c.otherName = Texts::OtherSide;
            it = byDir.insert(dir, list.size());
            list.append(c);
        }
        list[*it].files.append(file);
    }
    return list;
}

void VcsSync::keepOwnTexts(const QList<SyncConflict> &open)
{
    // git writes both sides with its marks into the file; until the teacher has chosen,
    // the tree and the editor show the text as it was here. The choice is taken from the
    // merge's stages, not from the file.
    QStringList args = {S("checkout"), S("--ours"), S("--")};
    const qsizetype fixed = args.size();
    for (const SyncConflict &c : open) {
        for (const SyncConflict::File &f : c.files) {
            // A file missing on one side is left out: it carries no marks, and a path without our
            // stage would make the whole checkout fail. The paths stay unmerged in the index, so
            // conflicts() still lists them.
            if (f.mine && f.theirs)
                args.append(f.path);
        }
    }
    // No path was added, so there is nothing to check out.
    if (args.size() == fixed)
        return;
    const GitResult r = m_repo.run(args);
    if (!r.ok())
        m_repo.fail(r);
}

bool VcsSync::takeSide(const QString &path, bool mine, bool exists)
{
    if (!exists) {
        // Removes the file from index and work tree, which settles the conflict as a deletion; a
        // path already gone counts as success.
        const GitResult rm = m_repo.run({S("rm"), S("-q"), S("-f"), S("--ignore-unmatch"), S("--"), path});
        return rm.ok() || m_repo.fail(rm);
    }
    const GitResult checkout = m_repo.run({S("checkout"), mine ? S("--ours") : S("--theirs"), S("--"), path});
    if (!checkout.ok())
        return m_repo.fail(checkout);
    // The checkout alone changes just the work tree; adding the file replaces its conflict stages
    // and marks it settled.
    const GitResult add = m_repo.run({S("add"), S("--"), path});
    return add.ok() || m_repo.fail(add);
}

bool VcsSync::writeBoth(const SyncConflict &conflict, const SyncConflict::File &file)
{
    QByteArray mineBytes;
    QByteArray theirBytes;
    // Index stage 2 is this side, stage 3 the other; "./" makes git count the path from its
    // working folder instead of the top. If either can't be read, this side's state is kept.
    if (!m_repo.fileAt(S(":2"), S("./") + file.path, mineBytes) || !m_repo.fileAt(S(":3"), S("./") + file.path, theirBytes))
        return takeSide(file.path, true, file.mine);
    TextEncoding encoding;
    TextEncoding theirEncoding;
    const QString mine = DecodeText(mineBytes, &encoding);
    const QString theirs = DecodeText(theirBytes, &theirEncoding);
    // Line ends follow this side: one CRLF anywhere, or no line end at all, gives CRLF; otherwise
    // LF.
    const QString end = mineBytes.contains("\r\n") || !mineBytes.contains('\n') ? Texts::CrLf : S("\n");
    QString text;
    // Only the first line of each side is used: "Kreis" and "Kugel" give "Kreis / Kugel", two
    // equal labels give just one.
    if (fileNameOf(file.path) == Layout::DescriptionFile) {
        // A label is one line: both, side by side, for the teacher to shorten.
        const QString a = SplitLines(mine).value(0).trimmed();
        const QString b = SplitLines(theirs).value(0).trimmed();
        text = (a == b ? a : a + S(" / ") + b) + end;
    } else {
        // An empty side adds no line between the headings, not even a blank one.
        const auto block = [&end](const QString &t) { return t.isEmpty() ? QString() : SplitLines(t).join(end) + end; };
        text = Texts::BothMine + end + block(mine) + Texts::BothTheirs(conflict.otherName) + end + block(theirs)
            + Texts::BothEnd + end;
    }
    const QString target = m_repo.root() + u'/' + file.path;
    QString reason;
    // The joined text is written in this side's encoding, whatever the other side used. On failure
    // the path isn't added and so stays a conflict.
    if (!MayWriteInRoot(target, m_repo.root(), &reason) || !WriteFileSafely(target, EncodeText(text, encoding), &reason)) {
        m_repo.dialogs().message(Texts::CannotWriteFile(target, reason));
        return false;
    }
    const GitResult add = m_repo.run({S("add"), S("--"), file.path});
    if (!add.ok())
        return m_repo.fail(add);
    // Remembered once, so that finish() can stage what is edited after this point.
    if (!m_editedBoth.contains(file.path))
        m_editedBoth.append(file.path);
    return true;
}

bool VcsSync::settle(const SyncConflict &conflict, Choice choice)
{
    // Files that are no text first, so that a source written with both texts ends up
    // newer than its PDF, which is then built again.
    QList<SyncConflict::File> files = conflict.files;
    // For example x.tex, bild.png, y.tex becomes bild.png, x.tex, y.tex.
    std::stable_partition(files.begin(), files.end(), [](const SyncConflict::File &f) { return !isTextOfTask(f.path); });
    QSet<QString> conflicted;
    for (const SyncConflict::File &f : files)
        conflicted.insert(f.path);
    // A PDF follows its source: taken from the side whose source was kept.
    for (const SyncConflict::File &f : files) {
        const QString pdf = pdfOfSource(f.path);
        // A PDF that is itself in conflict is settled by the loop further down.
        if (pdf.isEmpty() || conflicted.contains(pdf) || choice == Choice::Both)
            continue;
        // A PDF without a conflict has no stages to choose from, so the side is named by its
        // commit. Checking out from a commit also updates the index, and no add is needed.
        const QString rev = choice == Choice::Mine ? S("HEAD") : S("MERGE_HEAD");
        QByteArray unused;
        if (m_repo.fileAt(rev, S("./") + pdf, unused)) {
            const GitResult r = m_repo.run({S("checkout"), rev, S("--"), pdf});
            if (!r.ok())
                return m_repo.fail(r);
        } else {
            // The kept side has no such PDF, so one brought by the merge would not belong to the
            // kept source.
            const GitResult r = m_repo.run({S("rm"), S("-q"), S("-f"), S("--ignore-unmatch"), S("--"), pdf});
            if (!r.ok())
                return m_repo.fail(r);
        }
    }
    for (const SyncConflict::File &f : files) {
        bool ok = true;
        switch (choice) {
        case Choice::Mine:
            ok = takeSide(f.path, true, f.mine);
            break;
        case Choice::Theirs:
            ok = takeSide(f.path, false, f.theirs);
            break;
        // With mine = false and theirs = true, takeSide() gets (false, true) and fetches the other
        // side's file; with both false it removes the path.
        case Choice::Both:
            // Texts are put together; a link names one target and a picture or PDF
            // cannot be joined: this side's stays (the PDF is built again from the
            // joined source). Against a deletion the side that kept the file wins.
            if (isTextOfTask(f.path) && f.mine && f.theirs)
                ok = writeBoth(conflict, f);
            else
                ok = takeSide(f.path, f.mine, f.mine || f.theirs);
            break;
        }
        // Files settled before the failure stay settled; the others are still listed by
        // conflicts().
        if (!ok)
            return false;
    }
    return true;
}

VcsSync::Outcome VcsSync::finish(Dialogs::Progress *progress)
{
    Dialogs &dialogs = m_repo.dialogs();
    // Without an open merge only the push is left, so finish() can be called again after the merge
    // was committed but its push failed.
    if (mergeInProgress()) {
        if (!conflicts().isEmpty()) {
            dialogs.message(Texts::ConflictsOpen);
            return Outcome::Refused;
        }
        // The teacher's edits of the joined texts go into the merge.
        for (const QString &path : std::as_const(m_editedBoth)) {
            // For a file no longer on disk, the content staged by writeBoth() stays in the merge.
            if (QFile::exists(m_repo.root() + u'/' + path))
                m_repo.run({S("add"), S("--"), path});
        }
        // Lists what the merge would change against this side's last version, so files edited
        // outside this program are checked for marks too.
        const GitResult changed = m_repo.run({S("diff"), S("--cached"), S("--name-only"), S("-z"), S("--"), S(".")});
        const QString prefix = m_repo.prefix();
        QStringList marked;
        for (const QByteArray &p : changed.out.split('\0')) {
            const QString path = QFile::decodeName(p).mid(prefix.size());
            if (p.isEmpty() || !(isTextOfTask(path) || fileNameOf(path) == Layout::LinkFile))
                continue;
            QByteArray bytes;
            if (ReadRegularFile(m_repo.root() + u'/' + path, MaxSourceSize, bytes) && holdsConflictMarks(bytes))
                marked.append(path);
        }
        if (!marked.isEmpty()) {
            dialogs.message(Texts::ConflictMarksLeft(marked));
            // The merge stays open and m_editedBoth is kept, so finish() can be called again once
            // the marks are gone.
            return Outcome::Refused;
        }
        // Takes the message git stored when the merge began, without opening an editor.
        const GitResult commit = m_repo.run({S("commit"), S("-q"), S("--no-verify"), S("--no-edit")});
        if (!commit.ok()) {
            m_repo.fail(commit);
            return Outcome::Failed;
        }
        m_editedBoth.clear();
    }
    bool refused = false;
    const Outcome pushed = push(progress, &refused);
    // Someone else pushed in the meantime: the full round of fetch and merge follows, which may
    // end in Conflicts again.
    return refused ? mergeAndPush(progress) : pushed;
}

bool VcsSync::abort()
{
    // Cleared even without an open merge, so no stale path is staged by a later finish().
    m_editedBoth.clear();
    if (!mergeInProgress())
        return true;
    const GitResult r = m_repo.run({S("merge"), S("--abort")});
    return r.ok() || m_repo.fail(r);
}
