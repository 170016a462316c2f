/*
 * Keeps a collection under git: sets up, clones and connects repositories, saves versions, reads
 * history and differences, and puts a task back as it was. The methods run git commands in the
 * collection's root, one after the other, and an action stops at the first step that fails,
 * telling the user through the dialogs. Paths come in two forms: counted from the collection's
 * root, and counted from the repository's top, as git log prints them; prefix() is the difference.
 * Saving goes through commitAll, while restore commits its one task itself; both need a complete
 * identity first.
 */
#include "vcs/vcsrepository.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "typeset/batchscript.h"
#include "util/safewrite.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace {

QString S(const char *s)
{
    return QString::fromLatin1(s);
}

// Every file exactly as written: Windows-1252 with CR LF on Linux and the other way
// round must come back byte for byte, so git converts nothing.
const QByteArray Attributes = "# Zettora: every file of the collection is kept byte for byte\n* -text\n";

// What latex, dvips and tex4ht leave behind, and the outputs the program makes again
// (books and their pictures, the web page, the e-book); the preambles in .book are the
// teacher's. The task PDFs are the collection's own.
const QByteArray IgnoreList =
    "# Zettora: LaTeX scratch files and the program's outputs; task PDFs are kept\n"
    "*.aux\n*.log\n*.dvi\n*.ps\n*.out\n*.toc\n*.lof\n*.lot\n*.idx\n*.ind\n*.ilg\n"
    "*.bbl\n*.blg\n*.synctex.gz\n*.fls\n*.fdb_latexmk\n*.tmp\n*.bak\n*~\n"
    "*.4ct\n*.4tc\n*.idv\n*.lg\n*.xref\n"
    "/.book/?Book.*\n/.book/?Image*\n/.web/\n/.ebook/\n";

QString pathOf(const QByteArray &bytes)
{
    return QFile::decodeName(bytes);
}

// The size test keeps "/" itself, which would otherwise become an empty path.
QString withoutTrailingSlash(QString path)
{
    while (path.size() > 1 && path.endsWith(u'/'))
        path.chop(1);
    return path;
}

// Without a '/' lastIndexOf gives -1, so mid(0) returns the whole name.
QString fileNameOf(const QString &path)
{
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Versions from `git log --format=<LogFormat> --name-status -z`.
const QString LogFormat = S("%x1e%H%x1f%at%x1f%an%x1f%ae%x1f%s");

// Each commit begins with byte 1e and its five head fields are parted by 1f, so blanks and
// punctuation in a subject need no quoting. The changed files follow the head as NUL-separated
// parts: a status, then its path or paths.
QList<Version> parseLog(const QByteArray &out)
{
    QList<Version> versions;
    for (const QByteArray &chunk : out.split('\x1e')) {
        if (chunk.isEmpty())
            continue;
        // A chunk without a NUL is all head; its version gets no files.
        const qsizetype headEnd = chunk.indexOf('\0');
        const QList<QByteArray> head = chunk.left(headEnd < 0 ? chunk.size() : headEnd).split('\x1f');
        if (head.size() < 5)
            continue;
        Version v;
        v.hash = QString::fromLatin1(head.at(0));
        v.when = QDateTime::fromSecsSinceEpoch(head.at(1).toLongLong());
        v.author = QString::fromUtf8(head.at(2));
        v.email = QString::fromUtf8(head.at(3));
        v.message = QString::fromUtf8(head.at(4));
        if (headEnd >= 0) {
            QList<QByteArray> fields = chunk.mid(headEnd + 1).split('\0');
            qsizetype i = 0;
            while (i < fields.size()) {
                // trimmed takes off a line break before the status, so that its first character is
                // the letter.
                QByteArray status = fields.at(i).trimmed();
                ++i;
                if (status.isEmpty())
                    continue;
                Version::FileChange change;
                // Only the letter is kept: "R087" becomes 'R', without the similarity score.
                change.status = status.at(0);
                // A rename or copy is followed by two paths, the old one first; other statuses
                // have one. There oldPath is set to the same path, so that callers can read both
                // without a test. i must move past exactly the paths taken, or the next path would
                // be read as a status.
                if ((change.status == 'R' || change.status == 'C') && i + 1 < fields.size()) {
                    change.oldPath = pathOf(fields.at(i));
                    change.path = pathOf(fields.at(i + 1));
                    i += 2;
                } else if (i < fields.size()) {
                    change.path = pathOf(fields.at(i));
                    change.oldPath = change.path;
                    ++i;
                }
                v.files.append(change);
            }
        }
        versions.append(v);
    }
    return versions;
}

// The parts of a NUL-separated list of paths.
QStringList splitPaths(const QByteArray &out)
{
    QStringList paths;
    for (const QByteArray &p : out.split('\0')) {
        if (!p.isEmpty())
            paths.append(pathOf(p));
    }
    return paths;
}

} // namespace

