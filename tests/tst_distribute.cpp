/*
 * Runs the copy and archive commands on small throwaway collections and compares the bytes they
 * leave on disk with what the source holds. A test builds a Collection, scripts the user's answers
 * in a FakeDialogs, hands a DistributionJob to CopyCommand or ArchiveCommand, and then checks
 * three things: the messages shown, the contents of Zet or Zettora.zip, and that no temporary is
 * left beside them. Results are read back into a Tree, a sorted map from relative path to
 * contents, so a copied folder, an archive and the source can be compared directly. Solutions
 * carry the word SOLUTION in capitals, which lets the student variants be checked by scanning the
 * contents. Two settings outlive a single test: the progress interval, set once at the start, and
 * the memory limit of ParallelDeflate, which the test that lowers it sets again.
 */
#include "app/commandlinemode.h"
#include "collection/collectiontree.h"
#include "collection/treeloader.h"
#include "collection/treenode.h"
#include "distribute/archiveexport.h"
#include "distribute/collectioncopier.h"
#include "distribute/paralleldeflate.h"
#include "distribute/progresspacer.h"
#include "settings/pcsettings.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "util/platform.h"
#include "util/stringutil.h"
#include "util/texts.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

using Kind = FakeDialogs::Kind;
using Tree = QMap<QString, QByteArray>;

namespace {

// Contents of the root's Loesung.tex, which a copy without solutions puts in place of the
// Loesung.tex of a task. It must not contain the word SOLUTION, or the scans of student results
// would report the template itself.
const QByteArray Template = "Lösungsvorlage\r\n";

// A file that cannot be opened reads as empty, the same as an empty file. Where that difference
// matters, the tests check separately that the file exists or that the bytes they start from are
// not empty.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Every file below dir, hidden ones included, by its path relative to dir.
Tree treeOf(const QString &dir)
{
    Tree tree;
    // System brings in entries such as dangling links, which a result should not hold. Without
    // FollowSubdirectories-style flags for links, a linked directory is not entered, so a link to
    // a parent cannot make the walk circle. Empty directories leave no trace in the map.
    QDirIterator it(dir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        tree.insert(QDir(dir).relativeFilePath(path), readAll(path));
    }
    return tree;
}

// Every entry of a zip archive with its contents; the archive must pass libzip's
// consistency check.
Tree zipContents(const QString &path, bool *ok = nullptr)
{
    Tree tree;
    int error = 0;
    // ZIP_CHECKCONS makes libzip compare the central directory with the headers of the entries, so
    // a torn or inconsistent archive fails to open here instead of yielding odd contents later.
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (ok)
        *ok = za != nullptr;
    // An archive that does not open gives the same empty map as one without entries. Callers that
    // need to tell these apart pass ok, as the test of the empty collection does.
    if (!za)
        return tree;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        // An entry that cannot be opened counts as -1 bytes read, which differs from any size, so
        // the check below turns ok false. The entry is still inserted, filled with zero bytes, and
        // so its name stays visible in the comparison.
        const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
        if (f)
            zip_fclose(f);
        if (got != zip_int64_t(st.size) && ok)
            *ok = false;
        tree.insert(QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0)), data);
    }
    // Closes the archive without writing anything back, which is all that a read-only look needs;
    // the handle is released by this call.
    zip_discard(za);
    return tree;
}

// Files that the run left behind in dir besides the expected ones (temporary files).
QStringList filesIn(const QString &dir)
{
    // Sorted by name and with hidden entries, so that a test can compare the whole list: an empty
    // list proves that nothing was written, and a list with just Zettora.zip proves that no
    // temporary stands beside it.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes every entry of an archive below dir.
bool unpack(const QString &archive, const QString &dir)
{
    // An archive that cannot be read yields no entries, and so does an empty one; both return
    // false at the end, so a test does not go on to compare an empty folder. Parent folders are
    // made from the entry names, since the map holds files by their full relative path.
    const Tree entries = zipContents(archive);
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        const QString path = dir + u'/' + it.key();
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(it.value()) != it.value().size())
            return false;
    }
    return !entries.isEmpty();
}

// The collection tree as the program shows it: one line per node, indented by depth,
// with its kind ("L": a link) and, for tasks, where a link leads below the root.
QStringList shownTree(const QString &root, bool withSources)
{
    CollectionTree tree;
    // Callers pass the root with or without a closing slash (the result folder has none, the
    // collection's root has one), so it goes through IncludeBackslash before the tree gets it.
    tree.setRootDir(IncludeBackslash(root));
    LoadCollection(tree);
    QStringList lines;
    // A lambda cannot name itself, so the walk is held in a std::function that it captures by
    // reference and calls for the children.
    std::function<void(const TreeNode *, int)> walk = [&](const TreeNode *node, int depth) {
        // Skips the node together with whatever is below it. Results without sources are compared
        // with the original tree in this way, with the source nodes taken out on both sides.
        if (!withSources && node->kind() == NodeKind::Source)
            return;
        // The link task of Collection gives " Verweis 2L Analysis/_001": one space for depth 1,
        // its label, its kind as a number, L for a link, and the path of the task it leads to.
        // Paths are relative to the given root, so trees in different folders give equal lines.
        lines << QString(depth, u' ') + node->label + u' ' + QString::number(int(node->kind()))
                + (tree.isLink(node) ? QStringLiteral("L ") : QStringLiteral(" "))
                + QDir(root).relativeFilePath(node->path());
        for (const auto &child : node->children())
            walk(child.get(), depth + 1);
    };
    for (const auto &node : tree.topLevel())
        walk(node.get(), 0);
    return lines;
}

// Expected messages take the system's wording from the same function as the program, so they do
// not depend on the language the tests run in.
QString reason(int code)
{
    return LastErrorText(code);
}

// What the run told the user, in order: messages, warnings and the end messages, which
// offer to open the folder.
QStringList said(const FakeDialogs &dialogs)
{
    // Questions, folder choosers and progress windows are left out here; tests look at those
    // through texts() with their kind. Comparing the whole list means that an extra warning fails
    // a test just as a missing end message does.
    QStringList texts;
    for (const FakeDialogs::Shown &s : dialogs.shown) {
        if (s.kind == Kind::Message || s.kind == Kind::Warning || s.kind == Kind::Choose)
            texts << s.text;
    }
    return texts;
}

// The folder must end in a slash, as Fixture roots do, because Zet is appended directly. The
// single text is returned as a list so that it can be compared with said() and joined with the
// text for an archive.
QStringList copyDone(const QString &destDir, bool noSolutions = false, bool onlyPdf = false)
{
    return {Texts::CopyDone(destDir + "Zet", noSolutions, onlyPdf)};
}

QStringList archiveDone(const QString &destDir, bool noSolutions = false, bool onlyPdf = false)
{
    return {Texts::ArchiveDone(destDir + "Zettora.zip", noSolutions, onlyPdf)};
}

