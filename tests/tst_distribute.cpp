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
#include <QScopeGuard>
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

const QByteArray Template = "Lösungsvorlage\r\n";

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
    zip_t *za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &error);
    if (ok)
        *ok = za != nullptr;
    if (!za)
        return tree;
    const zip_int64_t n = zip_get_num_entries(za, 0);
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_index(za, zip_uint64_t(i), 0, &st);
        QByteArray data(qsizetype(st.size), '\0');
        zip_file_t *f = zip_fopen_index(za, zip_uint64_t(i), 0);
        const zip_int64_t got = f ? zip_fread(f, data.data(), st.size) : -1;
        if (f)
            zip_fclose(f);
        if (got != zip_int64_t(st.size) && ok)
            *ok = false;
        tree.insert(QString::fromUtf8(zip_get_name(za, zip_uint64_t(i), 0)), data);
    }
    zip_discard(za);
    return tree;
}

// Files that the run left behind in dir besides the expected ones (temporary files).
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

// Writes every entry of an archive below dir.
bool unpack(const QString &archive, const QString &dir)
{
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
// with its icon and, for tasks, where a link leads below the root.
QStringList shownTree(const QString &root, bool withSources)
{
    CollectionTree tree;
    tree.setRootDir(IncludeBackslash(root));
    LoadCollection(tree);
    QStringList lines;
    std::function<void(const TreeNode *, int)> walk = [&](const TreeNode *node, int depth) {
        if (!withSources && (node->imageIndex == IconProblem || node->imageIndex == IconSolution))
            return;
        lines << QString(depth, u' ') + node->label + u' ' + QString::number(node->imageIndex) + u' '
                + QDir(root).relativeFilePath(node->path());
        for (const auto &child : node->children())
            walk(child.get(), depth + 1);
    };
    for (const auto &node : tree.topLevel())
        walk(node.get(), 0);
    return lines;
}

QString reason(int code)
{
    return LastErrorText(code);
}

// A small collection with everything the distribution rules tell apart.
struct Collection {
    Fixture fx;
    Fixture out; // destinations live outside the collection
    QString root() const { return fx.root(); }

    Collection()
    {
        fx.file("Aufgabe.tex", "Vorlage Aufgabe\r\n");
        fx.file("Loesung.tex", Template);
        fx.file("Aufgabe.pdf", "%PDF root problem");
        fx.file("Loesung.pdf", "%PDF root solution");
        fx.file("UebAufg.tex", "wrapper\r\n");
        fx.file("UebAufgLoes.tex", "solution wrapper\r\n");
        fx.file("UebAufgLoes.ps", "%!PS the last SOLUTION typeset");
        fx.file("Zettora.ini", "[Paths]\r\nroot=/daten/Sammlung\r\n");
        fx.file(".gitignore", "*.aux\n");
        fx.file("Viewer.exe", "MZ");
        fx.file(".book/Aufgaben.tex", "book");
        fx.file(".web/index.html", "web");
        task("Analysis/_001", "1");
        task("Analysis/Integral/_001", "2");
        fx.file("Analysis/Integral/_001/loesung.pdf", "%PDF lower-case name");
        fx.task("Stochastik/_001", QStringLiteral("Verweis"));
        fx.file("Stochastik/_001/Aufgabe.dir", "Analysis\\_001\r\n");
        fx.file("Stochastik/Notizen.txt", "notes");
    }
    void task(const QString &rel, const QByteArray &n) const
    {
        fx.task(rel, QStringLiteral("Aufgabe ") + QString::fromLatin1(n));
        fx.file(rel + "/Aufgabe.tex", "Problem " + n);
        fx.file(rel + "/Loesung.tex", "SOLUTION " + n);
        fx.file(rel + "/Aufgabe.pdf", "%PDF problem " + n);
        fx.file(rel + "/Loesung.pdf", "%PDF SOLUTION " + n);
    }
    DistributionJob job(bool noSolutions = false, bool onlyPdf = false) const
    {
        return {root(), out.root(), noSolutions, onlyPdf};
    }
};

} // namespace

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
    void copyReusesZetAndOverwrites();
    void copyReadOnlyDestinationFile();
    void copyFailureInSubdirectoryEndsCopy();
    void copyDirectoryNotCreated_data();
    void copyDirectoryNotCreated();
    void copyCancelled();
    void copyRootMissing();
    // Archive
    void archiveEntries_data();
    void archiveEntries();
    void archivePdfOnlySettings();
    void archiveReplacesExisting();
    void archiveUnwritableDestination_data();
    void archiveUnwritableDestination();
    void archiveInterruptedKeepsOld();
    void archiveEmptyCollection();
    void archiveLargeFiles();
    // Both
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
    QCOMPARE(dialogs.messages(), QStringList{Texts::CopyFinished});

    Tree expected = treeOf(c.root());
    for (auto it = expected.begin(); it != expected.end();) {
        it = it.key().startsWith(u'.') && it.key().contains(u'/') ? expected.erase(it) : std::next(it);
    }
    QVERIFY(expected.contains(".gitignore"));
    QVERIFY(!expected.contains(".book/Aufgaben.tex"));
    QCOMPARE(treeOf(c.out.root() + "Zet"), expected);

    // The progress window counted every file.
    QCOMPARE(dialogs.texts(Kind::Progress), QStringList{Texts::CopyTitle});
    QCOMPARE(dialogs.progressUpdates.last(), QStringLiteral("%1/%1 ").arg(expected.size()));
    QCOMPARE(dialogs.openProgress, 0);
}