// m_git is built from the cleaned m_root, so m_root has to be declared before it in the class.
VcsRepository::VcsRepository(const QString &root, Dialogs &dialogs)
    : m_root(withoutTrailingSlash(QDir::cleanPath(root)))
    , m_git(m_root)
    , m_dialogs(dialogs)
{
}

// Without a progress keepGoing stays empty and git runs to its end. The lambda holds the bare
// pointer, which is enough because the call returns only when git has stopped.
GitResult VcsRepository::run(const QStringList &args, Dialogs::Progress *progress) const
{
    std::function<bool()> keepGoing;
    if (progress)
        keepGoing = [progress] { return progress->keepAlive(); };
    return m_git.run(args, keepGoing);
}

// The result is false in every case, so a caller can report and leave with one return.
bool VcsRepository::fail(const GitResult &result) const
{
    m_dialogs.message(GitFailureText(result));
    return false;
}

// Inside the .git folder git prints "false" and still exits with 0, so the text has to be compared
// too. A root somewhere below the top of a larger repository also counts as one.
bool VcsRepository::isRepository() const
{
    const GitResult r = run({S("rev-parse"), S("--is-inside-work-tree")});
    return r.ok() && r.out.trimmed() == "true";
}

// For a root two folders below the repository's top this is "school/math/". At the top it is
// empty, and also when git fails.
QString VcsRepository::prefix() const
{
    const GitResult r = run({S("rev-parse"), S("--show-prefix")});
    return r.ok() ? pathOf(r.out.trimmed()) : QString();
}

// symbolic-ref names the branch even before its first commit, when HEAD points to no version yet.
// A detached HEAD gives an empty string.
QString VcsRepository::currentBranch() const
{
    const GitResult r = run({S("symbolic-ref"), S("--short"), S("-q"), S("HEAD")});
    return r.ok() ? QString::fromUtf8(r.out.trimmed()) : QString();
}

// Without a scope git config also reads the user's global settings, so an identity can be complete
// though none was set for this collection.
Identity VcsRepository::identity() const
{
    const auto value = [this](const QString &key) {
        const GitResult r = run({S("config"), S("--get"), key});
        return r.ok() ? QString::fromUtf8(r.out.trimmed()) : QString();
    };
    return {value(S("user.name")), value(S("user.email"))};
}

bool VcsRepository::setIdentity(const Identity &identity)
{
    if (!identity.complete()) {
        m_dialogs.message(Texts::IdentityMissing);
        return false;
    }
    // --local writes to this repository alone; the user's other repositories keep their identity.
    for (const auto &[key, value] : {std::pair{S("user.name"), identity.name.trimmed()},
                                     std::pair{S("user.email"), identity.email.trimmed()}}) {
        const GitResult r = run({S("config"), S("--local"), S("--"), key, value});
        if (!r.ok())
            return fail(r);
    }
    return true;
}

