/*
 * Checks how the TeX and Ghostscript directories are found: from an in-memory registry, along
 * PATH, or by walking directories. Most tests plant registry entries or empty files, hand scripted
 * answers to the fake dialogs, run a search and then compare the resulting directories with the
 * questions and messages shown. The later tests exercise the recursive file search and the choice
 * of drives on their own. Two tests look at the real machine and therefore check only what must
 * hold on whatever system runs them.
 */
#include "fakedialogs.h"
#include "fixture.h"
#include "memoryregistry.h"
#include "settings/startsequence.h"
#include "settings/tooldiscovery.h"
#include "typeset/programnames.h"
#include "util/filesearch.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtTest>

using Kind = FakeDialogs::Kind;

namespace {

// Registry content as lines "ROOT|VIEW|key" or "ROOT|VIEW|key|value name|value",
// ROOT being HKCR or HKLM and VIEW def, 32 or 64.
MemoryRegistry registryOf(const QStringList &entries)
{
    // Three fields create a bare key and five set a value. An empty fourth field stands for the
    // key's default value, so "HKCR|def|.dvi||MiKTeX.dvi" sets the default value of .dvi. The
    // character | separates fields and can't occur inside a path or value.
    MemoryRegistry reg;
    for (const QString &entry : entries) {
        const QStringList f = entry.split(u'|');
        const auto root = f.at(0) == QStringLiteral("HKCR") ? Registry::Root::ClassesRoot
                                                            : Registry::Root::LocalMachine;
        const auto view = f.at(1) == QStringLiteral("32")   ? Registry::View::Bits32
                          : f.at(1) == QStringLiteral("64") ? Registry::View::Bits64
                                                            : Registry::View::Default;
        if (f.size() == 3)
            reg.addKey(root, f.at(2), view);
        else
            reg.setValue(root, f.at(2), f.at(3), f.at(4), view);
    }
    return reg;
}

// Creates an empty file together with its missing parent directories; an existing file is emptied.
// A failed open is not reported here and shows up only in the checks of the calling test.
void touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.close();
}

// PATH lookup is off so that programs installed on the test machine can't influence the result.
// With the default empty drive list there is no disk to search either, which leaves the registry
// as the only source. The lambda captures the list by value because it is called after this
// function has returned.
ToolDiscovery::Options windowsOptions(const QStringList &drives = {})
{
    ToolDiscovery::Options o;
    o.lookAlongPath = false;
    o.drives = [drives] { return drives; };
    return o;
}

const ProgramNames &windowsNames()
{
    return ProgramNames::of(ProgramNames::Platform::Windows);
}

} // namespace

// Qt Test pairs each slot ending in _data with the slot of the same name: the first fills a table,
// the second runs once for every row.
class TestToolDiscovery : public QObject
{
    Q_OBJECT

private slots:
    void windowsRegistrySearch_data();
    void windowsRegistrySearch();
    void presentToolsAreNotSearched_data();
    void presentToolsAreNotSearched();
    void sixtyFourBitNameIsSearchedOnAllDrivesFirst();
    void startSequenceSettlesNoTeX_data();
    void startSequenceSettlesNoTeX();
    void findsThisMachinesToolsAlongPath();
    void ghostScriptNotOnPathIsSearchedOnTheDisks();

    void fileSearchFindsPlantedProgram();
    void fileSearchSkipsHiddenDirectoriesAndLinks();
    void fileSearchEndsInALinkLoop();
    void fileSearchTakesTheFirstMatchOfADirectory();
    void searchableFileSystems_data();
    void searchableFileSystems();
    void driveListHoldsNoPseudoFileSystem();
};