// The directories a copy is built in before it takes its place, and other temporaries.
QStringList buildLeftovers(const QString &dir)
{
    // The first pattern matches a build folder such as Zet.zettora-Ab12Cd, the second a temporary
    // such as Zettora.zip.Xy34Zw. Zettora.zip itself does not match, as the pattern asks for a
    // further dot. The search covers the top level of dir, where empty build folders show up as
    // well.
    return QDir(dir).entryList({"*.zettora-*", "Zettora.zip.*"},
                               QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A script in place of xdg-open that writes its argument to a file beside it.
QString recorder(const Fixture &fx)
{
    // The script appends instead of overwriting, so a second call would add a second line and fail
    // the exact comparison. The output path is fixed when the script is written, and the quotes
    // keep a path with spaces in one piece.
    const QString out = fx.root() + "opened.txt";
    const QString script = fx.file("bin/opener", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + out.toUtf8() + "'\n");
    QFile::setPermissions(script, QFile::permissions(script) | QFileDevice::ExeOwner);
    return script;
}

// A small collection with everything the distribution rules tell apart.
struct Collection {
    Fixture fx;
    Fixture out; // destinations live outside the collection
    QString root() const { return fx.root(); }

    // The small-letter "solution" in the root's Loesung.pdf and UebAufgLoes.tex is deliberate in
    // effect: both files belong in an archive without solutions, and the scan for SOLUTION is
    // case-sensitive. UebAufgLoes.ps has the capitals, since it must stay out of that archive.
    Collection()
    {
        fx.file("Aufgabe.tex", "Vorlage Aufgabe\r\n");
        fx.file("Loesung.tex", Template);
        fx.file("Aufgabe.pdf", "%PDF root problem");
        fx.file("Loesung.pdf", "%PDF root solution");
        fx.file("UebAufg.tex", "wrapper\r\n");
        fx.file("UebAufgLoes.tex", "solution wrapper\r\n");
        fx.file("UebAufgLoes.ps", "%!PS the last SOLUTION typeset");
        // Holds an absolute path of the source machine. PDF-only results must replace this file
        // with settings of their own, and the tests check both the new bytes and that this
        // original stays as it is.
        fx.file("Zettora.ini", "[Paths]\r\nroot=/daten/Sammlung\r\n");
        fx.file(".gitignore", "*.aux\n");
        fx.file("Viewer.exe", "MZ");
        fx.file(".book/Aufgaben.tex", "book");
        fx.file(".web/index.html", "web");
        task("Analysis/_001", "1");
        task("Analysis/Integral/_001", "2");
        // Stands beside the Loesung.pdf that task() has just written, so the folder has two names
        // that differ in letter case alone. This needs a file system that tells the cases apart.
        fx.file("Analysis/Integral/_001/loesung.pdf", "%PDF lower-case name");
        fx.task("Stochastik/_001", QStringLiteral("Verweis"));
        // This file turns the task into a link to Analysis/_001. The path is written with a
        // backslash and a Windows line end, which the loader has to turn into the path of the
        // other task. The task has no files of its own besides this and its description.
        fx.file("Stochastik/_001/Aufgabe.dir", "Analysis\\_001\r\n");
        fx.file("Stochastik/Notizen.txt", "notes");
    }
    // The number goes into all the contents, so a file taken from the wrong task is noticed: task
    // 1 has "%PDF problem 1", task 2 has "%PDF problem 2". Call it without a closing slash, as the
    // file names are added with one.
    void task(const QString &rel, const QByteArray &n) const
    {
        fx.task(rel, QStringLiteral("Aufgabe ") + QString::fromLatin1(n));
        fx.file(rel + "/Aufgabe.tex", "Problem " + n);
        fx.file(rel + "/Loesung.tex", "SOLUTION " + n);
        fx.file(rel + "/Aufgabe.pdf", "%PDF problem " + n);
        fx.file(rel + "/Loesung.pdf", "%PDF SOLUTION " + n);
    }
    // Filled by position: source root, destination, without solutions, PDFs only. Tests that need
    // another destination, root or opener change the returned job before they pass it on.
    DistributionJob job(bool noSolutions = false, bool onlyPdf = false) const
    {
        return {root(), out.root(), noSolutions, onlyPdf};
    }
};

} // namespace

// A slot ending in _data supplies the rows for the slot of the same name, which Qt Test then runs
// once per row. The tests that need a collection build it on their own stack, so rows share no
// files and do not depend on the order in which they run.
class TestDistribute : public QObject
{
    Q_OBJECT
private slots:
    // Every step reaches the progress window, so cancelling is deterministic.
    void initTestCase() { ProgressPacer::setInterval(0); }
    // Copy
    void copyEverything();
    void copyWithoutSolutions();
    void copyWithoutSolutionsMissingProblemPdf();
    void copyWithoutSolutionsAnyLetterCase_data();
    void copyWithoutSolutionsAnyLetterCase();
    void missingTemplatesNamedBeforeWriting_data();
    void missingTemplatesNamedBeforeWriting();
    void copyPdfOnly();
    void copyReplacesEarlierOnlyWhenAsked_data();
    void copyReplacesEarlierOnlyWhenAsked();
    void copyFailureLeavesEarlierCopy_data();
    void copyFailureLeavesEarlierCopy();
    void copyCancelled();
    void copyRootMissing();
    // Archive
    void archiveEntries_data();
    void archiveEntries();
    void archivePdfOnlySettings();
    void archiveReplacesEarlierOnlyWhenAsked_data();
    void archiveReplacesEarlierOnlyWhenAsked();
    void archiveDeflatesWhereSmaller();
    void archivePreparedAgainBeyondMemory();
    void archiveUnwritableDestination_data();
    void archiveUnwritableDestination();
    void archiveInterruptedKeepsOld();
    void archiveEmptyCollection();
    void archiveLargeFiles();
    // Both
    void studentsGetNoSolution_data();
    void studentsGetNoSolution();
    void endMessageOpensFolder_data();
    void endMessageOpensFolder();
    void destinationInsideRootRefused_data();
    void destinationInsideRootRefused();
    void refusedMissingDestinationLeavesNothing_data();
    void refusedMissingDestinationLeavesNothing();
    void killedCopyLeavesNoTornFile();
    void killedArchiveKeepsTheOldOne();
    void linksAndSpecialFiles();
    void unreadableNames();
    void commandLine_data();
    void commandLine();
    void commandLineWithoutLocalSettings();
    void resultOpensAsCollection_data();
    void resultOpensAsCollection();
};

void TestDistribute::copyEverything()
{
    Collection c;
    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    QCOMPARE(said(dialogs), copyDone(c.out.root()));
    QCOMPARE(dialogs.shown.last().buttons, (QStringList{"OK", "Ordner öffnen"}));

    // Everything but dot names.
    Tree expected = treeOf(c.root());
    // erase() returns the iterator after the removed entry, so the loop must advance only when it
    // keeps one. Checking the start of the key is enough here, because the dot names of Collection
    // all stand directly in the root.
    for (auto it = expected.begin(); it != expected.end();)
        it = it.key().startsWith(u'.') ? expected.erase(it) : std::next(it);
    // Guards the expectation itself: were the source tree read as empty, comparing two empty maps
    // would prove nothing about solutions being copied.
    QVERIFY(expected.contains("Analysis/_001/Loesung.tex"));
    QCOMPARE(treeOf(c.out.root() + "Zet"), expected);
    QCOMPARE(buildLeftovers(c.out.root()), QStringList());
    // The copy's folder is made like any other folder there, readable for others.
    QCOMPARE(QFileInfo(c.out.root() + "Zet").permissions(), QFileInfo(c.out.dir("Vergleich")).permissions());

    // The progress window counted every file.
    QCOMPARE(dialogs.texts(Kind::Progress), QStringList{Texts::CopyTitle});
    // Both places of %1 take the same number, so the last update must show the count complete. For
    // this collection that is 23 files, giving "23/23 ": 9 in the root, 5 and 6 in the two tasks,
    // and 3 below Stochastik.
    QCOMPARE(dialogs.progressUpdates.last(), QStringLiteral("%1/%1 ").arg(expected.size()));
    // The number of progress windows still open; a command that returned without closing its
    // window would leave it above zero.
    QCOMPARE(dialogs.openProgress, 0);
}

void TestDistribute::copyWithoutSolutions()
{
    // A copy without solutions keeps the solution file names but swaps what is in them:
    // Loesung.pdf gets the bytes of the Aufgabe.pdf beside it, and Loesung.tex gets the root's
    // template. The files therefore still exist for whoever opens the copy, unlike in an archive
    // without solutions, which drops them.
    Collection c;
    FakeDialogs dialogs;
    CopyCommand(c.job(true), dialogs);
    QCOMPARE(said(dialogs), copyDone(c.out.root(), true));
    const Tree copy = treeOf(c.out.root() + "Zet");
    const Tree source = treeOf(c.root());
    for (const QString task : {"Analysis/_001/", "Analysis/Integral/_001/"}) {
        QCOMPARE(copy.value(task + "Loesung.pdf"), source.value(task + "Aufgabe.pdf"));
        QCOMPARE(copy.value(task + "Loesung.tex"), Template);
        QCOMPARE(copy.value(task + "Aufgabe.tex"), source.value(task + "Aufgabe.tex"));
    }
    // The root's own Loesung.pdf is swapped too, so in the copy it reads "%PDF root problem". An
    // archive without solutions packs the original instead.
    QCOMPARE(copy.value("Loesung.pdf"), source.value("Aufgabe.pdf"));
    QCOMPARE(copy.value("Loesung.tex"), Template);
    // Looks through all the files of the copy and not just the known solutions, so a solution that
    // travels under an unexpected name is found and named in the failure.
    for (auto it = copy.begin(); it != copy.end(); ++it)
        QVERIFY2(!it.value().contains("SOLUTION"), qPrintable(it.key()));
}

void TestDistribute::copyWithoutSolutionsAnyLetterCase_data()
{
    // The pdf column says which replacement the file must get: the task's problem PDF, or the
    // template for a TeX source.
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("pdf");
    QTest::newRow("loesung.pdf") << "loesung.pdf" << true;
    QTest::newRow("Loesung.PDF") << "Loesung.PDF" << true;
    QTest::newRow("LOESUNG.TEX") << "LOESUNG.TEX" << false;
    QTest::newRow("loesung.tex") << "loesung.tex" << false;
}

void TestDistribute::copyWithoutSolutionsAnyLetterCase()
{
    QFETCH(QString, name);
    QFETCH(bool, pdf);
    Collection c;
    // A task from a Windows stick: only the letter case of its solution differs.
    const QString task = "Geometrie/_001/";
    c.fx.task(task, QStringLiteral("Dreieck"));
    c.fx.file(task + "Aufgabe.tex", "Problem 3");
    c.fx.file(task + "Aufgabe.pdf", "%PDF problem 3");
    c.fx.file(task + name, pdf ? "%PDF SOLUTION 3" : "SOLUTION 3");
    FakeDialogs dialogs;
    CopyCommand(c.job(true), dialogs);
    QCOMPARE(said(dialogs), copyDone(c.out.root(), true));
    const Tree copy = treeOf(c.out.root() + "Zet");
    // The key has the spelling found in the source, so this also proves that the copy does not
    // rename the file. For LOESUNG.TEX the template is expected under LOESUNG.TEX.
    QCOMPARE(copy.value(task + name), pdf ? QByteArray("%PDF problem 3") : Template);
    for (auto it = copy.begin(); it != copy.end(); ++it)
        QVERIFY2(!it.value().contains("SOLUTION"), qPrintable(it.key()));
    // The archive without solutions leaves such files out as well.
    FakeDialogs archiveDialogs;
    // Goes into the same folder as the copy before it; as no Zettora.zip stands there yet, no
    // answer has to be scripted.
    ArchiveCommand(c.job(true), archiveDialogs);
    bool ok = false;
    const Tree archive = zipContents(c.out.root() + "Zettora.zip", &ok);
    QVERIFY(ok);
    QVERIFY(archive.contains(task + "Aufgabe.pdf"));
    QVERIFY(!archive.contains(task + name));
}

void TestDistribute::missingTemplatesNamedBeforeWriting_data()
{
    // The copy has a row for the root's Aufgabe.pdf as well, since it takes that file's bytes for
    // the root's Loesung.pdf. The archive replaces no solutions, and its rows cover the two root
    // solution files that it packs.
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("removed");
    QTest::newRow("copy, root Loesung.tex") << false << "Loesung.tex";
    QTest::newRow("copy, root Aufgabe.pdf") << false << "Aufgabe.pdf";
    QTest::newRow("copy, root Loesung.pdf") << false << "Loesung.pdf";
    QTest::newRow("archive, root Loesung.tex") << true << "Loesung.tex";
    QTest::newRow("archive, root Loesung.pdf") << true << "Loesung.pdf";
}

void TestDistribute::missingTemplatesNamedBeforeWriting()
{
    QFETCH(bool, archive);
    QFETCH(QString, removed);
    Collection c;
    QVERIFY(QFile::remove(c.root() + removed));
    FakeDialogs dialogs;
    if (archive)
        ArchiveCommand(c.job(true), dialogs);
    else
        CopyCommand(c.job(true), dialogs);
    // One file is removed per row, and the list in the message must hold just that one, so a check
    // that reported its neighbours too would fail.
    QCOMPARE(said(dialogs),
             QStringList{Texts::CopyTemplatesMissing({Texts::TemplateMissing(c.root() + removed)})});
    // The expected text above comes from the same Texts functions that the program uses. This line
    // pins the actual wording, so that the user really reads the full path of the missing file.
    QVERIFY(dialogs.messages().first().contains(QStringLiteral("Die Vorlage ") + c.root() + removed + " fehlt"));
    QCOMPARE(filesIn(c.out.root()), QStringList());
    // With solutions nothing needs the templates.
    FakeDialogs full;
    // The removed file is still missing here. A run with solutions must succeed all the same,
    // which shows that the check depends on the job and not just on the state of the root.
    if (archive)
        ArchiveCommand(c.job(false), full);
    else
        CopyCommand(c.job(false), full);
    QCOMPARE(said(full), archive ? archiveDone(c.out.root()) : copyDone(c.out.root()));
}

void TestDistribute::copyWithoutSolutionsMissingProblemPdf()
{
    // Takes the problem PDF from two tasks, because with a single one the test could not tell a
    // check that gathers all gaps from one that stops at the first.
    Collection c;
    QFile::remove(c.root() + "Analysis/Integral/_001/Aufgabe.pdf");
    QFile::remove(c.root() + "Analysis/_001/Aufgabe.pdf");
    FakeDialogs dialogs;
    CopyCommand(c.job(true), dialogs);
    // Every task is named at once, and nothing is written: no copy stops halfway.
    QCOMPARE(dialogs.messages(),
             QStringList{Texts::CopyTemplatesMissing(
                 {Texts::ProblemPdfMissing(c.root() + "Analysis/Integral/_001/Aufgabe.pdf"),
                  Texts::ProblemPdfMissing(c.root() + "Analysis/_001/Aufgabe.pdf")})});
    QCOMPARE(filesIn(c.out.root()), QStringList());
}

void TestDistribute::copyPdfOnly()
{
    Collection c;
    FakeDialogs dialogs;
    CopyCommand(c.job(false, true), dialogs);
    QCOMPARE(said(dialogs), copyDone(c.out.root(), false, true));
    const Tree copy = treeOf(c.out.root() + "Zet");
    // The keys of a QMap are sorted by character code, so capitals come before the underscore and
    // before small letters: Integral before _001, Loesung.pdf before loesung.pdf. Of the link task
    // only the description is left, since Aufgabe.dir is not taken along.
    QCOMPARE(copy.keys(),
             (QStringList{"Analysis/Integral/_001/Aufgabe.diz", "Analysis/Integral/_001/Aufgabe.pdf",
                          "Analysis/Integral/_001/Loesung.pdf", "Analysis/Integral/_001/loesung.pdf",
                          "Analysis/_001/Aufgabe.diz", "Analysis/_001/Aufgabe.pdf",
                          "Analysis/_001/Loesung.pdf", "Aufgabe.pdf", "Loesung.pdf",
                          "Stochastik/_001/Aufgabe.diz", "Viewer.exe", "Zettora.ini"}));
    // The settings are written anew for such a copy instead of being copied, so the root path of
    // the source machine does not travel. The next check makes sure that the source's own file was
    // not rewritten in the process.
    QCOMPARE(copy.value("Zettora.ini"), CopySettingsBytes());
    QCOMPARE(readAll(c.root() + "Zettora.ini"), QByteArray("[Paths]\r\nroot=/daten/Sammlung\r\n"));
}

void TestDistribute::copyReplacesEarlierOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("earlier"); // student, full, link, read-only
    QTest::addColumn<bool>("noSolutions");
    QTest::addColumn<bool>("answer");
    // The rows cross the two variants, student over full and full over student, because a
    // replacement that merely wrote over the old files would leave solutions or stale files of the
    // other variant behind.
    QTest::newRow("student copy, then a full one: Nein") << "student" << false << false;
    QTest::newRow("student copy, then a full one: Ja") << "student" << false << true;
    QTest::newRow("full copy, then a student one: Nein") << "full" << true << false;
    QTest::newRow("full copy, then a student one: Ja") << "full" << true << true;
    QTest::newRow("link to a folder elsewhere: Ja") << "link" << true << true;
    QTest::newRow("link to a folder elsewhere: Nein") << "link" << false << false;
    QTest::newRow("copy with read-only parts: Ja") << "read-only" << true << true;
}

