/*
 * Checks how the settings file is read and written and how a start of the program uses it, with
 * real files in a temporary folder. Raw bytes go through ProfileFile, whole files through
 * ReadPcSection into ProgramValues; FirstRunOffer then turns such values back into a section,
 * whose bytes are compared with what is expected on disk. FakeDialogs takes the user's place: a
 * test loads its answers before the call and afterwards looks at what was shown. StartSequence
 * joins the steps in the order read, search, offer, script, and is run here with helpers that log
 * their calls. Each test builds its own Fixture, so no file carries over from one to the next.
 */
#include "settings/pcsettings.h"
#include "settings/profilefile.h"
#include "settings/startsequence.h"
#include "support/fakedialogs.h"
#include "support/fixture.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Kind = FakeDialogs::Kind;

namespace {

// Opens without text mode, so CR and LF arrive as they stand on disk, which the byte comparisons
// below need. A file that cannot be opened gives an empty array, and the caller's comparison then
// fails.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

// Puts the mark FF FE first and then each code unit with its low byte in front: Ä, U+00C4, becomes
// C4 00. It is built by hand so that the expected bytes do not depend on the encoder being tested.
QByteArray utf16le(const QString &s)
{
    QByteArray out("\xFF\xFE", 2);
    for (const QChar c : s) {
        out.append(char(c.unicode() & 0xFF));
        out.append(char(c.unicode() >> 8));
    }
    return out;
}

} // namespace

// QTest runs the private slots in the order of their declaration. A slot ending in _data is not a
// test of its own: it fills the table for its namesake, which then runs once per row.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void profileReader_data();
    void profileReader();
    void integers_data();
    void integers();
    void longValueIsCut();
    void fileEncodings_data();
    void fileEncodings();
    void pcSection_data();
    void pcSection();
    void missingSection();
    void webAuthor_data();
    void webAuthor();
    void relativeToolDirectoriesAreTheProgramsOwn_data();
    void relativeToolDirectoriesAreTheProgramsOwn();
    void offerAppendsToExistingFile();
    void offerWritesNewFile();
    void offerCancelledChooser();
    void offerDeclined();
    void offerWithUnsetPcName();
    void offerKeepsUtf16File();
    void offerUnwritableFile();
    void offerUpdatesExistingSection();
    void offerKeepsUntouchedLinesByteForByte_data();
    void offerKeepsUntouchedLinesByteForByte();
    void dataFolderWithLineBreakIsRefused_data();
    void dataFolderWithLineBreakIsRefused();
    void pcNameThatCannotBeASectionName_data();
    void pcNameThatCannotBeASectionName();
    void noTeX_data();
    void noTeX();
    void startSequenceOrder();
    void nurPdfSkipsSearchAndScript();
    void commandLineRoot_data();
    void commandLineRoot();
    void copySettingsFile();
};

void TestSettings::profileReader_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    // Two sections have the same name apart from case. The rows that ask for root get C:\Daten
    // from the first one, without its trailing blank, and not zweites from the second.
    const QByteArray f = "[MyPc]\r\nroot = C:\\Daten \r\nq=\"in Anfuehrung\"\r\ns='einfach'\r\n"
                         "half=\"nur vorne\r\neq=a=b\r\n\r\n[mypc]\r\nroot=zweites\r\n"
                         "[Other]\r\nroot=anders\r\n";
    QTest::newRow("section case") << f << "MYPC" << "root" << "C:\\Daten";
    QTest::newRow("key case") << f << "mypc" << "ROOT" << "C:\\Daten";
    QTest::newRow("double quotes") << f << "mypc" << "q" << "in Anfuehrung";
    QTest::newRow("single quotes") << f << "mypc" << "s" << "einfach";
    // Quotes are taken off only as a pair at both ends. A single one belongs to the value.
    QTest::newRow("one quote stays") << f << "mypc" << "half" << "\"nur vorne";
    // The line is split at its first equals sign, so "eq=a=b" gives the value a=b and paths or
    // options may hold further ones.
    QTest::newRow("after first equals") << f << "mypc" << "eq" << "a=b";
    // The key is in neither section of that name, so the default comes back. That the second
    // section does not count is seen in the rows for root.
    QTest::newRow("first occurrence only") << f << "mypc" << "missing" << "default";
    QTest::newRow("other section") << f << "other" << "root" << "anders";
    QTest::newRow("missing section") << f << "nope" << "root" << "default";
    QTest::newRow("empty file") << QByteArray() << "mypc" << "root" << "default";
}

void TestSettings::profileReader()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    const ProfileFile p = ProfileFile::fromBytes(file);
    QCOMPARE(p.readString(section, key, QStringLiteral("default")), value);
}