// Each row gives the registry content and the two directories expected from it. The rows up to the
// older and newer keys settle the TeX search, the following ones the Ghostscript search, and the
// last one runs both.
void TestToolDiscovery::windowsRegistrySearch_data()
{
    QTest::addColumn<QStringList>("registry");
    QTest::addColumn<QString>("texDir");
    QTest::addColumn<QString>("gsDir");

    const QString yap = QStringLiteral(R"("C:\Program Files\MiKTeX 2.9\miktex\bin\yap.exe" "%1")");
    const QString older = QStringLiteral(R"(HKLM|def|Software\MiK\MiKTeX\CurrentVersion\MiKTeX|Install Root|C:\texmf)");
    const QString newer28 = QStringLiteral(R"(HKLM|def|Software\MiKTeX.org\MiKTeX\2.8\Core|Install|C:\MiKTeX 2.8)");
    const QString newer29 = QStringLiteral(R"(HKLM|def|Software\MiKTeX.org\MiKTeX\2.9\Core|Install|C:\MiKTeX 2.9)");
    const QString gpl32 = QStringLiteral(R"(HKLM|32|SOFTWARE\GPL Ghostscript\9.19|GS_DLL|C:\gs\gs9.19\bin\gsdll32.dll)");
    const QString other32 = QStringLiteral(R"(HKLM|32|SOFTWARE\Adobe\Reader)");
    const QString notFound = ToolNotFound;

    QTest::newRow("nothing registered") << QStringList{other32} << notFound << notFound;
    // The lookup takes two steps: the default value of .dvi names the file type, and the command
    // is read below that type.
    QTest::newRow("DVI association to yap")
        << QStringList{"HKCR|def|.dvi||MiKTeX.dvi", "HKCR|def|MiKTeX.dvi\\shell\\open\\command||" + yap}
        << R"(c:\program files\miktex 2.9\miktex\bin\)" << notFound;
    QTest::newRow("DVI association wins over the keys")
        << QStringList{"HKCR|def|.dvi||MiKTeX.dvi", "HKCR|def|MiKTeX.dvi\\shell\\open\\command||" + yap,
                       newer29}
        << R"(c:\program files\miktex 2.9\miktex\bin\)" << notFound;
    // A viewer is registered for DVI files, but its command doesn't name yap, so the search moves
    // on to the install keys instead of returning C:\Viewer.
    QTest::newRow("DVI command without yap is no MiKTeX directory")
        << QStringList{"HKCR|def|.dvi||dvifile",
                       R"(HKCR|def|dvifile\shell\open\command||"C:\Viewer\dviview.exe" "%1")", newer29}
        << R"(C:\MiKTeX 2.9\miktex\bin\)" << notFound;
    QTest::newRow("DVI file type without command") << QStringList{"HKCR|def|.dvi||MiKTeX.dvi"} << notFound
                                                   << notFound;
    QTest::newRow("older key") << QStringList{older} << R"(C:\texmf\miktex\bin\)" << notFound;
    QTest::newRow("older key without its value") << QStringList{R"(HKLM|def|Software\MiK\MiKTeX\CurrentVersion\MiKTeX)"}
                                                 << notFound << notFound;
    QTest::newRow("older and newer key: newer wins") << QStringList{older, newer29}
                                                     << R"(C:\MiKTeX 2.9\miktex\bin\)" << notFound;
    // 2.9 is entered before 2.8, so it can't win merely by having been added last.
    QTest::newRow("versions 2.8 and 2.9: 2.9") << QStringList{newer29, newer28}
                                               << R"(C:\MiKTeX 2.9\miktex\bin\)" << notFound;
    // Only the newest version is examined. 2.9 has no Core key, and the search doesn't step back
    // to the complete 2.8 entry but keeps what the older key gave.
    QTest::newRow("newest version without Core keeps the older key")
        << QStringList{older, newer28, R"(HKLM|def|Software\MiKTeX.org\MiKTeX\2.9)"}
        << R"(C:\texmf\miktex\bin\)" << notFound;

    // The DLL's file name is dropped and the final backslash stays. The unrelated Adobe key must
    // be passed over.
    QTest::newRow("GS_DLL gives its directory")
        << QStringList{other32, R"(HKLM|32|SOFTWARE\GPL Ghostscript\9.19|GS_DLL|C:\Program Files\gs\gs9.19\bin\gsdll64.dll)"}
        << notFound << R"(C:\Program Files\gs\gs9.19\bin\)";
    // The vendor key that sorts first decides, not the higher version: AFPL 8.54 comes before GPL
    // 9.19 although it was entered second.
    QTest::newRow("two vendor keys: the first")
        << QStringList{gpl32, R"(HKLM|32|SOFTWARE\AFPL Ghostscript\8.54|GS_DLL|C:\afpl\bin\gsdll32.dll)"}
        << notFound << R"(C:\afpl\bin\)";
    QTest::newRow("vendor name in any case")
        << QStringList{R"(HKLM|32|SOFTWARE\ghostscript tools\1.0|GS_DLL|C:\tools\gsdll32.dll)"} << notFound
        << R"(C:\tools\)";
    // Within one vendor key the last version in sort order counts, so 9.19 beats 9.05 even though
    // 9.05 was entered later.
    QTest::newRow("last version")
        << QStringList{gpl32, R"(HKLM|32|SOFTWARE\GPL Ghostscript\9.05|GS_DLL|C:\gs\gs9.05\bin\gsdll32.dll)"}
        << notFound << R"(C:\gs\gs9.19\bin\)";
    QTest::newRow("64-bit view only")
        << QStringList{other32, R"(HKLM|64|SOFTWARE\GPL Ghostscript\9.19|GS_DLL|C:\gs64\bin\gsdll64.dll)"}
        << notFound << R"(C:\gs64\bin\)";
    QTest::newRow("32-bit view first")
        << QStringList{gpl32, R"(HKLM|64|SOFTWARE\GPL Ghostscript\9.19|GS_DLL|C:\gs64\bin\gsdll64.dll)"}
        << notFound << R"(C:\gs\gs9.19\bin\)";
    // A vendor key alone doesn't end the search in the 32-bit view. As long as that view yields no
    // version, the 64-bit view is still consulted.
    QTest::newRow("32-bit vendor key without versions, 64-bit registered")
        << QStringList{R"(HKLM|32|SOFTWARE\GPL Ghostscript)",
                       R"(HKLM|64|SOFTWARE\GPL Ghostscript\9.19|GS_DLL|C:\gs64\bin\gsdll64.dll)"}
        << notFound << R"(C:\gs64\bin\)";
    QTest::newRow("version without GS_DLL") << QStringList{R"(HKLM|32|SOFTWARE\GPL Ghostscript\9.19)"}
                                            << notFound << notFound;
    QTest::newRow("both tools")
        << QStringList{newer29, gpl32} << R"(C:\MiKTeX 2.9\miktex\bin\)" << R"(C:\gs\gs9.19\bin\)";
}