void TestDistribute::copyReplacesEarlierOnlyWhenAsked()
{
    QFETCH(QString, earlier);
    QFETCH(bool, noSolutions);
    QFETCH(bool, answer);
    Collection c;
    Fixture elsewhere;
    const QString zet = c.out.root() + "Zet";
    // Zet is a link to a folder that belongs to someone else. Replacing it has to remove the link
    // and not follow it; what is below elsewhere is compared before and after to prove that.
    if (earlier == "link") {
        elsewhere.file("Fremd/Analysis/_001/Loesung.tex", "SOLUTION of someone else");
        QVERIFY(QFile::link(elsewhere.root() + "Fremd", zet));
    } else {
        FakeDialogs first;
        CopyCommand(c.job(earlier == "student"), first);
        QCOMPARE(said(first), copyDone(c.out.root(), earlier == "student"));
        // A file the collection no longer has.
        c.out.file("Zet/Analysis/_001/Alt.txt", "stale");
        if (earlier == "read-only") {
            // Without write permission on a folder, an ordinary user cannot delete what is in it,
            // so clearing the replaced copy has to cope with that. The file comes first: its mode
            // is set before its folder is closed.
            QVERIFY(::chmod(QFile::encodeName(zet + "/Analysis/_001/Alt.txt").constData(), 0444) == 0);
            QVERIFY(::chmod(QFile::encodeName(zet + "/Analysis/_001").constData(), 0555) == 0);
        }
    }
    const Tree before = treeOf(zet);
    const Tree outside = treeOf(elsewhere.root());

    FakeDialogs dialogs;
    // Scripts the reply to the one question expected, whether the earlier copy may be replaced.
    dialogs.confirmAnswers = {answer};
    CopyCommand(c.job(noSolutions), dialogs);
    // Asked with the output named, "Nein" the default.
    QCOMPARE(dialogs.texts(Kind::Confirm), QStringList{Texts::ReplaceCopy(zet, noSolutions, false)});
    // The question must be the first dialog of all, before a progress window, and its first button
    // is the one that changes nothing.
    QCOMPARE(dialogs.shown.first().buttons.first(), QStringLiteral("Nein"));
    QCOMPARE(dialogs.shown.first().covered, false);
    QCOMPARE(treeOf(elsewhere.root()), outside);
    QCOMPARE(buildLeftovers(c.out.root()), QStringList());
    // After "Nein" there is neither a message nor a progress window, and the earlier copy is
    // unchanged down to the stale file that was added to it.
    if (!answer) {
        QCOMPARE(said(dialogs), QStringList());
        QCOMPARE(treeOf(zet), before);
        QCOMPARE(dialogs.texts(Kind::Progress), QStringList());
        return;
    }
    QCOMPARE(said(dialogs), copyDone(c.out.root(), noSolutions));
    // Exactly what a copy into an empty folder holds: nothing stale, no solution of
    // the earlier copy, and a real folder where the link was.
    Fixture fresh;
    // Makes the same copy into an empty folder and takes that as the measure, so that the replaced
    // copy is checked as a whole. A leftover such as Alt.txt would appear as an extra key.
    DistributionJob job = c.job(noSolutions);
    job.destDir = fresh.root();
    FakeDialogs freshDialogs;
    CopyCommand(job, freshDialogs);
    QCOMPARE(treeOf(zet), treeOf(fresh.root() + "Zet"));
    QVERIFY(!QFileInfo(zet).isSymLink());
}

void TestDistribute::copyFailureLeavesEarlierCopy_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("a file where Zet goes") << "file";
    QTest::newRow("directory name too long at the destination") << "directory";
    QTest::newRow("file name too long at the destination") << "name";
}

void TestDistribute::copyFailureLeavesEarlierCopy()
{
    QFETCH(QString, failure);
    Collection c;
    // The destination's path is longer than the collection's, so that a path below it
    // can pass the system's limit where the same path below the root does not.
    const QString padding = "Ziel-" + QString(250, u'p');
    // The name has 255 characters (5 for "Ziel-" and 250 more), the longest that common Linux file
    // systems accept. This makes paths in the destination some 250 characters longer than the same
    // paths in the source.
    const QString dest = c.out.dir(padding) + u'/';
    DistributionJob job = c.job(true);
    job.destDir = dest;
    const QString zet = dest + "Zet";
    constexpr int Limit = 4096; // PATH_MAX, with the closing zero
    // The length of the build directory's path with its delimiter, and the root's.
    const int base = int(dest.size() + QStringLiteral("Zet.zettora-XXXXXX/").size());
    QString expected;
    if (failure == "file") {
        c.out.file(padding + "/Zet", "in the way");
        expected = Texts::DirectoryNotCreated(zet);
    } else {
        FakeDialogs first;
        CopyCommand(job, first);
        QCOMPARE(said(first), copyDone(dest, true));
        // A deep directory whose path below the destination is just longer than the
        // limit, or just shorter with a file name that takes it over.
        const int target = failure == "name" ? Limit - 60 : Limit + 10;
        QStringList segments;
        // Length of the deepest folder's path inside the build folder. join() counts the slashes
        // between segments, and base has the one before the first.
        const auto length = [&] { return base + int(segments.join(u'/').size()); };
        const auto add = [&](int n) { segments << QString(n, QChar(char16_t(u'a' + segments.size()))); };
        // Fills up in steps that leave a last segment of at most 255 characters, the limit for one
        // name. With 300 characters to go, add(100) uses 101 with its slash and leaves 199; the
        // last call then adds 198 and its slash. The one subtracted there is that slash.
        while (target - length() > 400)
            add(200);
        while (target - length() > 256)
            add(100);
        add(target - length() - 1);
        QCOMPARE(length(), target);
        const QString rel = segments.join(u'/');
        // In the name case the file name has 104 characters, so the full path is 4036 + 1 + 104 =
        // 4141 and goes over the limit, although its folder still fits.
        const QString name = QString(failure == "name" ? 100 : 20, u'n') + ".txt";
        // The source path must stay within the limit, or the file could not be created or read
        // there, and the test would meet a different error from the one it is after.
        QVERIFY(c.root().size() + rel.size() + 1 + name.size() < Limit);
        c.fx.file(rel + u'/' + name, "deep");
        if (failure == "name") {
            // The failure happens in the build folder, but the message has to name the place below
            // Zet that the user knows, so the expected text is built from zet.
            expected = Texts::CopyFailed(c.root() + rel + u'/', name, zet + u'/' + rel + u'/',
                                         reason(ENAMETOOLONG));
        } else {
            QStringList failing;
            // Finds the first folder on the way down that cannot be made. The limit includes the
            // closing zero, so 4095 characters still fit and 4096 fail, hence the >= below.
            for (const QString &segment : segments) {
                failing << segment;
                if (base + failing.join(u'/').size() >= Limit)
                    break;
            }
            expected = Texts::DirectoryNotCreated(zet + u'/' + failing.join(u'/'));
        }
    }
    const Tree before = treeOf(zet);
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    CopyCommand(job, dialogs);
    // Reported, nothing announced as complete, and the earlier copy is as it was.
    QCOMPARE(said(dialogs), QStringList{expected});
    QCOMPARE(treeOf(zet), before);
    // treeOf() gives an empty map for something that is not a folder, so the comparison above says
    // nothing about a plain file, and its contents are checked here.
    if (failure == "file")
        QCOMPARE(readAll(zet), QByteArray("in the way"));
    QCOMPARE(buildLeftovers(dest), QStringList());
}