// Numbers may be decimal, with leading zeros, or hexadecimal after 0x or $. The text has to be a
// number as a whole: "1a" gives 0, not 1.
void TestSettings::integers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("value");
    QTest::newRow("1") << "1" << 1;
    QTest::newRow("01") << "01" << 1;
    QTest::newRow("0x1") << "0x1" << 1;
    QTest::newRow("$1") << "$1" << 1;
    QTest::newRow("2") << "2" << 2;
    QTest::newRow("abc") << "abc" << 0;
    QTest::newRow("-1") << "-1" << -1;
    QTest::newRow("0x1F") << "0x1F" << 31;
    QTest::newRow("1a") << "1a" << 0;
    QTest::newRow("empty") << "" << 0;
}

void TestSettings::integers()
{
    QFETCH(QString, text);
    QFETCH(int, value);
    const ProfileFile p = ProfileFile::fromBytes("[s]\r\nn=" + text.toLatin1() + "\r\n");
    // The default passed here is 0 as well, so the rows that expect 0 fix the result, not whether
    // it came from the default.
    QCOMPARE(p.readInteger(QStringLiteral("s"), QStringLiteral("n"), 0), value);
}

// 3000 characters go in and 2047 come out. Callers must not count on longer values surviving a
// read.
void TestSettings::longValueIsCut()
{
    const QByteArray longValue(3000, 'x');
    const ProfileFile p = ProfileFile::fromBytes("[s]\r\nk=" + longValue + "\r\n");
    QCOMPARE(p.readString(QStringLiteral("s"), QStringLiteral("k"), {}).size(), 2047);
}

void TestSettings::fileEncodings_data()
{
    QTest::addColumn<QByteArray>("file");
    // The Ü tells the encodings apart: C3 9C in UTF-8, the single byte DC in Windows-1252.
    const QString text = QStringLiteral("[PC]\r\nroot=D:\\Übungen\r\nnurPDF=1\r\n");
    QTest::newRow("UTF-16 LE with mark") << utf16le(text);
    QTest::newRow("UTF-8 without mark") << text.toUtf8();
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF") + text.toUtf8();
    // Latin-1 and Windows-1252 have the same byte for Ü, so toLatin1() serves here. DC followed by
    // b is not valid UTF-8, which sets this file apart from the unmarked UTF-8 one.
    QTest::newRow("Windows-1252") << text.toLatin1();
}

void TestSettings::fileEncodings()
{
    QFETCH(QByteArray, file);
    const ProfileFile p = ProfileFile::fromBytes(file);
    QCOMPARE(p.readString(QStringLiteral("pc"), QStringLiteral("root"), {}), QStringLiteral("D:\\Übungen"));
    // A key after the line with the umlaut is read too, to show that the lines still part
    // correctly once the text is decoded.
    QCOMPARE(p.readInteger(QStringLiteral("pc"), QStringLiteral("nurPDF"), 0), 1);
}

void TestSettings::pcSection_data()
{
    QTest::addColumn<QString>("rootValue"); // %R stands for an existing directory
    QTest::addColumn<QString>("include");
    QTest::addColumn<QString>("nurPdf");
    QTest::addColumn<QString>("expectedRoot"); // %R, or %P for the program directory
    QTest::addColumn<QString>("expectedInclude");
    QTest::addColumn<bool>("expectedNurPdf");
    // The two paths are settled in opposite ways: the root gains a delimiter at its end, Include
    // loses the one it has.
    QTest::newRow("root without delimiter") << "%R" << "/texmf/" << "1" << "%R/" << "/texmf" << true;
    QTest::newRow("root with delimiter") << "%R/" << "" << "0x1" << "%R/" << "" << true;
    // A root that does not exist is replaced by the program directory. The value 2 is a valid
    // number and still gives false, so it takes a 1 to switch nurPDF on, not just something other
    // than zero.
    QTest::newRow("root missing dir") << "%R/gibtsnicht" << "" << "2" << "%P" << "" << false;
    // The path exists but is a file, so a check for mere existence would not be enough here.
    QTest::newRow("root names a file") << "%R/datei" << "" << "abc" << "%P" << "" << false;
    QTest::newRow("root empty") << "" << "" << "01" << "%P" << "" << true;
}