void TestToolDiscovery::windowsRegistrySearch()
{
    QFETCH(QStringList, registry);
    QFETCH(QString, texDir);
    QFETCH(QString, gsDir);

    const MemoryRegistry reg = registryOf(registry);
    ToolDiscovery discovery(reg, windowsNames(), windowsOptions());
    FakeDialogs dialogs;
    // One Yes for each tool, used in the order in which the questions are put.
    dialogs.confirmAnswers = {true, true};
    ProgramValues values;

    // True means that a search was agreed to, not that something was found: the row with nothing
    // registered expects it as well.
    QVERIFY(discovery.searchTools(values, dialogs));

    QCOMPARE(values.MikTexDir, texDir);
    QCOMPARE(values.GhostScriptDir, gsDir);
    const QString texMessage = texDir == ToolNotFound ? Texts::TeXNotFound() : Texts::TeXFound(texDir);
    const QString gsMessage = gsDir == ToolNotFound ? Texts::GhostScriptNotFound()
                                                    : Texts::GhostScriptFound(gsDir);
    QCOMPARE(dialogs.texts(Kind::Confirm), (QStringList{Texts::AskSearchTeX(), Texts::AskSearchGhostScript()}));
    QCOMPARE(dialogs.messages(), (QStringList{texMessage, gsMessage}));
    // The lists above are grouped by kind and can't show how the dialogs interleave. These two
    // checks make sure that the TeX result is announced before the Ghostscript question is asked.
    QCOMPARE(dialogs.shown.at(0).kind, Kind::Confirm);
    QCOMPARE(dialogs.shown.at(1).kind, Kind::Message);
}