void TestDistribute::copyCancelled()
{
    Collection c;
    FakeDialogs first;
    CopyCommand(c.job(true), first);
    const Tree before = treeOf(c.out.root() + "Zet");
    // Cancels once at the start and once with the copy further on. The counts can be relied on
    // because the interval of zero set in initTestCase lets all steps through to the window. The
    // earlier copy is a student one and the new one full, so a mixture of the two would show in
    // the comparison.
    for (int calls : {1, 4}) {
        FakeDialogs dialogs;
        dialogs.confirmAnswers = {true};
        dialogs.cancelAfterCalls = calls;
        CopyCommand(c.job(), dialogs);
        QCOMPARE(said(dialogs), QStringList{Texts::CopyCanceled});
        // The earlier copy stays whole; nothing of the new one is left.
        QCOMPARE(treeOf(c.out.root() + "Zet"), before);
        QCOMPARE(buildLeftovers(c.out.root()), QStringList());
    }
}

void TestDistribute::copyRootMissing()
{
    // Both commands share one FakeDialogs, so the same message is expected twice, and the empty
    // destination shows that neither had begun to write.
    Collection c;
    DistributionJob job = c.job();
    job.sourceRoot = c.root() + "gibt-es-nicht/";
    FakeDialogs dialogs;
    CopyCommand(job, dialogs);
    ArchiveCommand(job, dialogs);
    QCOMPARE(dialogs.messages(), (QStringList{Texts::RootMissing(job.sourceRoot),
                                              Texts::RootMissing(job.sourceRoot)}));
    QCOMPARE(filesIn(c.out.root()), QStringList());
}

void TestDistribute::archiveEntries_data()
{
    QTest::addColumn<bool>("noSolutions");
    QTest::addColumn<bool>("onlyPdf");
    QTest::addColumn<QStringList>("entries");
    const QStringList task1 = {"Analysis/_001/Aufgabe.diz", "Analysis/_001/Aufgabe.pdf",
                               "Analysis/_001/Aufgabe.tex"};
    const QStringList task2 = {"Analysis/Integral/_001/Aufgabe.diz",
                               "Analysis/Integral/_001/Aufgabe.pdf",
                               "Analysis/Integral/_001/Aufgabe.tex"};
    // The root's Loesung.pdf and Loesung.tex belong to all variants that pack their type, also
    // without solutions, as they are templates and not the solution of a task. UebAufgLoes.ps
    // counts as a solution, because it is the last one typeset.
    const QStringList rootFiles = {"Aufgabe.pdf", "Aufgabe.tex", "Loesung.pdf", "Loesung.tex",
                                   "UebAufg.tex", "UebAufgLoes.tex", "Viewer.exe", "Zettora.ini"};
    const QStringList link = {"Stochastik/_001/Aufgabe.dir", "Stochastik/_001/Aufgabe.diz",
                              "Stochastik/Notizen.txt"};
    const QStringList solutions = {"Analysis/_001/Loesung.pdf", "Analysis/_001/Loesung.tex",
                                   "Analysis/Integral/_001/Loesung.pdf",
                                   "Analysis/Integral/_001/Loesung.tex",
                                   "Analysis/Integral/_001/loesung.pdf", "UebAufgLoes.ps"};
    // The entries are compared with the keys of a QMap, which come in order of character code.
    // QStringList::sort() uses the same order, so the lists can be put together here in any order.
    auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    QTest::newRow("/z") << false << false << sorted(task1 + task2 + rootFiles + link + solutions);
    QTest::newRow("/u") << true << false << sorted(task1 + task2 + rootFiles + link);
    QTest::newRow("/z /p") << false << true
                           << sorted({"Analysis/_001/Aufgabe.diz", "Analysis/_001/Aufgabe.pdf",
                                      "Analysis/_001/Loesung.pdf",
                                      "Analysis/Integral/_001/Aufgabe.diz",
                                      "Analysis/Integral/_001/Aufgabe.pdf",
                                      "Analysis/Integral/_001/Loesung.pdf",
                                      "Analysis/Integral/_001/loesung.pdf", "Aufgabe.pdf",
                                      "Loesung.pdf", "Stochastik/_001/Aufgabe.diz", "Viewer.exe",
                                      "Zettora.ini"});
    QTest::newRow("/u /p") << true << true
                           << sorted({"Analysis/_001/Aufgabe.diz", "Analysis/_001/Aufgabe.pdf",
                                      "Analysis/Integral/_001/Aufgabe.diz",
                                      "Analysis/Integral/_001/Aufgabe.pdf", "Aufgabe.pdf",
                                      "Loesung.pdf", "Stochastik/_001/Aufgabe.diz", "Viewer.exe",
                                      "Zettora.ini"});
}

void TestDistribute::archiveEntries()
{
    QFETCH(bool, noSolutions);
    QFETCH(bool, onlyPdf);
    QFETCH(QStringList, entries);
    Collection c;
    FakeDialogs dialogs;
    ArchiveCommand(c.job(noSolutions, onlyPdf), dialogs);
    const QString archive = c.out.root() + "Zettora.zip";
    QCOMPARE(said(dialogs), archiveDone(c.out.root(), noSolutions, onlyPdf));
    bool ok = false;
    const Tree zip = zipContents(archive, &ok);
    QVERIFY(ok);
    QCOMPARE(zip.keys(), entries);
    const Tree source = treeOf(c.root());
    for (auto it = zip.begin(); it != zip.end(); ++it) {
        // The settings file of a PDF-only archive is generated and so differs from the source; all
        // other entries must match it byte for byte.
        if (!(onlyPdf && it.key() == "Zettora.ini"))
            QCOMPARE(it.value(), source.value(it.key()));
        QVERIFY2(!noSolutions || !it.value().contains("SOLUTION"), qPrintable(it.key()));
    }
    QCOMPARE(filesIn(c.out.root()), QStringList{"Zettora.zip"});
    QCOMPARE(dialogs.openProgress, 0);
}

void TestDistribute::archivePdfOnlySettings()
{
    Collection c;
    FakeDialogs dialogs;
    ArchiveCommand(c.job(true, true), dialogs);
    const Tree zip = zipContents(c.out.root() + "Zettora.zip");
    // The bytes are spelled out in full: the root entry is gone, and nurPDF=1 tells the program
    // that opens the unpacked collection that it holds only PDFs. The source's own settings must
    // stay unchanged.
    QCOMPARE(zip.value("Zettora.ini"), QByteArray("[Paths]\r\n\r\n[Options]\r\nnurPDF=1\r\n"));
    QCOMPARE(readAll(c.root() + "Zettora.ini"), QByteArray("[Paths]\r\nroot=/daten/Sammlung\r\n"));
}

void TestDistribute::archiveReplacesEarlierOnlyWhenAsked_data()
{
    QTest::addColumn<QString>("earlier"); // student, link
    QTest::addColumn<bool>("noSolutions");
    QTest::addColumn<bool>("answer");
    QTest::newRow("student archive, then a full one: Nein") << "student" << false << false;
    QTest::newRow("student archive, then a full one: Ja") << "student" << false << true;
    QTest::newRow("link to a file elsewhere: Nein") << "link" << true << false;
    QTest::newRow("link to a file elsewhere: Ja") << "link" << true << true;
}

void TestDistribute::archiveReplacesEarlierOnlyWhenAsked()
{
    QFETCH(QString, earlier);
    QFETCH(bool, noSolutions);
    QFETCH(bool, answer);
    Collection c;
    Fixture elsewhere;
    const QString archive = c.out.root() + "Zettora.zip";
    if (earlier == "link") {
        elsewhere.file("Web/Zettora.zip", "the web page's archive");
        QVERIFY(QFile::link(elsewhere.root() + "Web/Zettora.zip", archive));
    } else {
        FakeDialogs first;
        ArchiveCommand(c.job(true), first);
    }
    // Reads through the link when there is one, so for "Nein" the later comparison covers the file
    // it leads to. Whether the link itself is still there is checked separately.
    const QByteArray before = readAll(archive);
    const Tree outside = treeOf(elsewhere.root());

    FakeDialogs dialogs;
    dialogs.confirmAnswers = {answer};
    ArchiveCommand(c.job(noSolutions), dialogs);
    QCOMPARE(dialogs.texts(Kind::Confirm), QStringList{Texts::ReplaceArchive(archive, noSolutions, false)});
    QCOMPARE(dialogs.shown.first().buttons.first(), QStringLiteral("Nein"));
    QCOMPARE(treeOf(elsewhere.root()), outside);
    QCOMPARE(buildLeftovers(c.out.root()), QStringList());
    if (!answer) {
        QCOMPARE(said(dialogs), QStringList());
        QCOMPARE(readAll(archive), before);
        QCOMPARE(QFileInfo(archive).isSymLink(), earlier == "link");
        return;
    }
    QCOMPARE(said(dialogs), archiveDone(c.out.root(), noSolutions));
    // After "Ja" a real file must stand where the link was. Had the archive been written through
    // the link, the file elsewhere would have changed, which the comparison with outside would
    // show.
    QVERIFY(!QFileInfo(archive).isSymLink());
    bool ok = false;
    const QStringList keys = zipContents(archive, &ok).keys();
    QVERIFY(ok);
    // Tells the two variants apart by one entry: the solution source must be there after a full
    // archive replaced a student one, and missing the other way round.
    QCOMPARE(keys.contains("Analysis/_001/Loesung.tex"), !noSolutions);
}