void TestSettings::pcSection()
{
    QFETCH(QString, rootValue);
    QFETCH(QString, include);
    QFETCH(QString, nurPdf);
    QFETCH(QString, expectedRoot);
    QFETCH(QString, expectedInclude);
    QFETCH(bool, expectedNurPdf);
    Fixture fx;
    const QString data = fx.dir(QStringLiteral("daten"));
    fx.file(QStringLiteral("daten/datei"), "x");
    // fx.dir() gives a path without a delimiter at its end, fx.root() one with it. ReadPcSection
    // is handed the program directory with the delimiter.
    const QString program = fx.dir(QStringLiteral("prog")) + u'/';
    // The section of another PC stands first with a root of its own, so a reader that took the
    // first root in the file would be found out. The placeholders are replaced in the fetched
    // strings themselves.
    const QString ini = fx.file(QStringLiteral("prog/Zettora.ini"),
                                ("[andere]\r\nroot=/x\r\n[mypc]\r\nroot=" + rootValue.replace("%R", data)
                                 + "\r\nMikTex=/usr/bin\r\nGhostScript=-\\\r\nInclude=" + include
                                 + "\r\nnurPDF=" + nurPdf + "\r\n")
                                    .toUtf8());
    FakeDialogs dialogs;
    ProgramValues v;
    // False means that the section was found. It is asked for as MYPC while the file says mypc.
    // missingSection() covers the other result.
    QVERIFY(!ReadPcSection(ini, QStringLiteral("MYPC"), program, v, dialogs));
    QVERIFY(dialogs.shown.isEmpty());
    QCOMPARE(v.RootDir, expectedRoot.replace("%R", data).replace("%P", program));
    QCOMPARE(v.MikTexDir, QStringLiteral("/usr/bin/"));
    // The mark for a tool that was not found passes through as it is. Treated as a path, it would
    // gain a delimiter and no longer compare equal to ToolNotFound.
    QCOMPARE(v.GhostScriptDir, ToolNotFound);
    QCOMPARE(v.IncludeDir, expectedInclude);
    QCOMPARE(v.nurPDF, expectedNurPdf);
}

void TestSettings::webAuthor_data()
{
    QTest::addColumn<QByteArray>("lines"); // the section's lines after Root
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("home");
    QTest::newRow("none") << QByteArray() << QString() << QString();
    // The blank before the line end and the one after the equals sign are both dropped.
    QTest::newRow("both") << QByteArray("Autor=Dr. Ina Berg \r\nHomepage= https://schule.example/~berg\r\n")
                          << "Dr. Ina Berg" << "https://schule.example/~berg";
    QTest::newRow("any case, Windows-1252") << QByteArray("autor=J\xf6rg\r\nHOMEPAGE=/~j\r\n") << "Jörg" << "/~j";
    // Another PC's teacher is not this one.
    QTest::newRow("other section only") << QByteArray("[andere]\r\nAutor=Fremd\r\n") << QString() << QString();
}

void TestSettings::webAuthor()
{
    QFETCH(QByteArray, lines);
    QFETCH(QString, name);
    QFETCH(QString, home);
    Fixture fx;
    const QString program = fx.dir(QStringLiteral("prog")) + u'/';
    // The row's lines follow directly after root in [mypc]. A row that begins with a header of its
    // own ends that section at once, so its author belongs to the other PC.
    const QString ini = fx.file(QStringLiteral("prog/Zettora.ini"), "[mypc]\r\nroot=/\r\n" + lines);
    FakeDialogs dialogs;
    ProgramValues v;
    QVERIFY(!ReadPcSection(ini, QStringLiteral("mypc"), program, v, dialogs));
    QCOMPARE(v.AuthorName, name);
    QCOMPARE(v.AuthorHome, home);
}

// Tool directories are settled against the program directory, not against the working directory.
// The test makes no bin or gs folder, so these values are taken without the check for existence
// that Root gets.
void TestSettings::relativeToolDirectoriesAreTheProgramsOwn_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected"); // %P: the program directory, %F: the fixture root

    QTest::newRow("relative") << "bin/" << "%Pbin/";
    QTest::newRow("relative without delimiter") << "bin" << "%Pbin/";
    // prog/../gs has to come out as gs/ beside prog, with the dots resolved, because the strings
    // are compared literally.
    QTest::newRow("dot dot") << "../gs" << "%Fgs/";
    QTest::newRow("absolute stays") << "/usr/bin" << "/usr/bin/";
    QTest::newRow("not found mark stays") << "-\\" << "-\\";
    // An empty value must not be taken as a relative path, or it would turn into the program
    // directory itself.
    QTest::newRow("empty stays") << "" << "";
}