bool VcsRepository::writeScaffold()
{
    // A collection that brings its own files keeps them, with these rules added at the
    // end, where they win: every file byte for byte, and the task PDFs kept even where
    // the collection's own list leaves PDFs out.
    const std::pair<QString, QByteArray> files[] = {
        {S(".gitattributes"), Attributes},
        // The batch script names this PC's programs: each start writes it anew.
        {S(".gitignore"), IgnoreList + '/' + BatchScript::ShellScriptName.toLatin1() + "\n/"
                              + BatchScript::BatchFileName.toLatin1() + "\n!" + Layout::ProblemPdf.toLatin1() + "\n!"
                              + Layout::SolutionPdf.toLatin1() + "\n"}};
    for (const auto &[name, ours] : files) {
        const QString path = m_root + u'/' + name;
        QByteArray bytes;
        QString reason;
        // A missing file goes on with empty bytes. One that exists but cannot be read ends the
        // set-up, as writing would lose its content.
        if (QFileInfo::exists(path) && !ReadRegularFile(path, MaxSourceSize, bytes, &reason)) {
            m_dialogs.message(Texts::CannotReadFile(path, reason));
            return false;
        }
        // The first line of the rules is the sign that they were added before. It is compared
        // without its line end, so it is also found in a CR LF file. Changing that line would
        // append the rules a second time to collections already set up.
        if (bytes.contains(ours.left(ours.indexOf('\n'))))
            continue; // set up before
        QByteArray added = ours;
        // The added lines take the line ends the file already has.
        if (bytes.contains("\r\n"))
            added.replace("\n", "\r\n");
        // Without a line end here the file's last rule and the first added line would become one.
        if (!bytes.isEmpty() && !bytes.endsWith('\n'))
            bytes += bytes.contains("\r\n") ? "\r\n" : "\n";
        // MayWriteInRoot is asked first, and its refusal skips the write. reason then comes from
        // whichever call said no.
        if (!MayWriteInRoot(path, m_root, &reason) || !WriteFileSafely(path, bytes + added, &reason)) {
            m_dialogs.message(Texts::CannotWriteFile(path, reason));
            return false;
        }
    }
    return true;
}

bool VcsRepository::setUp(const Identity &ifMissing)
{
    if (isRepository()) {
        m_dialogs.message(Texts::AlreadyUnderVersions);
        return false;
    }
    const GitResult init = run({S("init"), S("-q"), S("-b"), S("main")});
    if (!init.ok())
        return fail(init);
    // Must come before the first commit: git add goes by the attribute and ignore rules it finds
    // at that moment.
    if (!writeScaffold())
        return false;
    // ifMissing is stored only when git knows no complete identity. commitAll would refuse without
    // one.
    if (!identity().complete() && !setIdentity(ifMissing))
        return false;
    return commitAll(Texts::FirstVersionMessage);
}

QString VcsRepository::serverAddress() const
{
    const GitResult r = run({S("config"), S("--get"), S("remote.origin.url")});
    return r.ok() ? QString::fromUtf8(r.out.trimmed()) : QString();
}

bool VcsRepository::connectToServer(const QString &address, Dialogs::Progress *progress)
{
    QString where = address.trimmed();
    // A folder given by a relative path means the folder seen from here, not from the
    // collection.
    if (QFileInfo(where).isDir())
        where = QFileInfo(where).absoluteFilePath();
    // git remote add fails when origin exists and set-url fails when it does not, so the command
    // depends on whether an address is set.
    const bool had = !serverAddress().isEmpty();
    const GitResult set = run({S("remote"), had ? S("set-url") : S("add"), S("--"), S("origin"), where});
    if (!set.ok())
        return fail(set);
    const QString branch = currentBranch();
    // --set-upstream records the server's branch as the counterpart of this one, which later git
    // commands can then use without naming it.
    const GitResult push = run({S("push"), S("--set-upstream"), S("--"), S("origin"), branch}, progress);
    if (!push.ok())
        return fail(push);
    return true;
}