// Every file is deflated and stored only where that gains nothing, as zip does: the
// archive is no larger than zip's of the same files.
void TestDistribute::archiveDeflatesWhereSmaller()
{
    Fixture fx;
    Fixture out;
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "1 0 0 1 72 " + QByteArray::number(i) + " Tm (Aufgabe) Tj\n";
    QByteArray noise(64 * 1024, '\0');
    // The fixed seed gives the same bytes on each run, so the sizes compared below do not vary.
    // fillRange() counts in 32-bit words, therefore the size is divided by 4: 64 KiB are 16384
    // words.
    QRandomGenerator(26).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    // The files cover the cases that decide the method: long repetitive text, random bytes, a
    // short piece of random bytes, a short text, and an empty file. The description that task()
    // writes adds one more very short file.
    fx.task("Analysis/_001", "Aufgabe");
    fx.file("Analysis/_001/Aufgabe.pdf", "%PDF-1.4\n" + text);
    fx.file("Analysis/_001/Loesung.pdf", "%PDF-1.4\n" + noise);
    fx.file("Analysis/_001/skizze.png", noise.left(200));
    fx.file("Analysis/_001/Aufgabe.tex", text.left(3000));
    fx.file("Analysis/_001/leer.tex", "");
    FakeDialogs dialogs;
    ArchiveCommand({fx.root(), out.root(), false, false}, dialogs);
    const QString archive = out.root() + "Zettora.zip";
    QCOMPARE(said(dialogs), archiveDone(out.root()));
    bool ok = false;
    const Tree zip = zipContents(archive, &ok);
    QVERIFY(ok);
    QCOMPARE(zip, treeOf(fx.root()));

    int error = 0;
    // Opened a second time because zipContents() returns only names and contents, while the method
    // and the packed size are in the archive's directory.
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    QVERIFY(za);
    const auto stat = [&](const char *name) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_stat(za, name, 0, &st);
        return st;
    };
    for (const char *name : {"Analysis/_001/Aufgabe.pdf", "Analysis/_001/Aufgabe.tex"}) {
        const zip_stat_t st = stat(name);
        QCOMPARE(st.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
        QVERIFY2(st.comp_size < st.size, name);
    }
    // Random bytes, and names too short to gain anything.
    for (const char *name : {"Analysis/_001/Loesung.pdf", "Analysis/_001/skizze.png", "Analysis/_001/leer.tex",
                             "Analysis/_001/Aufgabe.diz"}) {
        const zip_stat_t st = stat(name);
        QCOMPARE(st.comp_method, zip_uint16_t(ZIP_CM_STORE));
        // A stored entry takes exactly as many bytes as the file, so equal sizes confirm what the
        // method field says.
        QCOMPARE(st.comp_size, st.size);
    }
    zip_discard(za);

    // The comparison with the zip program comes last, so that on a machine without it all the
    // checks above have already run before the test is skipped.
    const QString zipProgram = QStandardPaths::findExecutable("zip");
    if (zipProgram.isEmpty())
        QSKIP("zip is not installed");
    QProcess p;
    p.setWorkingDirectory(fx.root());
    p.start(zipProgram, {"-qr", out.root() + "zip.zip", "."});
    QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
    // Both archives are made from the same folder, and the failure text gives the two sizes, as a
    // plain false would not say by how much the limit was missed.
    QVERIFY2(QFileInfo(archive).size() <= QFileInfo(out.root() + "zip.zip").size(),
             qPrintable(QStringLiteral("%1 > %2").arg(QFileInfo(archive).size()).arg(QFileInfo(out.root() + "zip.zip").size())));
}

// A collection larger than the memory allowed ahead of the writer: files beyond it keep
// only whether they are stored and are read and deflated again for writing.
void TestDistribute::archivePreparedAgainBeyondMemory()
{
    // A task brings about 70 KiB (30 KiB of noise and 40 KiB of text), so the limit of 100 KiB is
    // passed within the second of 40 tasks, and many files have to take the second path.
    ParallelDeflate::setAheadBytes(100 * 1024);
    // The limit is shared by the whole process. The guard sets it to 96 MiB however this test
    // ends, as a failing QCOMPARE returns at once and would otherwise leave the low limit to the
    // tests that follow.
    const auto restore = qScopeGuard([] { ParallelDeflate::setAheadBytes(96 * 1024 * 1024); });
    Fixture fx;
    Fixture out;
    // One generator runs on through the loop, so the PDFs differ from task to task, and an entry
    // written with the bytes of another task would be noticed.
    QRandomGenerator random(7);
    for (int i = 0; i < 40; ++i) {
        const QString task = QStringLiteral("Thema/_%1/").arg(i, 3, 10, QLatin1Char('0'));
        fx.task(task, QStringLiteral("Aufgabe %1").arg(i));
        QByteArray noise(30 * 1024, '\0');
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
        fx.file(task + "Aufgabe.pdf", noise);
        fx.file(task + "Aufgabe.tex", QByteArray(40 * 1024, char('a' + i % 26)));
    }
    FakeDialogs dialogs;
    ArchiveCommand({fx.root(), out.root(), false, false}, dialogs);
    const QString archive = out.root() + "Zettora.zip";
    QCOMPARE(said(dialogs), archiveDone(out.root()));
    bool ok = false;
    QCOMPARE(zipContents(archive, &ok), treeOf(fx.root()));
    QVERIFY(ok);
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    QVERIFY(za);
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        const QByteArray name(st.name);
        // The method must be the one chosen in the first pass even where the data were read again:
        // noise stored, the repeated letter deflated. The short descriptions are left out, as
        // their method is not what this test is about.
        if (name.endsWith(".pdf") || name.endsWith(".tex"))
            QCOMPARE(st.comp_method, zip_uint16_t(name.endsWith(".pdf") ? ZIP_CM_STORE : ZIP_CM_DEFLATE));
    }
    zip_discard(za);
}

void TestDistribute::archiveUnwritableDestination_data()
{
    QTest::addColumn<QString>("setup");
    QTest::newRow("directory gone") << "gone";
    QTest::newRow("archive name is a directory") << "directory";
    QTest::newRow("directory without write permission") << "readonly";
}

void TestDistribute::archiveUnwritableDestination()
{
    QFETCH(QString, setup);
    Collection c;
    // For "gone" this folder is simply not created. It has no closing slash, so the expected
    // archive path below adds one.
    QString dest = c.out.root() + "Ziel";
    // Puts a folder with a file in it under the archive's own name, so that the finished archive
    // cannot take its place there.
    if (setup == "directory")
        c.out.file("Ziel/Zettora.zip/inhalt.txt", "x");
    else if (setup == "readonly") {
        // Permission bits do not hold back the superuser, so this row would find no error to
        // check.
        if (::geteuid() == 0)
            QSKIP("root writes into directories without write permission");
        c.out.dir("Ziel");
        QVERIFY(::chmod(QFile::encodeName(dest).constData(), 0555) == 0);
    }
    DistributionJob job = c.job();
    job.destDir = dest;
    FakeDialogs dialogs;
    ArchiveCommand(job, dialogs);
    const QString archive = dest + "/Zettora.zip";
    QCOMPARE(dialogs.messages().size(), 1);
    // The message starts with the reason, which differs from row to row and with the system's
    // language, so only the fixed end with the path is compared.
    QVERIFY2(dialogs.messages().first().endsWith(" Fehler beim Erstellen von " + archive),
             qPrintable(dialogs.messages().first()));
    QVERIFY(!QFileInfo(archive).isFile());
    if (setup == "directory")
        QCOMPARE(filesIn(dest), QStringList{"Zettora.zip"});
    ::chmod(QFile::encodeName(dest).constData(), 0755);
}

void TestDistribute::archiveInterruptedKeepsOld()
{
    Collection c;
    FakeDialogs first;
    ArchiveCommand(c.job(), first);
    const QString archive = c.out.root() + "Zettora.zip";
    const QByteArray before = readAll(archive);
    QVERIFY(!before.isEmpty());

    // Enough data that writing takes several progress steps, then cancel while writing.
    QByteArray big(4 << 20, 'a');
    // Adds 32 MiB in eight files, so there are enough steps for the later cancel to fall within
    // the run.
    for (int i = 0; i < 8; ++i)
        c.fx.file(QStringLiteral("Gross/_%1/Aufgabe.pdf").arg(i), big);
    // Two moments of cancelling, early and later. The old archive has solutions and the new one
    // would not, so a replaced file could not have the same bytes by chance.
    for (int calls : {2, 6}) {
        FakeDialogs dialogs;
        dialogs.confirmAnswers = {true};
        dialogs.cancelAfterCalls = calls;
        ArchiveCommand(c.job(true), dialogs);
        QCOMPARE(said(dialogs), QStringList{Texts::ArchiveCanceled(archive)});
        QCOMPARE(readAll(archive), before);
        QCOMPARE(filesIn(c.out.root()), QStringList{"Zettora.zip"});
    }
}