void TestToolDiscovery::presentToolsAreNotSearched_data()
{
    QTest::addColumn<QStringList>("texFiles");
    QTest::addColumn<QStringList>("gsFiles");
    QTest::addColumn<bool>("texAsked");
    QTest::addColumn<bool>("gsAsked");

    // yap.exe alone decides whether TeX counts as present, and either of the two Ghostscript names
    // is enough. latex.exe and dvips.exe without yap.exe still lead to the question.
    QTest::newRow("both present") << QStringList{"yap.exe", "latex.exe"} << QStringList{"gswin64c.exe"} << false
                                  << false;
    QTest::newRow("only the 32-bit Ghostscript") << QStringList{"yap.exe"} << QStringList{"gswin32c.exe"} << false
                                                 << false;
    QTest::newRow("latex.exe without yap.exe") << QStringList{"latex.exe", "dvips.exe"}
                                               << QStringList{"gswin64c.exe"} << true << false;
    QTest::newRow("empty directories") << QStringList() << QStringList() << true << true;
}

void TestToolDiscovery::presentToolsAreNotSearched()
{
    QFETCH(QStringList, texFiles);
    QFETCH(QStringList, gsFiles);
    QFETCH(bool, texAsked);
    QFETCH(bool, gsAsked);

    Fixture fx;
    const QString tex = fx.dir(QStringLiteral("tex/"));
    const QString gs = fx.dir(QStringLiteral("gs/"));
    for (const QString &f : texFiles)
        touch(tex + f);
    for (const QString &f : gsFiles)
        touch(gs + f);

    const MemoryRegistry reg;
    ToolDiscovery discovery(reg, windowsNames(), windowsOptions());
    FakeDialogs dialogs; // answers No
    ProgramValues values;
    values.MikTexDir = tex;
    values.GhostScriptDir = gs;

    // False because no search was accepted, whether the question was declined or never needed.
    QVERIFY(!discovery.searchTools(values, dialogs));
    QStringList expected;
    if (texAsked)
        expected << Texts::AskSearchTeX();
    if (gsAsked)
        expected << Texts::AskSearchGhostScript();
    QCOMPARE(dialogs.texts(Kind::Confirm), expected);
    QCOMPARE(dialogs.messages(), QStringList());
    // Declined or not needed: the values stay.
    QCOMPARE(values.MikTexDir, tex);
    QCOMPARE(values.GhostScriptDir, gs);
}

// The 32-bit program lies on the first drive and the 64-bit one on the second. The expected result
// on D shows that the search goes through all drives for one name before it tries the next name;
// going drive by drive would stop at C.
void TestToolDiscovery::sixtyFourBitNameIsSearchedOnAllDrivesFirst()
{
    Fixture fx;
    const QString c = fx.dir(QStringLiteral("C/"));
    const QString d = fx.dir(QStringLiteral("D/"));
    touch(c + QStringLiteral("gs/bin/gswin32c.exe"));
    touch(d + QStringLiteral("Programme/gs/bin/gswin64c.exe"));

    const MemoryRegistry reg;
    ToolDiscovery discovery(reg, windowsNames(), windowsOptions({c, d}));
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    QString dir;
    QVERIFY(discovery.searchGhostScript(dir, dialogs));
    QCOMPARE(dir, d + QStringLiteral("Programme/gs/bin/"));
    QCOMPARE(dialogs.messages(), QStringList{Texts::GhostScriptFound(dir)});

    // Without the 64-bit program the 32-bit one is taken.
    QVERIFY(QFile::remove(d + QStringLiteral("Programme/gs/bin/gswin64c.exe")));
    // The first search has used up its answer, so the second question needs a new one.
    dialogs.confirmAnswers = {true};
    dir.clear();
    QVERIFY(discovery.searchGhostScript(dir, dialogs));
    QCOMPARE(dir, c + QStringLiteral("gs/bin/"));
}