void TestSettings::relativeToolDirectoriesAreTheProgramsOwn()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    Fixture fx;
    const QString program = fx.dir(QStringLiteral("prog")) + u'/';
    // Both tools get the same value, so one table shows that they follow the same rule.
    const QString ini = fx.file(QStringLiteral("prog/Zettora.ini"),
                                ("[mypc]\r\nMikTex=" + value + "\r\nGhostScript=" + value + "\r\n").toUtf8());
    FakeDialogs dialogs;
    ProgramValues v;
    QVERIFY(!ReadPcSection(ini, QStringLiteral("mypc"), program, v, dialogs));
    expected.replace("%P", program).replace("%F", fx.root());
    QCOMPARE(v.MikTexDir, expected);
    QCOMPARE(v.GhostScriptDir, expected);
}

void TestSettings::missingSection()
{
    Fixture fx;
    const QString program = fx.dir(QStringLiteral("prog")) + u'/';
    FakeDialogs dialogs;
    ProgramValues v;
    // No file was made at all, and the outcome is that of a file without the section: true is
    // returned, one message is shown, the root is the program directory and the rest stays unset.
    QVERIFY(ReadPcSection(program + SettingsFileName, QStringLiteral("MYPC"), program, v, dialogs));
    QCOMPARE(dialogs.messages(),
             QStringList{QStringLiteral("Für den PC MYPC gibt es keine Voreinstellungen in der ini-Datei.")});
    QCOMPARE(v.RootDir, program);
    QVERIFY(v.MikTexDir.isEmpty());
    QVERIFY(!v.nurPDF);
}

void TestSettings::offerAppendsToExistingFile()
{
    Fixture fx;
    // The Root line ends in LF alone and the last line has no end. The expected bytes show both
    // with CR LF; without an end on the last line, whatever is appended would run on behind
    // nurPDF=0.
    const QString ini = fx.file(QStringLiteral("Zettora.ini"), "[andererPC]\r\nRoot=/x\nnurPDF=0");
    const QString data = fx.dir(QStringLiteral("Sammlung"));
    FakeDialogs dialogs;
    // Answers are set before the call. With no confirm answer loaded the offer counts as declined,
    // as in offerDeclined(), and with no folder answer the chooser counts as cancelled, as in
    // offerCancelledChooser().
    dialogs.confirmAnswers = {true};
    dialogs.folderAnswers = {data};
    ProgramValues v;
    v.RootDir = fx.root();
    v.MikTexDir = QStringLiteral("/usr/bin/");
    v.GhostScriptDir = ToolNotFound;
    FirstRunOffer(ini, QStringLiteral("MYPC"), v, dialogs);
    QCOMPARE(dialogs.texts(Kind::Confirm), QStringList{Texts::OfferSettingsFile()});
    QCOMPARE(dialogs.texts(Kind::ChooseFolder), QStringList{QStringLiteral("Datenverzeichnis wählen...")});
    QCOMPARE(dialogs.messages(), QStringList{QStringLiteral("Zettora.ini wurde geschrieben")});
    QCOMPARE(readAll(ini), QByteArray("[andererPC]\r\nRoot=/x\r\nnurPDF=0\r\n\r\n[MYPC]\r\nRoot=")
                               + data.toUtf8()
                               + "\r\nMikTex=/usr/bin/\r\nGhostScript=-\\\r\nInclude=\r\nnurPDF=0\r\n");
    // The file gets the folder as it was chosen, while the value in memory gets the delimiter that
    // the rest of the program builds its paths on.
    QCOMPARE(v.RootDir, data + u'/');
    // The offer's question uses LF CR between its lines.
    QVERIFY(Texts::OfferSettingsFile().contains(QStringLiteral("Zettora.ini\n\roder")));
}

// The folder's Ü has to arrive as the single byte DC. The expected literal is split behind \xDC
// because b is a hex digit and would otherwise be drawn into the escape.
void TestSettings::offerWritesNewFile()
{
    Fixture fx;
    const QString ini = fx.root() + QStringLiteral("Zettora.ini");
    const QString data = fx.dir(QStringLiteral("Übungen"));
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    dialogs.folderAnswers = {data};
    ProgramValues v;
    FirstRunOffer(ini, QStringLiteral("PC1"), v, dialogs);
    // A new file is Windows-1252 without a mark.
    QCOMPARE(readAll(ini), QByteArray("[PC1]\r\nRoot=") + fx.root().toLatin1() + "\xDC" "bungen"
                               + "\r\nMikTex=\r\nGhostScript=\r\nInclude=\r\nnurPDF=0\r\n");
}