// Files too large to hold in memory ahead of the writer take libzip's own way, each
// deflated or stored by what deflating gains.
void TestDistribute::archiveLargeFiles()
{
    Collection c;
    // Four bytes over the limit, so the file just fails to qualify for being prepared in memory.
    // The different ending would show a file that was cut off at the limit.
    const QByteArray large = QByteArray(ParallelDeflate::MaxBytes, 'q') + "ENDE";
    QByteArray noise(ParallelDeflate::MaxBytes + 4, '\0');
    QRandomGenerator(32).fillRange(reinterpret_cast<quint32 *>(noise.data()), noise.size() / 4);
    c.fx.file("Gross/_001/Aufgabe.tex", large);
    c.fx.file("Gross/_001/Aufgabe.pdf", noise);
    FakeDialogs dialogs;
    ArchiveCommand(c.job(), dialogs);
    const QString archive = c.out.root() + "Zettora.zip";
    QCOMPARE(said(dialogs), archiveDone(c.out.root()));
    bool ok = false;
    const Tree zip = zipContents(archive, &ok);
    QVERIFY(ok);
    QCOMPARE(zip.value("Gross/_001/Aufgabe.tex"), large);
    QCOMPARE(zip.value("Gross/_001/Aufgabe.pdf"), noise);
    // A small file packed in the same run: entries that take the two different ways must end up
    // whole in one archive.
    QCOMPARE(zip.value("Analysis/_001/Aufgabe.tex"), treeOf(c.root()).value("Analysis/_001/Aufgabe.tex"));
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    QVERIFY(za);
    zip_stat_t tex, pdf;
    QCOMPARE(zip_stat(za, "Gross/_001/Aufgabe.tex", 0, &tex), 0);
    QCOMPARE(zip_stat(za, "Gross/_001/Aufgabe.pdf", 0, &pdf), 0);
    zip_discard(za);
    QCOMPARE(tex.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
    // A single repeated letter deflates to a small fraction, so a tenth is a generous bound that
    // holds for any compression level.
    QVERIFY(tex.comp_size < tex.size / 10);
    QCOMPARE(pdf.comp_method, zip_uint16_t(ZIP_CM_STORE));
    QCOMPARE(pdf.comp_size, pdf.size);
}

void TestDistribute::archiveEmptyCollection()
{
    Fixture empty;
    Fixture out;
    // This is no valid archive, so if it were left in place, the check of ok at the end would
    // fail.
    out.file("Zettora.zip", "an older archive");
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    ArchiveCommand({empty.root(), out.root(), false, false}, dialogs);
    QCOMPARE(said(dialogs), archiveDone(out.root()));
    bool ok = false;
    // An empty map alone would also result from a missing or broken file; ok shows that a valid
    // archive without entries was written.
    QVERIFY(zipContents(out.root() + "Zettora.zip", &ok).isEmpty());
    QVERIFY(ok);
}

void TestDistribute::studentsGetNoSolution_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("noSolutions");
    QTest::addColumn<bool>("onlyPdf");
    QTest::addColumn<bool>("link"); // the task's Aufgabe.pdf is a link to its Loesung.pdf
    // The expected names inside the task's folder, in sorted order. An empty list has a special
    // meaning: the command must refuse and write nothing.
    QTest::addColumn<QStringList>("task"); // what the result's task folder holds; none: refused
    const QStringList problem = {"Aufgabe.diz", "Aufgabe.pdf", "Aufgabe.tex"};
    // With the umlaut, composed and (as a Mac writes it) decomposed.
    const QStringList umlauts = {"Lösungsskizze.pdf", QString::fromUtf8("Lo\xcc\x88sungsweg.pdf")};
    // Finished forms of the solution that a full result keeps. The editor backups and dot files
    // that the test also creates are in none of the lists, so they must be missing even with
    // solutions.
    const QStringList copies = QStringList{"Loesung (1).pdf", "Loesung.dvi", "Loesung.pdf", "Loesung.ps",
                                           "Loesung.tex"}
        + umlauts;
    const auto sorted = [](QStringList l) {
        l.sort();
        return l;
    };
    QTest::newRow("/c") << false << false << false << false << sorted(problem + copies);
    QTest::newRow("/z") << true << false << false << false << sorted(problem + copies);
    QTest::newRow("/c /p") << false << false << true << false
                           << sorted(QStringList{"Aufgabe.diz", "Aufgabe.pdf", "Loesung (1).pdf", "Loesung.pdf"}
                                     + umlauts);
    // The two solution names are in the copy although it has no solutions, because their contents
    // are replaced; the archive row below has just the problem's files.
    QTest::newRow("/s") << false << true << false << false << problem + QStringList{"Loesung.pdf", "Loesung.tex"};
    QTest::newRow("/u") << true << true << false << false << problem;
    QTest::newRow("/s /p") << false << true << true << false
                           << QStringList{"Aufgabe.diz", "Aufgabe.pdf", "Loesung.pdf"};
    QTest::newRow("/u /p") << true << true << true << false << QStringList{"Aufgabe.diz", "Aufgabe.pdf"};
    QTest::newRow("/c, link") << false << false << false << true
                              << QStringList{"Aufgabe.diz", "Aufgabe.pdf", "Aufgabe.tex", "Loesung.pdf", "Loesung.tex"};
    // In a copy Loesung.pdf would get the bytes of Aufgabe.pdf, which here is the solution itself,
    // so the job is refused. The archive needs no replacement and just leaves the linked
    // Aufgabe.pdf out.
    QTest::newRow("/s, link") << false << true << false << true << QStringList();
    QTest::newRow("/u, link") << true << true << false << true << QStringList{"Aufgabe.diz", "Aufgabe.tex"};
    QTest::newRow("/s /p, link") << false << true << true << true << QStringList();
    QTest::newRow("/u /p, link") << true << true << true << true << QStringList{"Aufgabe.diz"};
}

// A hostile task: copies, backups and typesetting leftovers of its solution, the
// program's own backup of an interrupted save, and the generated script with the
// teacher's paths in the root.
void TestDistribute::studentsGetNoSolution()
{
    QFETCH(bool, archive);
    QFETCH(bool, noSolutions);
    QFETCH(bool, onlyPdf);
    QFETCH(bool, link);
    QFETCH(QStringList, task);
    Collection c;
    const QString dir = "Fremd/_001/";
    c.fx.task(dir, "Von einem Stick");
    c.fx.file(dir + "Aufgabe.tex", "Problem H");
    c.fx.file(dir + "Loesung.tex", "SOLUTION H");
    c.fx.file(dir + "Loesung.pdf", "%PDF SOLUTION H");
    if (link) {
        // The link's target is relative, so it leads to the Loesung.pdf in the same folder, inside
        // the root. It is thus a link that would normally be followed and copied.
        QVERIFY(QFile::link("Loesung.pdf", c.root() + dir + "Aufgabe.pdf"));
    } else {
        c.fx.file(dir + "Aufgabe.pdf", "%PDF problem H");
        c.fx.file(dir + "Aufgabe.tex~", "Problem H, older");
        c.fx.file(dir + "Aufgabe.tex.bak", "Problem H, older");
        c.fx.file(dir + "Loesung.dvi", "SOLUTION H dvi");
        c.fx.file(dir + "Loesung.ps", "%!PS SOLUTION H");
        c.fx.file(dir + "Loesung.tex.bak", "SOLUTION H bak");
        c.fx.file(dir + "Loesung.tex~", "SOLUTION H emacs");
        c.fx.file(dir + "Loesung (1).pdf", "%PDF SOLUTION H again");
        c.fx.file(dir + "Lösungsskizze.pdf", "%PDF SOLUTION H sketch");
        c.fx.file(dir + QString::fromUtf8("Lo\xcc\x88sungsweg.pdf"), "%PDF SOLUTION H way");
        c.fx.file(dir + ".Loesung.tex.sicherung", "SOLUTION H interrupted save");
        c.fx.file(dir + ".gitignore", "*.aux\n");
    }
    c.fx.file("mkpdf.sh", "#!/bin/sh\ncd \"$1\"\nlatex /home/lehrer/Sammlung/UebAufg.tex\n");
    FakeDialogs dialogs;
    if (archive)
        ArchiveCommand(c.job(noSolutions, onlyPdf), dialogs);
    else
        CopyCommand(c.job(noSolutions, onlyPdf), dialogs);

    if (task.isEmpty()) {
        // Its Loesung.pdf would have no Aufgabe.pdf to take: said before anything is written.
        QCOMPARE(said(dialogs), QStringList{Texts::CopyTemplatesMissing(
                                    {Texts::ProblemPdfIsSolution(c.root() + dir + "Aufgabe.pdf")})});
        QCOMPARE(filesIn(c.out.root()), QStringList());
        return;
    }
    QCOMPARE(said(dialogs), archive ? archiveDone(c.out.root(), noSolutions, onlyPdf)
                                    : copyDone(c.out.root(), noSolutions, onlyPdf));
    bool ok = true;
    // treeOf() has no check of its own, which is why ok starts as true and only the archive can
    // turn it false.
    const Tree result = archive ? zipContents(c.out.root() + "Zettora.zip", &ok) : treeOf(c.out.root() + "Zet");
    QVERIFY(ok);
    QStringList inTask;
    for (auto it = result.begin(); it != result.end(); ++it) {
        if (it.key().startsWith(dir))
            inTask << it.key().mid(dir.size());
        // No part of a path may begin with a dot, neither in the root nor further down; this
        // catches the interrupted save and the .gitignore in the task's folder.
        QVERIFY2(!it.key().startsWith(u'.') && !it.key().contains("/."), qPrintable(it.key()));
        QVERIFY2(!noSolutions || !it.value().contains("SOLUTION"), qPrintable(it.key()));
    }
    QCOMPARE(inTask, task);
    QVERIFY(!result.contains("mkpdf.sh"));
    if (!archive && noSolutions) {
        QCOMPARE(result.value(dir + "Loesung.pdf"), QByteArray("%PDF problem H"));
        // A PDF-only copy has no Loesung.tex, and value() returns an empty array for a missing
        // key, hence the empty expectation.
        QCOMPARE(result.value(dir + "Loesung.tex"), onlyPdf ? QByteArray() : Template);
    }
}

void TestDistribute::endMessageOpensFolder_data()
{
    QTest::addColumn<bool>("archive");
    QTest::newRow("copy") << false;
    QTest::newRow("archive") << true;
}

void TestDistribute::endMessageOpensFolder()
{
    QFETCH(bool, archive);
    Collection c;
    DistributionJob job = c.job(true);
    // The script and its output are kept in the same fixture, but the destination is a folder of
    // its own below it, so they do not mix with the result.
    job.desktopOpener = recorder(c.out);
    const QString dest = c.out.dir("Stick");
    job.destDir = dest;
    FakeDialogs dialogs;
    // The index of the button to press: 0 is "OK", 1 is "Ordner öffnen".
    dialogs.chooseAnswers = {1};
    if (archive)
        ArchiveCommand(job, dialogs);
    else
        CopyCommand(job, dialogs);
    QCOMPARE(dialogs.texts(Kind::Choose),
             QStringList{archive ? Texts::ArchiveDone(dest + "/Zettora.zip", true, false)
                                 : Texts::CopyDone(dest + "/Zet", true, false)});
    QCOMPARE(dialogs.shown.last().buttons, (QStringList{"OK", "Ordner öffnen"}));
    // The opener runs on its own; the folder it got, exactly.
    QTRY_VERIFY(QFileInfo::exists(c.out.root() + "opened.txt"));
    // The file may exist before the script has written its line, so the contents are polled as
    // well. For an archive the folder around it is opened, for a copy the Zet folder itself.
    QTRY_COMPARE(readAll(c.out.root() + "opened.txt"), (archive ? dest : dest + "/Zet").toUtf8() + '\n');
}

void TestDistribute::destinationInsideRootRefused_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("rootRel"); // below the outer fixture
    QTest::addColumn<QString>("destRel");
    // "into" means that the result would lie inside the root, "over" that Zet would be the root or
    // contain it. With an empty destRel the destination is the outer fixture, so a root at
    // Zet/Sammlung lies below the Zet to be replaced.
    QTest::addColumn<QString>("kind"); // into, over
    QTest::newRow("copy into the root") << false << "Sammlung" << "Sammlung" << "into";
    QTest::newRow("copy below the root") << false << "Sammlung" << "Sammlung/Analysis" << "into";
    QTest::newRow("copy into a hidden directory") << false << "Sammlung" << "Sammlung/.web" << "into";
    QTest::newRow("copy over the root") << false << "Zet" << "" << "over";
    QTest::newRow("copy over a parent of the root") << false << "Zet/Sammlung" << "" << "over";
    QTest::newRow("archive into the root") << true << "Sammlung" << "Sammlung" << "into";
    QTest::newRow("archive below the root") << true << "Sammlung" << "Sammlung/Stochastik" << "into";
}