// noTeX depends on the stored value being the not-found mark, not on whether TeX really exists: an
// empty or wrong directory leaves it false when the search is declined.
void TestToolDiscovery::startSequenceSettlesNoTeX_data()
{
    QTest::addColumn<QString>("texValue");
    QTest::addColumn<QList<bool>>("answers");
    QTest::addColumn<QString>("texDir");
    QTest::addColumn<bool>("noTeX");

    QTest::newRow("declined with an empty directory") << "" << QList<bool>{false, false} << "" << false;
    // The directory doesn't exist but is kept, with a final slash added.
    QTest::newRow("declined with a wrong directory") << "/nowhere" << QList<bool>{false, false} << "/nowhere/"
                                                      << false;
    QTest::newRow("declined with the not-found mark") << "-\\" << QList<bool>{false, false} << "-\\" << true;
    // Yes to the TeX search, No to Ghostscript and to the settings offer.
    QTest::newRow("searched and not found") << "/nowhere" << QList<bool>{true, false, false} << "-\\" << true;
}

void TestToolDiscovery::startSequenceSettlesNoTeX()
{
    QFETCH(QString, texValue);
    QFETCH(QList<bool>, answers);
    QFETCH(QString, texDir);
    QFETCH(bool, noTeX);

    Fixture fx;
    fx.file(QStringLiteral("Zettora.ini"),
            ("[PC]\r\nRoot=" + fx.root() + "\r\nMikTex=" + texValue + "\r\nGhostScript=\r\nnurPDF=0\r\n").toUtf8());
    const MemoryRegistry reg;
    ToolDiscovery discovery(reg, windowsNames(), windowsOptions());
    FakeDialogs dialogs;
    dialogs.confirmAnswers = answers;
    StartSequence start({fx.root(), QStringLiteral("PC")}, dialogs);
    // Must be set before run. Only the address is handed over, so discovery is declared ahead of
    // start and outlives it.
    start.setToolSearch(&discovery);

    const ProgramValues values = start.run();
    QCOMPARE(values.MikTexDir, texDir);
    // Every row declines the Ghostscript search, so the empty value from the settings stays.
    QCOMPARE(values.GhostScriptDir, QString());
    QCOMPARE(values.noTeX, noTeX);
}

void TestToolDiscovery::findsThisMachinesToolsAlongPath()
{
    const QString latex = QStandardPaths::findExecutable(QStringLiteral("latex"));
    const QString gs = QStandardPaths::findExecutable(QStringLiteral("gs"));
    // The expected directories come from PATH itself, so the test can say something only where
    // both programs are installed.
    if (latex.isEmpty() || gs.isEmpty())
        QSKIP("latex or gs is not installed");

    ToolDiscovery discovery;
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true, true};
    ProgramValues values;
    QVERIFY(discovery.searchTools(values, dialogs));

    // absolutePath doesn't resolve symbolic links, so the directory listed in PATH is expected,
    // not the one a link points to.
    QCOMPARE(values.MikTexDir, QFileInfo(latex).absolutePath() + u'/');
    QCOMPARE(values.GhostScriptDir, QFileInfo(gs).absolutePath() + u'/');
    QCOMPARE(dialogs.messages(),
             (QStringList{Texts::TeXFound(values.MikTexDir), Texts::GhostScriptFound(values.GhostScriptDir)}));
    // What was found passes the presence tests at the next start.
    QVERIFY(discovery.texPresent(values.MikTexDir));
    QVERIFY(discovery.ghostScriptPresent(values.GhostScriptDir));
}