// Yes to the offer, but no folder: the section is written without a Root line, not with an empty
// one, and the root held in memory stays as it was.
void TestSettings::offerCancelledChooser()
{
    Fixture fx;
    const QString ini = fx.root() + QStringLiteral("Zettora.ini");
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    ProgramValues v;
    v.RootDir = QStringLiteral("/prog/");
    FirstRunOffer(ini, QStringLiteral("PC1"), v, dialogs);
    QCOMPARE(readAll(ini), QByteArray("[PC1]\r\nMikTex=\r\nGhostScript=\r\nInclude=\r\nnurPDF=0\r\n"));
    QCOMPARE(v.RootDir, QStringLiteral("/prog/"));
}

// With no answer loaded the offer is declined, and then neither the folder chooser nor the file
// may appear.
void TestSettings::offerDeclined()
{
    Fixture fx;
    const QString ini = fx.root() + QStringLiteral("Zettora.ini");
    FakeDialogs dialogs;
    ProgramValues v;
    FirstRunOffer(ini, QStringLiteral("PC1"), v, dialogs);
    QVERIFY(!QFile::exists(ini));
    QCOMPARE(dialogs.texts(Kind::ChooseFolder).size(), 0);
}

void TestSettings::offerWithUnsetPcName()
{
    Fixture fx;
    const QString program = fx.root();
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    ProgramValues v;
    // Read first, then offer, as at a real start. An unset name is no error in either step: the
    // message has a gap where the name would be, and the section is written as [].
    QVERIFY(ReadPcSection(program + SettingsFileName, QString(), program, v, dialogs));
    FirstRunOffer(program + SettingsFileName, QString(), v, dialogs);
    // The first message is the one from reading. The offer adds its own after it.
    QCOMPARE(dialogs.messages().first(),
             QStringLiteral("Für den PC  gibt es keine Voreinstellungen in der ini-Datei."));
    QVERIFY(readAll(program + SettingsFileName).startsWith("[]\r\n"));
}

void TestSettings::offerKeepsUtf16File()
{
    Fixture fx;
    const QString ini = fx.file(QStringLiteral("Zettora.ini"), utf16le(QStringLiteral("[A]\r\nRoot=Ä\r\n")));
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    ProgramValues v;
    FirstRunOffer(ini, QStringLiteral("B"), v, dialogs);
    // The new section is in the encoding of the file, and the mark stands once at the start. Bytes
    // of another encoding appended here would make the file unreadable from that point on.
    QCOMPARE(readAll(ini),
             utf16le(QStringLiteral("[A]\r\nRoot=Ä\r\n\r\n[B]\r\nMikTex=\r\nGhostScript=\r\nInclude=\r\nnurPDF=0\r\n")));
}

void TestSettings::offerUnwritableFile()
{
    Fixture fx;
    // A directory where the file should be: the write fails for root as well.
    const QString ini = fx.dir(QStringLiteral("Zettora.ini"));
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    dialogs.folderAnswers = {fx.root()};
    ProgramValues v;
    // The folder nix was not made, so the file cannot be created there. One message tells of it,
    // and the call returns normally with the values still in v.
    FirstRunOffer(fx.root() + QStringLiteral("nix/Zettora.ini"), QStringLiteral("PC"), v, dialogs);
    QCOMPARE(dialogs.messages().size(), 1);
    QVERIFY(dialogs.messages().first().startsWith(QStringLiteral("Zettora.ini konnte nicht geschrieben werden:\r\n")));
    QVERIFY(dialogs.messages().first().size() > 45); // the system's reason follows
    QVERIFY(!v.RootDir.isEmpty()); // the values held stay for the rest of the start
    Q_UNUSED(ini);
}

// Lines that the offer does not change have to be copied as bytes. Decoding and encoding them
// again would turn a lone DC in a UTF-8 file into a replacement character and spoil another PC's
// folder.
void TestSettings::offerKeepsUntouchedLinesByteForByte_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QByteArray>("after");

    // A stray Windows-1252 byte in another PC's section of a UTF-8 file.
    const QByteArray other("\xEF\xBB\xBF[A]\r\nRoot=/daten/\xDC" "bungen\r\nInclude=/inc\xE4\r\n");
    QTest::newRow("new section appended") << other << "B"
                                          << other + "\r\n[B]\r\nMikTex=/tex/\r\nGhostScript=/gs/\r\nInclude=\r\nnurPDF=0\r\n";
    // The MikTex line is replaced where it stands and the missing GhostScript is added at the end
    // of the section. The existing nurPDF and the unknown x stay, and no Include line is added,
    // unlike in a new section.
    QTest::newRow("own section updated")
        << QByteArray(other + "[b]\r\nnurPDF=0\r\nMikTex=-\\\r\nx=\xFF\r\n") << "B"
        << QByteArray(other + "[b]\r\nnurPDF=0\r\nMikTex=/tex/\r\nx=\xFF\r\nGhostScript=/gs/\r\n");
    // The bytes 81 and 8D have no character assigned in Windows-1252, so they are a hard case for
    // code that goes through text.
    QTest::newRow("Windows-1252 file")
        << QByteArray("[A]\r\nRoot=\x81\x8D\r\n") << "B"
        << QByteArray("[A]\r\nRoot=\x81\x8D\r\n\r\n[B]\r\nMikTex=/tex/\r\nGhostScript=/gs/\r\nInclude=\r\nnurPDF=0\r\n");
}