void TestDistribute::destinationInsideRootRefused()
{
    QFETCH(bool, archive);
    QFETCH(QString, rootRel);
    QFETCH(QString, destRel);
    QFETCH(QString, kind);
    Fixture fx;
    const QString root = fx.dir(rootRel) + u'/';
    fx.task(rootRel + "/Analysis/_001", "Aufgabe");
    fx.dir(rootRel + "/Stochastik");
    fx.dir(rootRel + "/.web");
    // Through a link the destination looks like somewhere else.
    QVERIFY(QFile::link(fx.root() + destRel, fx.root() + "Verweis"));
    // The commands get the path through the link and have to resolve it to see the overlap, yet
    // the messages must show the path as the user gave it.
    const QString dest = fx.root() + "Verweis";
    const Tree before = treeOf(fx.root());
    FakeDialogs dialogs;
    const DistributionJob job{root, dest, false, false};
    if (archive) {
        ArchiveCommand(job, dialogs);
        QCOMPARE(dialogs.messages(), QStringList{Texts::ArchiveIntoRoot(dest + "/Zettora.zip", root)});
    } else {
        CopyCommand(job, dialogs);
        const QString zet = dest + "/Zet";
        QCOMPARE(dialogs.messages(), QStringList{kind == "into" ? Texts::CopyIntoRoot(zet, root)
                                                                : Texts::CopyOverRoot(zet, root)});
    }
    QCOMPARE(treeOf(fx.root()), before);
    // In the "over" rows Zet is there from the start, as it is the root or its parent, so its
    // existence proves nothing; there the unchanged tree is the evidence.
    QVERIFY(!QFileInfo::exists(dest + "/Zet") || kind == "over");
    QCOMPARE(dialogs.texts(Kind::Progress), QStringList());
}

void TestDistribute::refusedMissingDestinationLeavesNothing_data()
{
    // The destinations do not exist yet, so the overlap with the root has to be recognised from a
    // path whose last parts cannot be resolved on the disk.
    QTest::addColumn<QString>("param");
    QTest::addColumn<QString>("destRel"); // below the collection
    QTest::newRow("/c into sub/new") << "/c" << "Analysis/neu/tiefer";
    QTest::newRow("/c into .hidden") << "/c" << ".versteckt";
    QTest::newRow("/z into sub/new") << "/z" << "Analysis/neu/tiefer";
    QTest::newRow("/u into .hidden") << "/u" << ".versteckt/neu";
}

void TestDistribute::refusedMissingDestinationLeavesNothing()
{
    QFETCH(QString, param);
    QFETCH(QString, destRel);
    Collection c;
    Fixture work;
    // This is how the command line learns the root: from the settings file in the working folder
    // that is passed to RunCommandLine.
    work.file("Zettora.ini", "[Paths]\r\nroot=" + QFile::encodeName(c.root()) + "\r\n");
    // Lists the folders themselves, since treeOf() knows only files and would miss an empty folder
    // created for the destination and left behind.
    const auto dirsOf = [](const QString &dir) {
        QStringList dirs;
        QDirIterator it(dir, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext())
            dirs << it.next();
        dirs.sort();
        return dirs;
    };
    const Tree before = treeOf(c.root());
    const QStringList dirsBefore = dirsOf(c.root());
    FakeDialogs dialogs;
    dialogs.directoryAnswers = {c.root() + destRel};
    // A "yes" stands ready for any question on the way, so the job cannot end merely because it
    // was declined.
    dialogs.confirmAnswers = {true};
    RunCommandLine({param}, work.root(), "/prog/", dialogs);
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY2(dialogs.messages().first().contains(c.root() + destRel), qPrintable(dialogs.messages().first()));
    // Not even the empty folders of the destination, which the tree would show as topics.
    QCOMPARE(dirsOf(c.root()), dirsBefore);
    QCOMPARE(treeOf(c.root()), before);
}

namespace {

// Runs fn in a child process and kills it with SIGKILL as soon as stop(child) holds (or
// it ends by itself). True when the child was killed rather than finished.
bool killWhen(const std::function<void()> &fn, const std::function<bool(pid_t)> &stop)
{
    const pid_t child = ::fork();
    if (child == 0) {
        // The child must end in _exit() below and not return: unwinding into the test would run
        // the destructors of the fixtures and delete the folders the parent still works with.
        fn();
        ::_exit(0);
    }
    bool killed = false;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return killed;
        // killed is checked first so that the signal is sent once; after that the loop merely
        // waits for the end.
        if (!killed && stop(child)) {
            ::kill(child, SIGKILL);
            killed = true;
        }
        ::usleep(200);
    }
}

// Whether the process has a file in dir open that is not yet under a name of its own
// there: a named temporary, or one without a name at all (O_TMPFILE).
bool writesInto(pid_t process, const QString &dir)
{
    // On Linux the entries of this folder are links to the files the process has open. That shows
    // even a file without a name, which no listing of the destination would contain.
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process);
    // The links in /proc give resolved paths, so the folder is resolved too, in case the temporary
    // directory is reached through a link. The slash keeps a sibling whose name merely begins the
    // same from matching.
    const QString prefix = QDir(dir).canonicalPath() + u'/';
    for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        // The dot after Zettora.zip excludes the finished archive, which may be open as well. An
        // unnamed file is shown with " (deleted)" at the end of its path.
        if (target.startsWith(prefix)
            && (target.contains("Zettora.zip.") || target.endsWith(QLatin1String(" (deleted)"))))
            return true;
    }
    return false;
}

// Unlike buildLeftovers(), this goes down into the folders and returns files, matching on the
// whole path. As a signal for the kill it therefore holds only once a first file stands in the
// build folder.
QStringList leftovers(const QString &dir)
{
    QStringList found;
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (path.contains(".zettora-") || path.contains("Zettora.zip."))
            found << path;
    }
    return found;
}

} // namespace

void TestDistribute::killedCopyLeavesNoTornFile()
{
    Collection c;
    FakeDialogs first;
    // The earlier copy is a student one and the run to be killed makes a full one, so the contents
    // tell which of the two stands under the final name.
    CopyCommand(c.job(true), first);
    const QString zet = c.out.root() + "Zet";
    const Tree before = treeOf(zet);
    // Large files, so that the kill meets a copy under way.
    const QByteArray big = QByteArray(24 << 20, 'x') + "END";
    for (int i = 0; i < 6; ++i)
        c.fx.file(QStringLiteral("Gross/_%1/Aufgabe.pdf").arg(i), big);
    const bool killed = killWhen(
        [&] {
            FakeDialogs dialogs;
            dialogs.confirmAnswers = {true};
            CopyCommand(c.job(), dialogs);
        },
        [&](pid_t) { return !leftovers(c.out.root()).isEmpty(); });
    // Under its final name stands the earlier copy or the whole new one, never a mix.
    const Tree after = treeOf(zet);
    // The kill may come too late, with the new copy already in place. Then it has to be the
    // complete one, with the last of the large files and with the real solution of task 1.
    if (killed && after != before) {
        QCOMPARE(after.value("Gross/_5/Aufgabe.pdf"), big);
        QCOMPARE(after.value("Analysis/_001/Loesung.tex"), QByteArray("SOLUTION 1"));
    }
    if (!killed)
        qWarning("the copy ended before the kill");
    // A leftover of an earlier kill, too.
    c.out.file("Zet.zettora-Ab12Cd/Analysis/_001/Loesung.tex", "SOLUTION torn");
    FakeDialogs again;
    again.confirmAnswers = {true};
    // An ordinary run afterwards has to clear away both what the kill left and the folder planted
    // above, and still make a complete copy.
    CopyCommand(c.job(true), again);
    QCOMPARE(said(again), copyDone(c.out.root(), true));
    QCOMPARE(leftovers(c.out.root()), QStringList());
    QCOMPARE(buildLeftovers(c.out.root()), QStringList());
    QCOMPARE(treeOf(zet).value("Gross/_5/Aufgabe.pdf"), big);
}

void TestDistribute::killedArchiveKeepsTheOldOne()
{
    Collection c;
    FakeDialogs first;
    ArchiveCommand(c.job(), first);
    const QString archive = c.out.root() + "Zettora.zip";
    const QByteArray before = readAll(archive);
    QVERIFY(!before.isEmpty());
    // Random bytes, stored: more than is held ahead, so that writing takes a while.
    QByteArray big(24 << 20, '\0');
    // The seed is fixed so that the run can be repeated. Random bytes gain nothing from deflating,
    // so all 144 MiB of the six files really have to be written.
    QRandomGenerator(24).fillRange(reinterpret_cast<quint32 *>(big.data()), big.size() / 4);
    for (int i = 0; i < 6; ++i)
        c.fx.file(QStringLiteral("Gross/_%1/Aufgabe.tex").arg(i), big);
    const bool killed = killWhen(
        [&] {
            FakeDialogs dialogs;
            dialogs.confirmAnswers = {true};
            ArchiveCommand(c.job(), dialogs);
        },
        [&](pid_t child) { return writesInto(child, c.out.root()); });
    if (killed)
        QCOMPARE(readAll(archive), before);
    else
        qWarning("the archive ended before the kill");
    // Plants a named temporary as well, because the kill alone may leave none: a file without a
    // name vanishes with its process.
    c.out.file("Zettora.zip.Xy34Zw", "torn");
    FakeDialogs again;
    again.confirmAnswers = {true};
    ArchiveCommand(c.job(), again);
    QCOMPARE(said(again), archiveDone(c.out.root()));
    QCOMPARE(filesIn(c.out.root()), QStringList{"Zettora.zip"});
    bool ok = false;
    QCOMPARE(zipContents(archive, &ok).value("Gross/_5/Aufgabe.tex"), big);
    QVERIFY(ok);
}