void TestDistribute::copyWithoutSolutions()
{
    Collection c;
    FakeDialogs dialogs;
    CopyCommand(c.job(true), dialogs);
    QCOMPARE(dialogs.messages(), QStringList{Texts::CopyFinished});
    const Tree copy = treeOf(c.out.root() + "Zet");
    const Tree source = treeOf(c.root());
    for (const QString task : {"Analysis/_001/", "Analysis/Integral/_001/"}) {
        QCOMPARE(copy.value(task + "Loesung.pdf"), source.value(task + "Aufgabe.pdf"));
        QCOMPARE(copy.value(task + "Loesung.tex"), Template);
        QCOMPARE(copy.value(task + "Aufgabe.tex"), source.value(task + "Aufgabe.tex"));
    }
    QCOMPARE(copy.value("Loesung.pdf"), source.value("Aufgabe.pdf"));
    QCOMPARE(copy.value("Loesung.tex"), Template);
    for (auto it = copy.begin(); it != copy.end(); ++it)
        QVERIFY2(!it.value().contains("SOLUTION"), qPrintable(it.key()));
}

void TestDistribute::copyWithoutSolutionsAnyLetterCase_data()
{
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
    QCOMPARE(dialogs.messages(), QStringList{Texts::CopyFinished});
    const Tree copy = treeOf(c.out.root() + "Zet");
    QCOMPARE(copy.value(task + name), pdf ? QByteArray("%PDF problem 3") : Template);
    for (auto it = copy.begin(); it != copy.end(); ++it)
        QVERIFY2(!it.value().contains("SOLUTION"), qPrintable(it.key()));
    // The archive without solutions leaves such files out as well.
    FakeDialogs archiveDialogs;
    ArchiveCommand(c.job(true), archiveDialogs);
    bool ok = false;
    const Tree archive = zipContents(c.out.root() + "Zettora.zip", &ok);
    QVERIFY(ok);
    QVERIFY(archive.contains(task + "Aufgabe.pdf"));
    QVERIFY(!archive.contains(task + name));
}