void TestSettings::offerKeepsUntouchedLinesByteForByte()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, pc);
    QFETCH(QByteArray, after);
    Fixture fx;
    const QString ini = fx.file(QStringLiteral("Zettora.ini"), before);
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    ProgramValues v;
    v.MikTexDir = QStringLiteral("/tex/");
    v.GhostScriptDir = QStringLiteral("/gs/");
    // No folder answer is loaded, so the chooser is cancelled and none of the expected files gains
    // a Root line for the new values.
    FirstRunOffer(ini, pc, v, dialogs);
    QCOMPARE(dialogs.messages(), QStringList{Texts::SettingsWritten});
    QCOMPARE(readAll(ini), after);
}

void TestSettings::dataFolderWithLineBreakIsRefused_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<bool>("thenChosen"); // a good folder follows, or the chooser is cancelled
    // Written as it is, this folder name would end the Root line early and leave nurPDF=1 as a
    // setting on a line of its own.
    QTest::newRow("line feed, then a good folder") << "/srv/neu\nnurPDF=1" << true;
    QTest::newRow("carriage return, then cancel") << "/srv/neu\rnurPDF=1" << false;
}

void TestSettings::dataFolderWithLineBreakIsRefused()
{
    QFETCH(QString, refused);
    QFETCH(bool, thenChosen);
    Fixture fx;
    const QString ini = fx.root() + QStringLiteral("Zettora.ini");
    const QString data = fx.dir(QStringLiteral("Sammlung"));
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    // The refused folder comes first. Without a second entry the repeated question finds no answer
    // left and counts as cancelled.
    dialogs.folderAnswers = {refused};
    if (thenChosen)
        dialogs.folderAnswers << data;
    ProgramValues v;
    v.RootDir = QStringLiteral("/prog/");
    FirstRunOffer(ini, QStringLiteral("PC"), v, dialogs);

    QCOMPARE(dialogs.messages(), (QStringList{Texts::DataFolderWithLineBreak, Texts::SettingsWritten}));
    // A refusal leads back to the chooser, so it is opened twice in both rows.
    QCOMPARE(dialogs.texts(Kind::ChooseFolder).size(), 2);
    const QByteArray root = thenChosen ? "Root=" + data.toUtf8() + "\r\n" : QByteArray();
    QCOMPARE(readAll(ini), "[PC]\r\n" + root + "MikTex=\r\nGhostScript=\r\nInclude=\r\nnurPDF=0\r\n");
    QCOMPARE(v.RootDir, thenChosen ? data + u'/' : QStringLiteral("/prog/"));
    const ProfileFile read = ProfileFile::load(ini);
    // The default 7 tells the cases apart: 0 is the value written, 1 would come from the refused
    // folder name and 7 would mean that the key is missing.
    QCOMPARE(read.readInteger(QStringLiteral("PC"), QStringLiteral("nurPDF"), 7), 0);
}

void TestSettings::pcNameThatCannotBeASectionName_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("pc");
    QTest::addColumn<QString>("section"); // empty: no section can be written

    // A closing bracket would end the header early, so it becomes an underscore, as does the line
    // break below. Blanks around the name are dropped, since "[ pc ]" and "[pc]" could otherwise
    // be taken for different PCs.
    QTest::newRow("closing bracket") << QByteArray() << "a]b" << "a_b";
    QTest::newRow("blanks around") << QByteArray() << " pc " << "pc";
    QTest::newRow("line break") << QByteArray() << "zwei\nZeilen" << "zwei_Zeilen";
    QTest::newRow("only a bracket") << QByteArray("[x]\r\n") << "]" << "_";
    // A UTF-8 file stays UTF-8, and the reader takes it as that: the name reads back.
    QTest::newRow("umlaut in a UTF-8 file") << QByteArray("\xEF\xBB\xBF[x]\r\n") << "Müller" << "Müller";
}