void TestDistribute::linksAndSpecialFiles()
{
    Collection c;
    Fixture outside;
    // The word SECRET marks what lies outside the root. The check below looks for it in all
    // results, whatever name it might have been given.
    outside.file("geheim.txt", "SECRET");
    outside.file("Ordner/auch-geheim.txt", "SECRET");
    const QString task = c.root() + "Analysis/_001/";
    QVERIFY(QFile::link(outside.root() + "geheim.txt", task + "Bild.pdf"));
    QVERIFY(QFile::link(outside.root() + "Ordner", c.root() + "Analysis/Fremd"));
    QVERIFY(QFile::link("../../etc-nowhere", task + "kaputt.pdf"));
    // Inside the root a link stands for what it points to; a link to an ancestor would
    // lead round in a circle and is left out.
    QVERIFY(QFile::link(task + "Aufgabe.pdf", c.root() + "Stochastik/_001/Aufgabe.pdf"));
    QVERIFY(QFile::link(c.root() + "Analysis/Integral", c.root() + "Stochastik/Integral"));
    QVERIFY(QFile::link(c.root() + "Analysis", c.root() + "Analysis/Integral/Kreis"));
    // A pipe whose name ends in .pdf passes any check by name. Opening it for reading would wait
    // for a writer that does not come, so it has to be recognised by its type.
    QVERIFY(::mkfifo(QFile::encodeName(task + "Rohr.pdf").constData(), 0644) == 0);

    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    ArchiveCommand(c.job(), dialogs);
    QCOMPARE(said(dialogs), copyDone(c.out.root()) + archiveDone(c.out.root()));
    const Tree copy = treeOf(c.out.root() + "Zet");
    const Tree zip = zipContents(c.out.root() + "Zettora.zip");
    for (const Tree &result : {copy, zip}) {
        for (auto it = result.begin(); it != result.end(); ++it)
            QVERIFY2(!it.value().contains("SECRET"), qPrintable(it.key()));
        // In turn: a link to a file outside, a link to nothing, the pipe, and a task reached
        // through the link to an ancestor. None of them may be an entry, not even an empty one.
        for (const QString name : {"Analysis/_001/Bild.pdf", "Analysis/_001/kaputt.pdf",
                                   "Analysis/_001/Rohr.pdf", "Analysis/Integral/Kreis/_001/Aufgabe.diz"})
            QVERIFY2(!result.contains(name), qPrintable(name));
        // The link is replaced by what it points to: the PDF of Analysis/_001 is found below
        // Stochastik, and likewise the files of the linked Integral folder.
        QCOMPARE(result.value("Stochastik/_001/Aufgabe.pdf"), QByteArray("%PDF problem 1"));
        QCOMPARE(result.value("Stochastik/Integral/_001/Aufgabe.tex"), QByteArray("Problem 2"));
    }
    QVERIFY(!QFileInfo(c.out.root() + "Zet/Analysis/_001/Bild.pdf").isSymLink());
}

void TestDistribute::unreadableNames()
{
    // A name that is no valid UTF-8 (from an old PC's stick) is copied and packed under
    // its own bytes.
    Collection c;
    const QByteArray name = "Analysis/_001/Skizze-\xE4\xF6.pdf"; // Windows-1252 umlauts
    // The paths are put together as bytes, because these two characters are not valid UTF-8 and a
    // QString could not carry them through unchanged.
    const QByteArray original = QFile::encodeName(c.root()) + name;
    const QByteArray copied = QFile::encodeName(c.out.root()) + "Zet/" + name;
    // QTemporaryDir cannot remove what it cannot name.
    const auto cleanup = qScopeGuard([&] {
        ::unlink(original.constData());
        ::unlink(copied.constData());
    });
    // Uses the C library, since QFile takes its names as QString. The 11 bytes written are the
    // size that is expected below, both in the copy and in the archive.
    FILE *raw = ::fopen(original.constData(), "wb");
    QVERIFY(raw);
    ::fputs("%PDF sketch", raw);
    ::fclose(raw);

    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    ArchiveCommand(c.job(), dialogs);
    QCOMPARE(said(dialogs).first(), copyDone(c.out.root()).first());
    struct stat st;
    QVERIFY(::stat(copied.constData(), &st) == 0);
    QCOMPARE(qint64(st.st_size), qint64(11));

    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(c.out.root() + "Zettora.zip").constData(), ZIP_RDONLY, &error);
    QVERIFY(za);
    // Stays at -1 if no entry has the name, which fails the comparison at the end and cannot be
    // taken for an empty file.
    qint64 size = -1;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t zs;
        // ZIP_FL_ENC_RAW returns the name's bytes as they are in the archive; by default libzip
        // would convert them to UTF-8, and they would no longer equal the original.
        if (name == zip_get_name(za, zip_uint64_t(i), ZIP_FL_ENC_RAW)
            && zip_stat_index(za, zip_uint64_t(i), 0, &zs) == 0)
            size = qint64(zs.size);
    }
    zip_discard(za);
    QCOMPARE(size, qint64(11));
}

void TestDistribute::commandLine_data()
{
    QTest::addColumn<QStringList>("params");
    // A file that shows which command ran. The last row gives /p before /u, so the order of the
    // switches must not matter.
    QTest::addColumn<QString>("result"); // relative to the chosen directory
    QTest::addColumn<QString>("title");  // of the chooser
    QTest::newRow("/c") << QStringList{"/c"} << "Zet/Analysis/_001/Loesung.tex"
                        << "Ziel für die Kopie mit Lösungen";
    QTest::newRow("/s") << QStringList{"/s"} << "Zet/Analysis/_001/Loesung.tex"
                        << "Ziel für die Kopie ohne Lösungen";
    QTest::newRow("/s /p") << QStringList{"/s", "/p"} << "Zet/Zettora.ini"
                           << "Ziel für die Kopie ohne Lösungen, nur PDFs";
    QTest::newRow("/z") << QStringList{"/z"} << "Zettora.zip" << "Ziel für das Archiv mit Lösungen";
    QTest::newRow("/p /u") << QStringList{"/p", "/u"} << "Zettora.zip"
                           << "Ziel für das Archiv ohne Lösungen, nur PDFs";
}

void TestDistribute::commandLine()
{
    QFETCH(QStringList, params);
    QFETCH(QString, result);
    QFETCH(QString, title);
    Collection c;
    Fixture work;
    work.file("Zettora.ini", "[Paths]\r\nroot=" + QFile::encodeName(c.root()) + "\r\n");
    FakeDialogs dialogs;
    // A folder that does not exist yet, unlike in most other tests, so the command line has to see
    // to it that it is there before the job writes.
    dialogs.directoryAnswers = {c.out.root() + "Neu"};
    dialogs.confirmAnswers = {true};
    RunCommandLine(params, work.root(), "/prog/", dialogs);
    QVERIFY(QFileInfo(c.out.root() + "Neu/" + result).isFile());
    QCOMPARE(dialogs.texts(Kind::ChooseDirectory), QStringList{title});
    // The expectations follow from the switches: /c and /s copy, /z and /u pack, /s and /u leave
    // solutions out, and /p adds the limit to PDFs.
    const bool copy = params.contains("/c") || params.contains("/s");
    const bool noSolutions = params.contains("/s") || params.contains("/u");
    const bool onlyPdf = params.contains("/p");
    QCOMPARE(said(dialogs), copy ? copyDone(c.out.root() + "Neu/", noSolutions, onlyPdf)
                                 : archiveDone(c.out.root() + "Neu/", noSolutions, onlyPdf));
    if (copy && onlyPdf)
        QCOMPARE(readAll(c.out.root() + "Neu/Zet/Zettora.ini"), CopySettingsBytes());
}

void TestDistribute::commandLineWithoutLocalSettings()
{
    Collection c;
    Fixture work; // no Zettora.ini here
    Fixture prog;
    prog.file("zettora", "ELF");
    // Without settings in the working folder those beside the program apply, where each PC has a
    // section of its own. The section is named for the machine running the test, so that its root
    // is found.
    prog.file("Zettora.ini", "[" + SectionNameFor(PcName()).toUtf8() + "]\r\nRoot=" + QFile::encodeName(c.root())
                                 + "\r\nMikTex=\r\n");
    FakeDialogs dialogs;
    dialogs.directoryAnswers = {c.out.root()};
    const CommandLineRun run = RunCommandLine({"/c"}, work.root(), prog.root(), dialogs);
    // The run reports the root it used, which shows that it came from the program's folder and not
    // from the working folder.
    QCOMPARE(run.sourceRoot, c.root());
    QCOMPARE(said(dialogs), copyDone(c.out.root()));
    QCOMPARE(readAll(c.out.root() + "Zet/Analysis/_001/Aufgabe.tex"), QByteArray("Problem 1"));
    // Neither the program nor the settings of every PC travel with the copy.
    QVERIFY(!QFileInfo::exists(c.out.root() + "Zet/zettora"));
}

void TestDistribute::resultOpensAsCollection_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<bool>("noSolutions");
    QTest::addColumn<bool>("onlyPdf");
    QTest::newRow("/c") << false << false << false;
    QTest::newRow("/s") << false << true << false;
    QTest::newRow("/c /p") << false << false << true;
    QTest::newRow("/z") << true << false << false;
    QTest::newRow("/u") << true << true << false;
    QTest::newRow("/z /p") << true << false << true;
}

void TestDistribute::resultOpensAsCollection()
{
    QFETCH(bool, archive);
    QFETCH(bool, noSolutions);
    QFETCH(bool, onlyPdf);
    Collection c;
    FakeDialogs dialogs;
    QString result = c.out.root() + "Zet";
    if (archive) {
        ArchiveCommand(c.job(noSolutions, onlyPdf), dialogs);
        // The archive is unpacked into a folder of its own first, so that both kinds of result can
        // be loaded as a collection in the same way.
        result = c.out.root() + "entpackt";
        QVERIFY(unpack(c.out.root() + "Zettora.zip", result));
    } else {
        CopyCommand(c.job(noSolutions, onlyPdf), dialogs);
    }
    // Archives without solutions have no solution sources, PDF-only results no sources:
    // the tree shows the same topics and tasks.
    const bool sources = !onlyPdf && !(archive && noSolutions);
    const QStringList shown = shownTree(result, sources);
    // Makes sure that something was loaded at all; two empty lists would also be equal.
    QVERIFY(shown.size() > 5);
    QStringList expected = shownTree(c.root(), sources);
    // PDF-only results carry no link files: a link task keeps only its description and
    // becomes a plain task.
    if (onlyPdf)
        expected.replaceInStrings(" Verweis 2L Analysis/_001", " Verweis 1 Stochastik/_001");
    QCOMPARE(shown, expected);
}

// Gives the tests a QCoreApplication without a display, which is enough for QProcess and for the
// polling checks that wait on the event loop.
QTEST_GUILESS_MAIN(TestDistribute)
#include "tst_distribute.moc"