bool VcsRepository::Clone(const QString &address, const QString &folder, Dialogs &dialogs,
                          Dialogs::Progress *progress)
{
    const QDir dir(folder);
    const bool existed = dir.exists();
    // Hidden and system entries count as well, because git refuses to clone into a folder that
    // holds even one of them.
    if (existed && !dir.isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        dialogs.message(Texts::CloneTargetNotEmpty(folder));
        return false;
    }
    if (!QDir().mkpath(folder)) {
        dialogs.message(Texts::CannotCreateDirectory(folder, QString()));
        return false;
    }
    QString where = address.trimmed();
    // git runs inside folder, where a relative path would lead somewhere else; it is resolved here
    // against the program's own directory.
    if (QFileInfo(where).isDir())
        where = QFileInfo(where).absoluteFilePath();
    std::function<bool()> keepGoing;
    if (progress)
        keepGoing = [progress] { return progress->keepAlive(); };
    // "." clones into the folder itself instead of a new one below it named after the repository.
    const GitResult r = GitRunner(folder).run({S("clone"), S("-q"), S("--"), where, S(".")}, keepGoing);
    if (!r.ok()) {
        // A half-made clone is git's own leftover in a folder that was empty: gone
        // again, and a folder the teacher chose stays.
        QDir(folder).removeRecursively();
        if (existed)
            QDir().mkpath(folder);
        dialogs.message(GitFailureText(r));
        return false;
    }
    // A server made with another default branch name than its first version's points
    // its HEAD at nothing, and the clone comes out empty: the branch that is there is
    // taken instead.
    const GitRunner clone(folder);
    if (!clone.run({S("rev-parse"), S("-q"), S("--verify"), S("HEAD")}).ok()) {
        // strip=3 cuts the first three parts: "refs/remotes/origin/main" becomes "main".
        const GitResult refs = clone.run({S("for-each-ref"), S("--format=%(refname:strip=3)"), S("refs/remotes/origin/")});
        QStringList branches = QString::fromUtf8(refs.out).split(u'\n', Qt::SkipEmptyParts);
        branches.removeAll(S("HEAD"));
        // Starts with the first branch listed, or an empty name if there is none. The loop then
        // tries master and main in this order, so main wins when both exist. A server without any
        // branch leaves an empty clone, which counts as success.
        QString branch = branches.value(0);
        for (const QString &preferred : {S("master"), S("main")})
            if (branches.contains(preferred))
                branch = preferred;
        if (!branch.isEmpty()) {
            const GitResult checkout = clone.run({S("checkout"), S("-q"), S("-b"), branch, S("--track"), S("origin/") + branch});
            if (!checkout.ok()) {
                dialogs.message(GitFailureText(checkout));
                return false;
            }
        }
    }
    return true;
}

ChangeMarks VcsRepository::changes() const
{
    return ComputeChangeMarks(m_root);
}

// Tries the file in the work tree, then the saved version, then the one being merged, and falls
// back on the folder's path, so a caller always has something to show.
QString VcsRepository::labelOf(const QString &relTaskDir) const
{
    bool ok = false;
    const QString now = ReadFirstLine(m_root + u'/' + relTaskDir + u'/' + Layout::DescriptionFile, &ok);
    // A label in conflict holds git's marks until it is settled: the saved one is shown.
    if (ok && !now.trimmed().isEmpty() && !now.startsWith(S("<<<<<<<")))
        return now.trimmed();
    QByteArray bytes;
    // A task deleted from the work tree still has its label in HEAD. MERGE_HEAD exists only during
    // a merge and helps with a task that only the other side has.
    for (const QString &rev : {S("HEAD"), S("MERGE_HEAD")}) {
        // "./" makes git read the path from its working directory, the collection's root, and not
        // from the repository's top.
        if (fileAt(rev, S("./") + relTaskDir + u'/' + Layout::DescriptionFile, bytes)) {
            // At most the first 64 KiB are looked at; the second argument is true when nothing was
            // cut off.
            const QString line = FirstLineOfBytes(bytes.left(64 * 1024), bytes.size() <= 64 * 1024).trimmed();
            if (!line.isEmpty())
                return line;
        }
    }
    return relTaskDir;
}