void TestDistribute::missingTemplatesNamedBeforeWriting_data()
{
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
    QCOMPARE(dialogs.messages(),
             QStringList{Texts::CopyTemplatesMissing({Texts::TemplateMissing(c.root() + removed)})});
    QVERIFY(dialogs.messages().first().contains(QStringLiteral("Die Vorlage ") + c.root() + removed + " fehlt"));
    QCOMPARE(filesIn(c.out.root()), QStringList());
    // With solutions nothing needs the templates.
    FakeDialogs full;
    if (archive)
        ArchiveCommand(c.job(false), full);
    else
        CopyCommand(c.job(false), full);
    QCOMPARE(full.messages().size(), 1);
    QVERIFY(full.messages().first() == Texts::CopyFinished
            || full.messages().first() == Texts::ArchiveCreated(c.out.root() + "Zettora.zip"));
}

void TestDistribute::copyWithoutSolutionsMissingProblemPdf()
{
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
    QCOMPARE(dialogs.messages(), QStringList{Texts::CopyFinished});
    const Tree copy = treeOf(c.out.root() + "Zet");
    QCOMPARE(copy.keys(),
             (QStringList{"Analysis/Integral/_001/Aufgabe.diz", "Analysis/Integral/_001/Aufgabe.pdf",
                          "Analysis/Integral/_001/Loesung.pdf", "Analysis/Integral/_001/loesung.pdf",
                          "Analysis/_001/Aufgabe.diz", "Analysis/_001/Aufgabe.pdf",
                          "Analysis/_001/Loesung.pdf", "Aufgabe.pdf", "Loesung.pdf",
                          "Stochastik/_001/Aufgabe.diz", "Viewer.exe", "Zettora.ini"}));
    QCOMPARE(copy.value("Zettora.ini"), CopySettingsBytes());
    QCOMPARE(readAll(c.root() + "Zettora.ini"), QByteArray("[Paths]\r\nroot=/daten/Sammlung\r\n"));
}

void TestDistribute::copyReusesZetAndOverwrites()
{
    Collection c;
    c.out.file("Zet/Analysis/_001/Aufgabe.tex", "older text of the problem");
    c.out.file("Zet/Analysis/_001/Extra.txt", "kept");
    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    QCOMPARE(dialogs.messages(), QStringList{Texts::CopyFinished});
    QCOMPARE(readAll(c.out.root() + "Zet/Analysis/_001/Aufgabe.tex"), QByteArray("Problem 1"));
    QCOMPARE(readAll(c.out.root() + "Zet/Analysis/_001/Extra.txt"), QByteArray("kept"));
    // No temporary file of the replacement stays behind.
    QCOMPARE(filesIn(c.out.root() + "Zet/Analysis/_001").size(), 6);
}

void TestDistribute::copyReadOnlyDestinationFile()
{
    Collection c;
    const QString locked = c.out.file("Zet/Analysis/_001/Aufgabe.tex", "locked");
    QVERIFY(::chmod(QFile::encodeName(locked).constData(), 0444) == 0);
    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    QCOMPARE(dialogs.messages(),
             QStringList{Texts::CopyFailed(c.root() + "Analysis/_001/", "Aufgabe.tex",
                                           c.out.root() + "Zet/Analysis/_001/", reason(EACCES))});
    QCOMPARE(readAll(locked), QByteArray("locked"));
}

void TestDistribute::copyFailureInSubdirectoryEndsCopy()
{
    // A failure deep down ends everything: nothing is copied after it, and there is
    // no completion message.
    Collection c;
    for (int i = 0; i < 30; ++i)
        c.fx.file(QStringLiteral("Z-Thema/_%1/Aufgabe.tex").arg(i, 3, 10, QLatin1Char('0')), "x");
    c.out.dir("Zet/Analysis/_001/Aufgabe.tex/blocked"); // a directory where a file goes
    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(dialogs.messages().first().startsWith("Kopieren von " + c.root() + "Analysis/_001/Aufgabe.tex nach "));
    QVERIFY(dialogs.messages().first().endsWith("Fehlermeldung: " + reason(EISDIR)));
    QVERIFY(treeOf(c.out.root() + "Zet").size() < treeOf(c.root()).size() - 2);
}