void TestSettings::pcNameThatCannotBeASectionName()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, pc);
    QFETCH(QString, section);
    Fixture fx;
    const QString program = fx.dir(QStringLiteral("prog")) + u'/';
    const QString ini = program + SettingsFileName;
    // An empty array means that the first start finds no file and has to create it.
    if (!before.isEmpty())
        fx.file(QStringLiteral("prog/Zettora.ini"), before);

    // Two starts, Yes to every offer.
    QByteArray afterFirst;
    // Dialogs and sequence are made anew for each start, so the file is what carries over. That
    // makes the second round a test of whether the written name is found again.
    for (int start = 0; start < 2; ++start) {
        FakeDialogs dialogs;
        // More answers than a start needs do no harm; too few would turn a later offer into a No.
        dialogs.confirmAnswers = {true, true, true};
        StartSequence sequence({program, pc}, dialogs);
        sequence.run();
        if (start == 0) {
            afterFirst = readAll(ini);
            if (section.isEmpty()) {
                QCOMPARE(dialogs.messages().last(),
                         Texts::SettingsNotWritten(Texts::SectionNotReadable(pc)));
                QCOMPARE(afterFirst, before);
            } else {
                QCOMPARE(dialogs.messages().last(), Texts::SettingsWritten);
                QVERIFY(afterFirst.contains("[" + section.toUtf8() + "]\r\n"));
            }
        } else {
            // Found at the second start, or refused again: the file never grows.
            QCOMPARE(readAll(ini), afterFirst);
            // The changed name has to be used for reading as well: a PC called a]b must look for
            // [a_b]. If it looked for its raw name, the message would come back at this start.
            QCOMPARE(dialogs.messages().contains(Texts::NoSectionForPc(pc)), section.isEmpty());
        }
    }
}

void TestSettings::offerUpdatesExistingSection()
{
    // The section exists; only an accepted tool search made the offer.
    Fixture fx;
    const QString ini = fx.file(QStringLiteral("Zettora.ini"),
                                "[A]\r\nMikTex=/a/\r\n\r\n[pc]\r\nroot=/daten\r\nmiktex=-\\\r\n"
                                "Include=/inc\r\nnurPDF=0\r\n\r\n[B]\r\nx=1\r\n");
    FakeDialogs dialogs;
    dialogs.confirmAnswers = {true};
    ProgramValues v;
    v.MikTexDir = QStringLiteral("/usr/bin/");
    v.GhostScriptDir = QStringLiteral("/opt/gs/");
    FirstRunOffer(ini, QStringLiteral("PC"), v, dialogs);
    // The header keeps its spelling pc although the name given is PC, and the miktex line is
    // replaced by one spelled MikTex. GhostScript goes before the blank line, which therefore
    // still divides the section from [B].
    QCOMPARE(readAll(ini), QByteArray("[A]\r\nMikTex=/a/\r\n\r\n[pc]\r\nroot=/daten\r\nMikTex=/usr/bin/\r\n"
                                      "Include=/inc\r\nnurPDF=0\r\nGhostScript=/opt/gs/\r\n\r\n[B]\r\nx=1\r\n"));
    // Fresh values are used for reading back, so the directories compared can only come from the
    // file.
    ProgramValues read;
    QVERIFY(!ReadPcSection(ini, QStringLiteral("PC"), fx.root(), read, dialogs));
    QCOMPARE(read.MikTexDir, QStringLiteral("/usr/bin/"));
    QCOMPARE(read.GhostScriptDir, QStringLiteral("/opt/gs/"));
}

void TestSettings::noTeX_data()
{
    QTest::addColumn<QString>("miktex");
    QTest::addColumn<QString>("gs");
    QTest::addColumn<bool>("nurPdf");
    QTest::addColumn<bool>("noTeX");
    // Empty means that nothing is known about the tools, which is not the same as not found, and
    // so it does not switch TeX off.
    QTest::newRow("both empty") << "" << "" << false << false;
    QTest::newRow("tex not found") << "-\\" << "/usr/bin/" << false << true;
    QTest::newRow("gs not found") << "/usr/bin/" << "-\\" << false << true;
    QTest::newRow("pdf only") << "/usr/bin/" << "/usr/bin/" << true << true;
}

void TestSettings::noTeX()
{
    QFETCH(QString, miktex);
    QFETCH(QString, gs);
    QFETCH(bool, nurPdf);
    QFETCH(bool, noTeX);
    ProgramValues v;
    v.MikTexDir = miktex;
    v.GhostScriptDir = gs;
    v.nurPDF = nurPdf;
    // Works on the three fields set above: a not-found mark in either directory or nurPDF is
    // enough on its own.
    SettleNoTeX(v);
    QCOMPARE(v.noTeX, noTeX);
}