QStringList VcsRepository::changedEntries(const ChangeMarks &marks) const
{
    QStringList dirs = marks.tasks.keys();
    // A hash gives its keys in no fixed order. Sorting goes by folder, so the labels made from
    // them need not be in alphabetical order.
    std::sort(dirs.begin(), dirs.end());
    QStringList entries;
    for (const QString &dir : dirs)
        entries.append(labelOf(dir));
    QStringList others = marks.otherFiles;
    std::sort(others.begin(), others.end());
    return entries + others;
}

bool VcsRepository::commitAll(const QString &message)
{
    // Tested before git add, so that a missing identity leaves the index as it was.
    if (!identity().complete()) {
        m_dialogs.message(Texts::IdentityMissing);
        return false;
    }
    // -A stages deleted and new files along with changed ones. "." keeps it to the collection when
    // the repository is larger.
    const GitResult add = run({S("add"), S("-A"), S("--"), S(".")});
    if (!add.ok())
        return fail(add);
    // --no-verify skips the pre-commit and commit-msg hooks, which could otherwise stop the save.
    const GitResult commit = run({S("commit"), S("-q"), S("--no-verify"), S("-m"), message});
    if (!commit.ok())
        return fail(commit);
    return true;
}

bool VcsRepository::saveChangesIfAny(const QString &message)
{
    const ChangeMarks marks = changes();
    // Invalid marks carry no error text, so git status runs again here to get a result that fail
    // can put into words.
    if (!marks.valid)
        return fail(run({S("status"), S("--porcelain")}));
    // git commit fails when there is nothing to record, so an unchanged collection ends here as a
    // success.
    if (marks.isEmpty())
        return true;
    return commitAll(message);
}

bool VcsRepository::saveVersion(const QString &message)
{
    const ChangeMarks marks = changes();
    // Invalid marks pass this test on purpose: saveChangesIfAny then reports why git failed,
    // instead of a claim that nothing has changed.
    if (marks.valid && marks.isEmpty()) {
        m_dialogs.message(Texts::NothingToSave);
        return false;
    }
    return saveChangesIfAny(message);
}

QList<Version> VcsRepository::history(const QString &relDirIn, bool task) const
{
    const QString relDir = withoutTrailingSlash(relDirIn);
    const QString top = prefix();
    QList<Version> versions;
    if (!task) {
        const GitResult r = run({S("log"), S("-M"), S("--format=") + LogFormat, S("--name-status"), S("-z"),
                                 S("--"), relDir + u'/'});
        if (r.ok())
            versions = parseLog(r.out);
        // Folders in a version count from the repository's top: with top "school/" and relDir
        // "algebra" this is "school/algebra".
        for (Version &v : versions)
            v.dir = top + relDir;
        return versions;
    }
    // git follows renames of single files only, and loses them across a merge: each of
    // the task's files is followed on its own to find every folder the task had, and the
    // versions are those that touched any of these folders.
    QSet<QString> names = {Layout::DescriptionFile, Layout::LinkFile, Layout::ProblemSource,
                           Layout::SolutionSource, Layout::ProblemPdf, Layout::SolutionPdf};
    // Adds the files tracked now to the fixed names above. Those stay in the set even if the
    // folder no longer holds them, so their past is followed too.
    const GitResult tracked = run({S("ls-files"), S("-z"), S("--"), relDir + u'/'});
    for (const QString &path : splitPaths(tracked.out)) {
        // ls-files prints paths from the working directory, so no prefix needs removing: with
        // relDir "a/t", "a/t/pic.png" gives mid(4), "pic.png". Files in subfolders are not
        // followed.
        const QString inTask = path.mid(relDir.size() + 1);
        if (!inTask.contains(u'/'))
            names.insert(inTask);
    }
    QStringList dirs = {relDir};
    for (const QString &name : names) {
        // --follow takes a single path, hence one git run for each name.
        const GitResult r = run({S("log"), S("--follow"), S("-M"), S("--format=") + LogFormat,
                                 S("--name-status"), S("-z"), S("--"), relDir + u'/' + name});
        if (!r.ok())
            continue;
        for (const Version &v : parseLog(r.out)) {
            for (const Version::FileChange &f : v.files) {
                // Both sides of a rename are looked at, as oldPath names the folder the task came
                // from.
                for (const QString &path : {f.path, f.oldPath}) {
                    const QString dir = TaskDirOfRelPath(path);
                    // Log paths count from the repository's top, while the folders in dirs are
                    // used from the root: with top "school/", "school/a/t" is stored as "a/t".
                    if (dir.startsWith(top) && !dirs.contains(dir.mid(top.size())))
                        dirs.append(dir.mid(top.size()));
                }
            }
        }
    }
    // One more run over all folders together lists each version once and in git's order. Joining
    // the lists of the single files would repeat a version that touched several.
    QStringList args = {S("log"), S("-M"), S("--format=") + LogFormat, S("--name-status"), S("-z"), S("--")};
    for (const QString &dir : std::as_const(dirs))
        args.append(dir + u'/');
    const GitResult r = run(args);
    if (r.ok())
        versions = parseLog(r.out);
    // dir becomes the folder the task had in that version, counted from the repository's top,
    // which is the form restore needs. The first file that lies in a task decides. A version
    // without such a file keeps an empty dir, and restore turns it down.
    for (Version &v : versions) {
        for (const Version::FileChange &f : v.files) {
            const QString dir = TaskDirOfRelPath(f.path);
            if (!dir.isEmpty()) {
                v.dir = dir;
                break;
            }
        }
    }
    return versions;
}