void TestDistribute::copyDirectoryNotCreated_data()
{
    QTest::addColumn<QString>("blocked"); // a file where the copy needs a directory
    QTest::addColumn<bool>("copied");     // whether the rest is copied
    QTest::newRow("Zet") << "Zet" << false;
    QTest::newRow("subdirectory") << "Zet/Stochastik" << true;
}

void TestDistribute::copyDirectoryNotCreated()
{
    QFETCH(QString, blocked);
    QFETCH(bool, copied);
    Collection c;
    c.out.file(blocked, "in the way");
    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    // Reported, left out, and the copy is not announced as complete.
    QCOMPARE(dialogs.messages(), QStringList{Texts::DirectoryNotCreated(c.out.root() + blocked)});
    QCOMPARE(QFileInfo::exists(c.out.root() + "Zet/Analysis/_001/Aufgabe.tex"), copied);
    QVERIFY(!QFileInfo::exists(c.out.root() + "Zet/Stochastik/_001"));
}

void TestDistribute::copyCancelled()
{
    Collection c;
    FakeDialogs dialogs;
    dialogs.cancelAfterCalls = 1;
    CopyCommand(c.job(), dialogs);
    QCOMPARE(dialogs.messages(), QStringList{Texts::CopyCanceled});
}

void TestDistribute::copyRootMissing()
{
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
    const QStringList rootFiles = {"Aufgabe.pdf", "Aufgabe.tex", "Loesung.pdf", "Loesung.tex",
                                   "UebAufg.tex", "UebAufgLoes.tex", "Viewer.exe", "Zettora.ini"};
    const QStringList link = {"Stochastik/_001/Aufgabe.dir", "Stochastik/_001/Aufgabe.diz",
                              "Stochastik/Notizen.txt"};
    const QStringList solutions = {"Analysis/_001/Loesung.pdf", "Analysis/_001/Loesung.tex",
                                   "Analysis/Integral/_001/Loesung.pdf",
                                   "Analysis/Integral/_001/Loesung.tex",
                                   "Analysis/Integral/_001/loesung.pdf", "UebAufgLoes.ps"};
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
    QCOMPARE(dialogs.messages(), QStringList{Texts::ArchiveCreated(archive)});
    bool ok = false;
    const Tree zip = zipContents(archive, &ok);
    QVERIFY(ok);
    QCOMPARE(zip.keys(), entries);
    const Tree source = treeOf(c.root());
    for (auto it = zip.begin(); it != zip.end(); ++it) {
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
    QCOMPARE(zip.value("Zettora.ini"), QByteArray("[Paths]\r\n\r\n[Options]\r\nnurPDF=1\r\n"));
    QCOMPARE(readAll(c.root() + "Zettora.ini"), QByteArray("[Paths]\r\nroot=/daten/Sammlung\r\n"));
}

void TestDistribute::archiveReplacesExisting()
{
    Collection c;
    FakeDialogs dialogs;
    DistributionJob job = c.job();
    job.sourceRoot = c.root() + "Stochastik/";
    ArchiveCommand(job, dialogs);
    ArchiveCommand(c.job(false, true), dialogs);
    const QStringList keys = zipContents(c.out.root() + "Zettora.zip").keys();
    QVERIFY(!keys.contains("Notizen.txt"));
    QVERIFY(keys.contains("Stochastik/_001/Aufgabe.diz"));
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
    QString dest = c.out.root() + "Ziel";
    if (setup == "directory")
        c.out.file("Ziel/Zettora.zip/inhalt.txt", "x");
    else if (setup == "readonly") {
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
    for (int i = 0; i < 8; ++i)
        c.fx.file(QStringLiteral("Gross/_%1/Aufgabe.pdf").arg(i), big);
    for (int calls : {2, 6}) {
        FakeDialogs dialogs;
        dialogs.cancelAfterCalls = calls;
        ArchiveCommand(c.job(true), dialogs);
        QCOMPARE(dialogs.messages(), QStringList{Texts::ArchiveCanceled(archive)});
        QCOMPARE(readAll(archive), before);
        QCOMPARE(filesIn(c.out.root()), QStringList{"Zettora.zip"});
    }
}

// Files too large to hold in memory ahead of the writer take libzip's own way, each with
// its own compression: a PDF stays stored, a source is deflated.
void TestDistribute::archiveLargeFiles()
{
    Collection c;
    const QByteArray large = QByteArray(ParallelDeflate::MaxBytes, 'q') + "ENDE";
    c.fx.file("Gross/_001/Aufgabe.tex", large);
    c.fx.file("Gross/_001/Aufgabe.pdf", large);
    FakeDialogs dialogs;
    ArchiveCommand(c.job(), dialogs);
    const QString archive = c.out.root() + "Zettora.zip";
    QCOMPARE(dialogs.messages(), QStringList{Texts::ArchiveCreated(archive)});
    bool ok = false;
    const Tree zip = zipContents(archive, &ok);
    QVERIFY(ok);
    QCOMPARE(zip.value("Gross/_001/Aufgabe.tex"), large);
    QCOMPARE(zip.value("Gross/_001/Aufgabe.pdf"), large);
    QCOMPARE(zip.value("Analysis/_001/Aufgabe.tex"), treeOf(c.root()).value("Analysis/_001/Aufgabe.tex"));
    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &error);
    QVERIFY(za);
    zip_stat_t tex, pdf;
    QCOMPARE(zip_stat(za, "Gross/_001/Aufgabe.tex", 0, &tex), 0);
    QCOMPARE(zip_stat(za, "Gross/_001/Aufgabe.pdf", 0, &pdf), 0);
    zip_discard(za);
    QCOMPARE(tex.comp_method, zip_uint16_t(ZIP_CM_DEFLATE));
    QVERIFY(tex.comp_size < tex.size / 10);
    QCOMPARE(pdf.comp_method, zip_uint16_t(ZIP_CM_STORE));
}

void TestDistribute::archiveEmptyCollection()
{
    Fixture empty;
    Fixture out;
    out.file("Zettora.zip", "an older archive");
    FakeDialogs dialogs;
    ArchiveCommand({empty.root(), out.root(), false, false}, dialogs);
    QCOMPARE(dialogs.messages(), QStringList{Texts::ArchiveCreated(out.root() + "Zettora.zip")});
    bool ok = false;
    QVERIFY(zipContents(out.root() + "Zettora.zip", &ok).isEmpty());
    QVERIFY(ok);
}

void TestDistribute::destinationInsideRootRefused_data()
{
    QTest::addColumn<bool>("archive");
    QTest::addColumn<QString>("rootRel"); // below the outer fixture
    QTest::addColumn<QString>("destRel");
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
    QVERIFY(!QFileInfo::exists(dest + "/Zet") || kind == "over");
    QCOMPARE(dialogs.texts(Kind::Progress), QStringList());
}

void TestDistribute::refusedMissingDestinationLeavesNothing_data()
{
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
    work.file("Zettora.ini", "[Paths]\r\nroot=" + QFile::encodeName(c.root()) + "\r\n");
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
        fn();
        ::_exit(0);
    }
    bool killed = false;
    for (;;) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child)
            return killed;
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
    const QString fds = QStringLiteral("/proc/%1/fd").arg(process);
    const QString prefix = QDir(dir).canonicalPath() + u'/';
    for (const QFileInfo &fd : QDir(fds).entryInfoList(QDir::System | QDir::NoDotAndDotDot)) {
        const QString target = fd.symLinkTarget();
        if (target.startsWith(prefix)
            && (target.contains("Zettora.zip.") || target.endsWith(QLatin1String(" (deleted)"))))
            return true;
    }
    return false;
}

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
    // Large files, so that the kill meets a copy under way.
    const QByteArray big = QByteArray(24 << 20, 'x') + "END";
    for (int i = 0; i < 6; ++i)
        c.fx.file(QStringLiteral("Gross/_%1/Aufgabe.pdf").arg(i), big);
    const QString zet = c.out.root() + "Zet";
    const bool killed = killWhen(
        [&] {
            FakeDialogs dialogs;
            CopyCommand(c.job(), dialogs);
        },
        [&](pid_t) { return !leftovers(zet).isEmpty(); });
    // Whatever stands under its final name is whole.
    const Tree source = treeOf(c.root());
    const Tree copy = treeOf(zet);
    for (auto it = copy.begin(); it != copy.end(); ++it) {
        if (!it.key().contains(".zettora-"))
            QVERIFY2(it.value() == source.value(it.key()), qPrintable(it.key()));
    }
    if (!killed)
        qWarning("the copy ended before the kill");
    // A leftover of an earlier kill, too.
    c.out.file("Zet/Analysis/_001/Aufgabe.pdf.zettora-Ab12Cd", "torn");
    FakeDialogs again;
    CopyCommand(c.job(), again);
    QCOMPARE(again.messages(), QStringList{Texts::CopyFinished});
    QCOMPARE(leftovers(zet), QStringList());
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
    const QByteArray big = QByteArray(24 << 20, 'y');
    for (int i = 0; i < 6; ++i)
        c.fx.file(QStringLiteral("Gross/_%1/Aufgabe.tex").arg(i), big);
    const bool killed = killWhen(
        [&] {
            FakeDialogs dialogs;
            ArchiveCommand(c.job(), dialogs);
        },
        [&](pid_t child) { return writesInto(child, c.out.root()); });
    if (killed)
        QCOMPARE(readAll(archive), before);
    else
        qWarning("the archive ended before the kill");
    c.out.file("Zettora.zip.Xy34Zw", "torn");
    FakeDialogs again;
    ArchiveCommand(c.job(), again);
    QCOMPARE(again.messages(), QStringList{Texts::ArchiveCreated(archive)});
    QCOMPARE(filesIn(c.out.root()), QStringList{"Zettora.zip"});
    bool ok = false;
    QCOMPARE(zipContents(archive, &ok).value("Gross/_5/Aufgabe.tex"), big);
    QVERIFY(ok);
}