void TestToolDiscovery::ghostScriptNotOnPathIsSearchedOnTheDisks()
{
    Fixture fx;
    const QString disk = fx.dir(QStringLiteral("disk/"));
    touch(disk + QStringLiteral("opt/ghostscript/bin/gs"));
    const QByteArray savedPath = qgetenv("PATH");
    // An empty directory as PATH makes sure that no installed latex or gs is found there. The
    // change affects the whole process.
    qputenv("PATH", fx.dir(QStringLiteral("emptybin")).toUtf8());

    const MemoryRegistry reg;
    ToolDiscovery::Options options;
    options.lookAlongPath = true;
    options.drives = [disk] { return QStringList{disk}; };
    ToolDiscovery discovery(reg, ProgramNames::of(ProgramNames::Platform::Posix), options);
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true, true};
    ProgramValues values;
    const bool accepted = discovery.searchTools(values, dialogs);
    // PATH is restored before the first check, because a failing QVERIFY leaves the function at
    // once and would pass the altered PATH on to the tests that follow.
    qputenv("PATH", savedPath);

    QVERIFY(accepted);
    // The planted disk holds gs alone, so the accepted TeX search ends with the mark while
    // Ghostscript is found by walking the disk.
    QCOMPARE(values.MikTexDir, ToolNotFound);
    QCOMPARE(values.GhostScriptDir, disk + QStringLiteral("opt/ghostscript/bin/"));
}

void TestToolDiscovery::fileSearchFindsPlantedProgram()
{
    Fixture fx;
    const QString root = fx.dir(QStringLiteral("tree/"));
    touch(root + QStringLiteral("a/b/c/Program Files/gs 9/bin/gswin64c.exe"));
    touch(root + QStringLiteral("x/y/readme.txt"));

    QCOMPARE(FindFileRecursive(root, QStringLiteral("gswin64c.exe")),
             root + QStringLiteral("a/b/c/Program Files/gs 9/bin/gswin64c.exe"));
    // Wildcards work as in file masks: the two question marks stand for 64 and the star for exe.
    QCOMPARE(FindFileRecursive(root, QStringLiteral("gswin??c.*")),
             root + QStringLiteral("a/b/c/Program Files/gs 9/bin/gswin64c.exe"));
    QCOMPARE(FindFileRecursive(root, QStringLiteral("gswin32c.exe")), QString());
    // A directory of that name is no match.
    QCOMPARE(FindFileRecursive(root, QStringLiteral("bin")), QString());
    // A star as the start directory means all listed drives in turn. The first is empty, so the
    // search must go on to the second.
    QCOMPARE(FindFileOnDrives(QStringLiteral("*"), QStringLiteral("readme.txt"),
                              {fx.dir(QStringLiteral("empty/")), root}),
             root + QStringLiteral("x/y/readme.txt"));
    // A real start directory is searched by itself, so the drive list can be empty. It is given
    // without a final slash, which the result must still contain.
    QCOMPARE(FindFileOnDrives(root + QStringLiteral("x"), QStringLiteral("readme.txt"), {}),
             root + QStringLiteral("x/y/readme.txt"));
}

// Plants gs in a hidden directory at the top, in a hidden one further down and behind a link, so
// that an empty result proves all three are left out.
void TestToolDiscovery::fileSearchSkipsHiddenDirectoriesAndLinks()
{
    Fixture fx;
    const QString root = fx.dir(QStringLiteral("tree/"));
    const QString outside = fx.dir(QStringLiteral("outside/"));
    touch(root + QStringLiteral(".hidden/gs"));
    touch(root + QStringLiteral("visible/.cache/gs"));
    touch(outside + QStringLiteral("bin/gs"));
    QVERIFY(QFile::link(outside, root + QStringLiteral("linked")));

    QCOMPARE(FindFileRecursive(root, QStringLiteral("gs")), QString());
    // A hidden file itself is found, like a hidden file on Windows.
    touch(root + QStringLiteral("visible/.gs"));
    QCOMPARE(FindFileRecursive(root, QStringLiteral(".gs")), root + QStringLiteral("visible/.gs"));
}