// topPath counts from the repository's top unless it begins with "./". cat-file gives the stored
// bytes without conversion, and bytes is changed only on success.
bool VcsRepository::fileAt(const QString &hash, const QString &topPath, QByteArray &bytes) const
{
    const GitResult r = run({S("cat-file"), S("blob"), hash + u':' + topPath});
    if (!r.ok())
        return false;
    bytes = r.out;
    return true;
}

QStringList VcsRepository::diffOf(const Version &version, const QString &fileName) const
{
    QStringList paths;
    for (const Version::FileChange &f : version.files) {
        if (fileNameOf(f.path) == fileName) {
            // Both names are needed for a renamed file: given the new one alone, git would show
            // the whole file as added.
            paths = {f.oldPath, f.path};
            break;
        }
    }
    if (paths.isEmpty())
        return {Texts::FileUnchanged};
    const QString top = prefix();
    // --no-color and --no-ext-diff keep the user's git settings from changing the text parsed
    // below, and the empty format leaves out the commit's head. With first-parent a merge gives an
    // ordinary diff with "@@" lines, not a combined one with "@@@".
    QStringList args = {S("show"), S("--no-color"), S("--no-ext-diff"), S("--format="), S("-M"),
                        S("--diff-merges=first-parent"), version.hash, S("--")};
    // git reads paths from its working directory; ":(top)" makes it start at the repository's top,
    // where the log's paths begin.
    for (const QString &p : paths)
        args.append(S(":(top)") + p);
    const GitResult r = run(args);
    if (!r.ok())
        return {GitFailureText(r)};
    TextEncoding encoding;
    // The diff holds the file's own bytes; they are read as the editor reads the file.
    QStringList lines = SplitLines(DecodeText(r.out, &encoding));
    // git's head lines (paths, blob names) say nothing to a teacher: the changes start
    // at the first "@@".
    const auto hunk = std::find_if(lines.cbegin(), lines.cend(), [](const QString &l) { return l.startsWith(S("@@")); });
    // A diff without a hunk, as for a file renamed without a change, keeps its head lines.
    if (hunk != lines.cend())
        lines.erase(lines.cbegin(), hunk);
    // Nor do the line git quotes after a hunk's numbers (cut after so many bytes, in
    // the middle of a word) and its English notes ("\ No newline at end of file").
    QStringList shown;
    for (const QString &line : std::as_const(lines)) {
        // Lines of the file itself begin with '+', '-' or a blank in a diff, so a backslash in
        // first place is git's own note.
        if (line.startsWith(u'\\'))
            continue;
        // The search starts behind the opening "@@ ": in "@@ -3,2 +3,4 @@ text" it finds 12, and
        // left(15) keeps "@@ -3,2 +3,4 @@".
        const qsizetype numbersEnd = line.startsWith(S("@@ ")) ? line.indexOf(S(" @@"), 3) : -1;
        shown.append(numbersEnd > 0 ? line.left(numbersEnd + 3) : line);
    }
    return shown;
}