void TestDistribute::linksAndSpecialFiles()
{
    Collection c;
    Fixture outside;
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
    QVERIFY(::mkfifo(QFile::encodeName(task + "Rohr.pdf").constData(), 0644) == 0);

    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    ArchiveCommand(c.job(), dialogs);
    QCOMPARE(dialogs.messages(), (QStringList{Texts::CopyFinished,
                                              Texts::ArchiveCreated(c.out.root() + "Zettora.zip")}));
    const Tree copy = treeOf(c.out.root() + "Zet");
    const Tree zip = zipContents(c.out.root() + "Zettora.zip");
    for (const Tree &result : {copy, zip}) {
        for (auto it = result.begin(); it != result.end(); ++it)
            QVERIFY2(!it.value().contains("SECRET"), qPrintable(it.key()));
        for (const QString name : {"Analysis/_001/Bild.pdf", "Analysis/_001/kaputt.pdf",
                                   "Analysis/_001/Rohr.pdf", "Analysis/Integral/Kreis/_001/Aufgabe.diz"})
            QVERIFY2(!result.contains(name), qPrintable(name));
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
    const QByteArray original = QFile::encodeName(c.root()) + name;
    const QByteArray copied = QFile::encodeName(c.out.root()) + "Zet/" + name;
    // QTemporaryDir cannot remove what it cannot name.
    const auto cleanup = qScopeGuard([&] {
        ::unlink(original.constData());
        ::unlink(copied.constData());
    });
    FILE *raw = ::fopen(original.constData(), "wb");
    QVERIFY(raw);
    ::fputs("%PDF sketch", raw);
    ::fclose(raw);

    FakeDialogs dialogs;
    CopyCommand(c.job(), dialogs);
    ArchiveCommand(c.job(), dialogs);
    QCOMPARE(dialogs.messages().first(), Texts::CopyFinished);
    struct stat st;
    QVERIFY(::stat(copied.constData(), &st) == 0);
    QCOMPARE(qint64(st.st_size), qint64(11));

    int error = 0;
    zip_t *za = zip_open(QFile::encodeName(c.out.root() + "Zettora.zip").constData(), ZIP_RDONLY, &error);
    QVERIFY(za);
    qint64 size = -1;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t zs;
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
    QTest::addColumn<QString>("result"); // relative to the chosen directory
    QTest::newRow("/c") << QStringList{"/c"} << "Zet/Analysis/_001/Loesung.tex";
    QTest::newRow("/s /p") << QStringList{"/s", "/p"} << "Zet/Zettora.ini";
    QTest::newRow("/z") << QStringList{"/z"} << "Zettora.zip";
    QTest::newRow("/p /u") << QStringList{"/p", "/u"} << "Zettora.zip";
}

void TestDistribute::commandLine()
{
    QFETCH(QStringList, params);
    QFETCH(QString, result);
    Collection c;
    Fixture work;
    work.file("Zettora.ini", "[Paths]\r\nroot=" + QFile::encodeName(c.root()) + "\r\n");
    FakeDialogs dialogs;
    dialogs.directoryAnswers = {c.out.root() + "Neu"};
    dialogs.confirmAnswers = {true};
    RunCommandLine(params, work.root(), "/prog/", dialogs);
    QVERIFY(QFileInfo(c.out.root() + "Neu/" + result).isFile());
    QCOMPARE(dialogs.messages().size(), 1);
    const bool copy = params.contains("/c") || params.contains("/s");
    QCOMPARE(dialogs.messages().first(), copy ? Texts::CopyFinished
                                              : Texts::ArchiveCreated(c.out.root() + "Neu/Zettora.zip"));
    if (params.contains("/s"))
        QCOMPARE(readAll(c.out.root() + "Neu/Zet/Zettora.ini"), CopySettingsBytes());
}

void TestDistribute::commandLineWithoutLocalSettings()
{
    Collection c;
    Fixture work; // no Zettora.ini here
    Fixture prog;
    prog.file("zettora", "ELF");
    prog.file("Zettora.ini", "[" + SectionNameFor(PcName()).toUtf8() + "]\r\nRoot=" + QFile::encodeName(c.root())
                                 + "\r\nMikTex=\r\n");
    FakeDialogs dialogs;
    dialogs.directoryAnswers = {c.out.root()};
    const CommandLineRun run = RunCommandLine({"/c"}, work.root(), prog.root(), dialogs);
    QCOMPARE(run.sourceRoot, c.root());
    QCOMPARE(dialogs.messages(), QStringList{Texts::CopyFinished});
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
        result = c.out.root() + "entpackt";
        QVERIFY(unpack(c.out.root() + "Zettora.zip", result));
    } else {
        CopyCommand(c.job(noSolutions, onlyPdf), dialogs);
    }
    // Archives without solutions have no solution sources, PDF-only results no sources:
    // the tree shows the same topics and tasks.
    const bool sources = !onlyPdf && !(archive && noSolutions);
    const QStringList shown = shownTree(result, sources);
    QVERIFY(shown.size() > 5);
    QStringList expected = shownTree(c.root(), sources);
    // PDF-only results carry no link files: a link task keeps only its description.
    if (onlyPdf)
        expected.replaceInStrings(" Verweis 2 Analysis/_001", " Verweis 2 Stochastik/_001");
    QCOMPARE(shown, expected);
}

QTEST_GUILESS_MAIN(TestDistribute)
#include "tst_distribute.moc"