// Both links lead back to a directory above them. A search that followed them without keeping
// track would descend through a/b/up/a/b/up again and again.
void TestToolDiscovery::fileSearchEndsInALinkLoop()
{
    Fixture fx;
    const QString root = fx.dir(QStringLiteral("tree/"));
    fx.dir(QStringLiteral("tree/a/b"));
    QVERIFY(QFile::link(root, root + QStringLiteral("a/b/up")));
    QVERIFY(QFile::link(root + QStringLiteral("a"), root + QStringLiteral("a/b/again")));

    // A name that doesn't exist forces the search through the whole tree, where a hit could end it
    // before it met the links.
    QCOMPARE(FindFileRecursive(root, QStringLiteral("missing")), QString());
    touch(root + QStringLiteral("a/b/found"));
    QCOMPARE(FindFileRecursive(root, QStringLiteral("found")), root + QStringLiteral("a/b/found"));
}

// The files of a directory are checked before its subdirectories. deeper sorts ahead of gs and is
// created first, so a search that descended first would return deeper/gs.
void TestToolDiscovery::fileSearchTakesTheFirstMatchOfADirectory()
{
    Fixture fx;
    const QString root = fx.dir(QStringLiteral("tree/"));
    touch(root + QStringLiteral("deeper/gs"));
    touch(root + QStringLiteral("gs"));
    QCOMPARE(FindFileRecursive(root, QStringLiteral("gs")), root + QStringLiteral("gs"));
}

void TestToolDiscovery::searchableFileSystems_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("searchable");

    // fuse.sshfs is searchable while fusectl below is not, so a test for the beginning "fuse"
    // would not tell them apart.
    for (const char *t : {"ext4", "xfs", "btrfs", "vfat", "ntfs3", "overlay", "nfs4", "cifs", "fuse.sshfs"})
        QTest::newRow(t) << QString::fromLatin1(t) << true;
    for (const char *t : {"proc", "sysfs", "devtmpfs", "tmpfs", "cgroup", "cgroup2", "devpts", "mqueue",
                          "debugfs", "tracefs", "securityfs", "pstore", "bpf", "configfs", "fusectl",
                          "hugetlbfs", "autofs", "binfmt_misc", "nsfs", "ramfs", "squashfs", "iso9660", ""})
        QTest::newRow(*t ? t : "empty") << QString::fromLatin1(t) << false;
}

void TestToolDiscovery::searchableFileSystems()
{
    QFETCH(QString, type);
    QFETCH(bool, searchable);
    QCOMPARE(IsSearchableFileSystem(type), searchable);
}

// Runs on the real mounts of the machine, so it checks properties of the list and no particular
// entries. An empty list passes too.
void TestToolDiscovery::driveListHoldsNoPseudoFileSystem()
{
    const QStringList drives = GetDriveList();
    for (const QString &drive : drives) {
        // The comparisons below rely on this: an entry "/proc" without its slash would not equal
        // "/proc/" and would slip through.
        QVERIFY2(drive.endsWith(u'/'), qPrintable(drive));
        for (const char *pseudo : {"/proc/", "/sys/", "/dev/", "/dev/pts/", "/run/"})
            QVERIFY2(drive != QLatin1String(pseudo), qPrintable(drive));
    }
    QVERIFY(std::is_sorted(drives.begin(), drives.end()));
}

// Creates no GUI application, so the tests run without a display; the dialogs are fakes.
QTEST_GUILESS_MAIN(TestToolDiscovery)
#include "tst_tooldiscovery.moc"