namespace {

// Logs the call and leaves the values alone. The accept flag is returned as the search's result.
// The log is held by reference and shared with the writer, so that the order between the two can
// be seen; it has to outlive both.
struct RecordingSearch : StartSequence::ToolSearch {
    QStringList &log;
    bool accept;
    RecordingSearch(QStringList &l, bool a) : log(l), accept(a) {}
    bool searchTools(ProgramValues &, Dialogs &) override
    {
        log << QStringLiteral("search");
        return accept;
    }
};

struct RecordingWriter : StartSequence::ScriptWriter {
    QStringList &log;
    explicit RecordingWriter(QStringList &l) : log(l) {}
    void writeScript(const ProgramValues &, Dialogs &) override { log << QStringLiteral("script"); }
};

} // namespace

void TestSettings::startSequenceOrder()
{
    Fixture fx;
    FakeDialogs dialogs;
    QStringList log;
    RecordingSearch search(log, false);
    RecordingWriter writer(log);
    // Search and writer are handed over as plain pointers to locals of this test. They are set
    // before run(), which is where they are called.
    StartSequence start({fx.root(), QStringLiteral("PC")}, dialogs);
    start.setToolSearch(&search);
    start.setScriptWriter(&writer);
    const ProgramValues v = start.run();
    // Missing section: message, search, offer (declined), then the script.
    QCOMPARE(log, QStringList({"search", "script"}));
    // The search was not accepted, and the offer comes all the same because the section is
    // missing. The two entries also show that no folder chooser followed the No.
    QCOMPARE(dialogs.shown.size(), 2);
    QCOMPARE(dialogs.shown.at(0).kind, Kind::Message);
    QCOMPARE(dialogs.shown.at(1).kind, Kind::Confirm);
    QCOMPARE(v.RootDir, fx.root());
    // The tool directories are still empty, which does not count as not found.
    QVERIFY(!v.noTeX);
    QVERIFY(!QFile::exists(fx.root() + SettingsFileName));
}

void TestSettings::nurPdfSkipsSearchAndScript()
{
    Fixture fx;
    fx.file(QStringLiteral("Zettora.ini"), "[PC]\r\nnurPDF=1\r\n");
    FakeDialogs dialogs;
    QStringList log;
    // Would accept if it were asked, so the empty log below shows that nurPDF=1 skips the search
    // itself and not merely its result.
    RecordingSearch search(log, true);
    RecordingWriter writer(log);
    StartSequence start({fx.root(), QStringLiteral("pc")}, dialogs);
    start.setToolSearch(&search);
    start.setScriptWriter(&writer);
    const ProgramValues v = start.run();
    QVERIFY(log.isEmpty());
    QVERIFY(dialogs.shown.isEmpty());
    // Follows from nurPDF alone, as in the last row of noTeX_data().
    QVERIFY(v.noTeX);
}

void TestSettings::commandLineRoot_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("root");
    QTest::newRow("no file") << QByteArray() << "/prog/";
    QTest::newRow("no key") << QByteArray("[Paths]\r\n") << "/prog/";
    // A relative root gains its delimiter but stays relative, unlike the tool directories in a
    // PC's section. The last line also lacks a line end and is read nevertheless.
    QTest::newRow("relative") << QByteArray("[paths]\r\nRoot=daten") << "daten/";
    // A key that is present but empty gives an empty root. The default is for a missing key, so
    // the two must not be merged.
    QTest::newRow("empty value") << QByteArray("[Paths]\r\nroot=\r\n") << "";
    QTest::newRow("pc sections ignored") << QByteArray("[PC]\r\nroot=/x\r\n") << "/prog/";
}

void TestSettings::commandLineRoot()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, root);
    Fixture fx;
    // A null array stands for no file, which isNull() tells from an array that is merely empty.
    const QString ini = file.isNull() ? fx.root() + SettingsFileName
                                      : fx.file(QStringLiteral("Zettora.ini"), file);
    QCOMPARE(ReadCommandLineRoot(ini, QStringLiteral("/prog/")), root);
}

void TestSettings::copySettingsFile()
{
    Fixture fx;
    const QString path = fx.root() + SettingsFileName;
    QVERIFY(WriteCopySettings(path, nullptr));
    // The [Paths] section is written without a root, so ReadCommandLineRoot() falls back to its
    // default for such a file, as in the "no key" row above.
    QCOMPARE(readAll(path), QByteArray("[Paths]\r\n\r\n[Options]\r\nnurPDF=1\r\n"));
}

// Runs the tests without an application object, which is enough for files and values. A test that
// needs widgets would not work here. The moc file is included below because the class is declared
// in this .cpp.
QTEST_APPLESS_MAIN(TestSettings)
#include "tst_settings.moc"