// First plans which files to write and which to remove, then has all the targets checked, and only
// then changes the work tree and commits. The version's folder may differ from the present one,
// since the task may have been moved since.
bool VcsRepository::restore(const QString &relTaskDirIn, const Version &version)
{
    const QString relTaskDir = withoutTrailingSlash(relTaskDirIn);
    if (version.dir.isEmpty())
        return false;
    if (!identity().complete()) {
        m_dialogs.message(Texts::IdentityMissing);
        return false;
    }
    // --full-tree makes git read version.dir from the repository's top, the way history recorded
    // it. -r lists the files in subfolders too.
    const GitResult list = run({S("ls-tree"), S("-r"), S("-z"), S("--name-only"), S("--full-tree"), version.hash,
                                S("--"), version.dir + u'/'});
    if (!list.ok())
        return fail(list);
    // Old path below the task folder -> new path below the root.
    QList<std::pair<QString, QString>> files;
    // The rest of the path is put behind the present folder: "old/t/a.tex" with dir "old/t" and
    // relTaskDir "new/t" gives "new/t/a.tex".
    for (const QString &path : splitPaths(list.out))
        files.append({path, relTaskDir + path.mid(version.dir.size())});
    const GitResult nowTracked = run({S("ls-files"), S("-z"), S("--"), relTaskDir + u'/'});
    QSet<QString> keep;
    QStringList targets;
    for (const auto &f : files) {
        keep.insert(f.second);
        targets.append(m_root + u'/' + f.second);
    }
    QStringList removals;
    for (const QString &path : splitPaths(nowTracked.out)) {
        // A file tracked now that the old version did not have is removed. Untracked files are not
        // in this list and are not deleted.
        if (!keep.contains(path)) {
            removals.append(path);
            targets.append(m_root + u'/' + path);
        }
    }
    // All targets, removals included, are checked before the first write, so a refusal leaves the
    // task untouched.
    const QStringList refused = RefusedWrites(targets, m_root);
    if (!refused.isEmpty()) {
        m_dialogs.message(Texts::WritesRefused(refused));
        return false;
    }
    for (const auto &[oldPath, newPath] : files) {
        QByteArray bytes;
        const GitResult blob = run({S("cat-file"), S("blob"), version.hash + S(":") + oldPath});
        if (!blob.ok())
            return fail(blob);
        const QString target = m_root + u'/' + newPath;
        // The old version may have had subfolders that no longer exist.
        QDir().mkpath(QFileInfo(target).path());
        QString reason;
        if (!WriteFileSafely(target, blob.out, &reason)) {
            m_dialogs.message(Texts::CannotWriteFile(target, reason));
            return false;
        }
    }
    for (const QString &path : removals)
        QFile::remove(m_root + u'/' + path);
    // -A also stages the files just removed.
    const GitResult add = run({S("add"), S("-A"), S("--"), relTaskDir + u'/'});
    if (!add.ok())
        return fail(add);
    // diff --cached --quiet exits with 0 when the index equals the last version. A commit would
    // then fail for lack of changes.
    const GitResult same = run({S("diff"), S("--cached"), S("--quiet"), S("--"), relTaskDir + u'/'});
    if (same.ok())
        return true; // already as it was then
    const QString when = QLocale(QLocale::German).toString(version.when, S("dd.MM.yyyy HH:mm"));
    // The path after "--" limits the commit to this task; changes staged elsewhere stay out of it.
    const GitResult commit = run({S("commit"), S("-q"), S("--no-verify"), S("-m"), Texts::RestoredMessage(when),
                                  S("--"), relTaskDir + u'/'});
    if (!commit.ok())
        return fail(commit);
    return true;
}
