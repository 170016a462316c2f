/*
 * Exercises the reading, decoding, encoding and saving of text files, from single byte sequences
 * up to saves on a full disk or as another user. Qt Test calls a function's _data() partner first
 * and then the function once per row, so the tables hold inputs and expected results while the
 * functions hold the steps. File tests build their own Fixture folder, so no row depends on what
 * an earlier one left behind; the scratch state folder is shared by the whole run. Helpers in the
 * unnamed namespaces record a file's status, change its owner and run a save under another user.
 * Rows that need root or a mounted disk are skipped where the system refuses.
 */
#include "support/fixture.h"
#include "support/testtools.h"
#include "util/editorfile.h"
#include "util/stringutil.h"
#include "util/saverecovery.h"
#include "util/textfile.h"
#include "util/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

#include <grp.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Lets a TextEncoding travel in a QVariant, which is how the data tables store a column and how
// QFETCH takes it out again.
Q_DECLARE_METATYPE(TextEncoding)

class TestTextFile : public QObject
{
    Q_OBJECT
    ScratchStateFolder m_state;

private slots:
    // Runs once before the other slots. If it fails, Qt Test runs none of them, so no save is
    // tried without a usable state folder.
    void initTestCase() { QVERIFY(m_state.isValid()); }
    void roundTrip_data();
    void roundTrip();
    void leadingFeffIsText_data();
    void leadingFeffIsText();
    void detectsEncoding_data();
    void detectsEncoding();
    void firstLineOfPartialRead();
    void firstLineOfNoRegularFile_data();
    void firstLineOfNoRegularFile();
    void lineEnds_data();
    void lineEnds();
    void ansiUnmappable();
    void firstLine_data();
    void firstLine();
    void safeWriteKeepsOldFileOnFailure();
    void safeWriteKeepsPermissions();

    void readsOnlyRegularFiles_data();
    void readsOnlyRegularFiles();
    void losslessDecoding_data();
    void losslessDecoding();
    void untouchedLinesKeepTheirBytes();
    void savingKeepsWhatTheFileWas_data();
    void savingKeepsWhatTheFileWas();
    void savingAsAnotherGroupMember_data();
    void savingAsAnotherGroupMember();
    void fullDiskGivesTheSystemsReason_data();
    void fullDiskGivesTheSystemsReason();
    void backupOfAnInterruptedSaveStays();
    void inPlaceSaveInAFolderThatTakesNoFile_data();
    void inPlaceSaveInAFolderThatTakesNoFile();
    void editorFileNoticesChangesOnDisk_data();
    void editorFileNoticesChangesOnDisk();
    void savingKeepsLineEnds_data();
    void savingKeepsLineEnds();
};

// Hex escapes are closed by splitting the literal, as in "\xDC" "bung": b is a hexadecimal digit,
// and without the split the compiler would read it as part of the escape.
void TestTextFile::roundTrip_data()
{
    // QFETCH finds a value by column name and type, so a renamed or retyped column must change in
    // the test function as well.
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("secondLine");
    // "Übung" / "Lösung ä€" in each encoding, CR LF after every line.
    QTest::newRow("windows-1252")
        << QByteArray("\xDC" "bung\r\nL\xF6sung \xE4\x80\r\n") << TextEncoding::Ansi
        << QStringLiteral("Lösung ä€");
    QTest::newRow("utf-8 bom")
        << QByteArray("\xEF\xBB\xBF\xC3\x9C" "bung\r\nL\xC3\xB6sung \xC3\xA4\xE2\x82\xAC\r\n")
        << TextEncoding::Utf8 << QStringLiteral("Lösung ä€");
    // The length is given because the text is full of zero bytes, and a plain literal would end at
    // the first one. It adds up as 2 bytes of mark, 10 for the first word, 18 for the nine
    // characters of the second line and 4 for each of the two line ends: 38.
    QTest::newRow("utf-16le bom")
        << QByteArray("\xFF\xFE\xDC\x00" "b\0u\0n\0g\0\r\0\n\0L\0\xF6\0s\0u\0n\0g\0 \0\xE4\0\xAC\x20\r\0\n\0",
                      38)
        << TextEncoding::Utf16LE << QStringLiteral("Lösung ä€");
    QTest::newRow("utf-16be bom")
        << QByteArray("\xFE\xFF\x00\xDC\0b\0u\0n\0g\0\r\0\n\0L\0\xF6\0s\0u\0n\0g\0 \0\xE4\x20\xAC\0\r\0\n",
                      38)
        << TextEncoding::Utf16BE << QStringLiteral("Lösung ä€");
    QTest::newRow("utf-8 without mark")
        << QByteArray("\xC3\x9C" "bung\r\nL\xC3\xB6sung \xC3\xA4\xE2\x82\xAC\r\n")
        << TextEncoding::Utf8NoMark << QStringLiteral("Lösung ä€");
}

// The rows show the order of the decision: a mark settles the encoding; without one, bytes that
// form valid UTF-8 and go beyond ASCII are UTF-8 without mark; everything else, pure ASCII and
// empty input included, is Ansi.
void TestTextFile::detectsEncoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("text");
    QTest::newRow("pure ascii") << QByteArray("\\section{Folgen}\r\n") << TextEncoding::Ansi
                                << QStringLiteral("\\section{Folgen}\r\n");
    QTest::newRow("empty") << QByteArray() << TextEncoding::Ansi << QString();
    QTest::newRow("windows-1252 umlauts") << QByteArray("Gr\xF6\xDF" "e \xE4\xFC") << TextEncoding::Ansi
                                          << QStringLiteral("Größe äü");
    // A capital umlaut starts a UTF-8 sequence; the letter after it does not continue it.
    QTest::newRow("windows-1252 that starts like utf-8") << QByteArray("\xC4rger \xDC" "ber") << TextEncoding::Ansi
                                                       << QStringLiteral("Ärger Über");
    // The price of the rule: "Ä" right before "€" is a valid UTF-8 pair; German text
    // practically never holds it.
    QTest::newRow("the rare 1252 pair that is utf-8") << QByteArray("\xC4\x80") << TextEncoding::Utf8NoMark
                                                      << QStringLiteral("\u0100");
    // C3 B6 and C3 9F are both complete pairs, so the whole input is valid UTF-8 and no byte is
    // left to argue for Windows-1252.
    QTest::newRow("valid utf-8") << QByteArray("Gr\xC3\xB6\xC3\x9F" "e") << TextEncoding::Utf8NoMark
                                 << QStringLiteral("Größe");
    QTest::newRow("utf-8 beyond latin-1") << QByteArray("\xE2\x82\xAC \xF0\x9F\x98\x80")
                                          << TextEncoding::Utf8NoMark << QStringLiteral("€ \U0001F600");
    // One bad byte decides for the whole input. DF opens a two-byte sequence but "e" cannot
    // continue it, so the valid pair C3 B6 before it is also read as Windows-1252 and becomes two
    // characters.
    QTest::newRow("utf-8 with a stray byte") << QByteArray("Gr\xC3\xB6\xDF" "e") << TextEncoding::Ansi
                                             << QStringLiteral("GrÃ¶ße");
    // The last C3 has no byte after it. For a complete input that is invalid UTF-8;
    // firstLineOfPartialRead covers the case where the rest was merely not read yet.
    QTest::newRow("utf-8 cut inside a sequence") << QByteArray("L\xC3\xB6sung \xC3") << TextEncoding::Ansi
                                                 << QStringLiteral("LÃ¶sung Ã");
    // C0 AF would spell "/" in two bytes, though it fits in one. UTF-8 forbids such longer
    // spellings, so a decoder that only checks the bit patterns of lead and continuation bytes
    // would fail here.
    QTest::newRow("overlong form is no utf-8") << QByteArray("\xC0\xAF") << TextEncoding::Ansi
                                               << QStringLiteral("À¯");
    // ED A0 80 has the shape of a three-byte sequence but yields U+D800, half of a surrogate pair,
    // which UTF-8 may not encode. As Windows-1252 the middle byte is a no-break space.
    QTest::newRow("encoded surrogate is no utf-8") << QByteArray("\xED\xA0\x80") << TextEncoding::Ansi
                                                   << QStringLiteral("í\u00A0€");
    QTest::newRow("mark wins") << QByteArray("\xEF\xBB\xBF\xC3\xB6") << TextEncoding::Utf8 << QStringLiteral("ö");
}

void TestTextFile::detectsEncoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, text);
    // Starts from an encoding that no row expects, so a decoder that leaves the output parameter
    // alone fails the comparison below.
    TextEncoding found = TextEncoding::Utf16BE;
    QCOMPARE(DecodeText(bytes, &found), text);
    QCOMPARE(found, encoding);
    // Every encoding the decoder picks gives the bytes back.
    QCOMPARE(EncodeText(text, found), bytes);
}

// The second argument of FirstLineOfBytes tells whether the bytes are the whole file. It changes
// how an unfinished sequence at the end counts: ignored for a partial read, proof against UTF-8
// for a complete one.
void TestTextFile::firstLineOfPartialRead()
{
    // A label in UTF-8 whose read ends inside a later sequence still reads as UTF-8.
    const QByteArray start("Gr\xC3\xB6\xC3\x9F" "en\r\nzweite Zeile \xC3");
    // Reports whether a line end was found within the bytes given, which tells a finished first
    // line from one that may go on after them.
    bool ended = false;
    QCOMPARE(FirstLineOfBytes(start, false, &ended), QStringLiteral("Größen"));
    QVERIFY(ended);
    // The whole file decides as the whole file.
    QCOMPARE(FirstLineOfBytes(start, true), QStringLiteral("GrÃ¶Ã\u0178en"));
    // With the flag set, the lone C3 in the second line turns even the first line into
    // Windows-1252, as compared above. What follows repeats the partial case through a real file.
    Fixture fx;
    QByteArray big("Gr\xC3\xB6\xC3\x9F" "en\r\n");
    big.append(QByteArray(70 * 1024, 'x'));
    // Puts the two bytes of "ä" at offsets 65535 and 65536, so that the first 64 KiB of the file
    // end between them. Reading just that much must not make the label at the start fall back to
    // Windows-1252.
    big.insert(64 * 1024 - 1, "\xC3\xA4");
    QCOMPARE(ReadFirstLine(fx.file(QStringLiteral("big.diz"), big)), QStringLiteral("Größen"));
}

void TestTextFile::firstLineOfNoRegularFile_data()
{
    QTest::addColumn<QString>("kind");
    // An empty file and a missing one both give an empty line; this flag is what tells them apart.
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("line");
    QTest::newRow("label") << "file" << true << QStringLiteral("Titel");
    QTest::newRow("empty file") << "empty" << true << QString();
    QTest::newRow("missing") << "missing" << false << QString();
    QTest::newRow("directory") << "dir" << false << QString();
    QTest::newRow("FIFO without a writer") << "fifo" << false << QString();
    QTest::newRow("link to a FIFO") << "fifolink" << false << QString();
}

// Descriptions and link lines come with the collection: whatever stands in their
// place, reading the first line returns at once.
void TestTextFile::firstLineOfNoRegularFile()
{
    QFETCH(QString, kind);
    QFETCH(bool, readable);
    QFETCH(QString, line);
    Fixture fx;
    const QString path = fx.root() + QStringLiteral("Aufgabe.diz");
    const QString fifo = fx.root() + QStringLiteral("pipe");
    // The pipe is made for every row, and the FIFO rows then rename or link it. Nobody ever opens
    // it for writing, so a plain blocking open for reading would hang the test instead of failing
    // it.
    QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    if (kind == QLatin1String("file"))
        fx.file(QStringLiteral("Aufgabe.diz"), "Titel\r\nmehr\r\n");
    else if (kind == QLatin1String("empty"))
        fx.file(QStringLiteral("Aufgabe.diz"));
    else if (kind == QLatin1String("dir"))
        fx.dir(QStringLiteral("Aufgabe.diz"));
    else if (kind == QLatin1String("fifo"))
        QVERIFY(QFile::rename(fifo, path));
    else if (kind == QLatin1String("fifolink"))
        QVERIFY(QFile::link(fifo, path));
    // Starts as the opposite of the expected value, so the comparison below also proves that
    // ReadFirstLine sets it, on success as well as on failure.
    bool ok = !readable;
    QCOMPARE(ReadFirstLine(path, &ok), line);
    QCOMPARE(ok, readable);
}

// Reads a file into lines and writes them to a second file, which must match byte for byte. That
// holds only if the encoding, including whether a mark was present, is carried in TextLines along
// with the text.
void TestTextFile::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, secondLine);
    Fixture fx;
    const QString path = fx.file(QStringLiteral("t.txt"), bytes);
    TextLines text;
    QVERIFY(ReadTextLines(path, text));
    QCOMPARE(text.encoding, encoding);
    QCOMPARE(text.lines, QStringList({QStringLiteral("Übung"), secondLine}));
    const QString out = fx.root() + QStringLiteral("out.txt");
    QVERIFY(WriteTextLines(out, text));
    QCOMPARE(readAll(out), bytes);
}

void TestTextFile::leadingFeffIsText_data()
{
    QTest::addColumn<TextEncoding>("encoding");
    QTest::newRow("utf-8") << TextEncoding::Utf8;
    QTest::newRow("utf-16le") << TextEncoding::Utf16LE;
    QTest::newRow("utf-16be") << TextEncoding::Utf16BE;
}

void TestTextFile::leadingFeffIsText()
{
    // Text that begins with U+FEFF, saved behind the byte-order mark: only the mark
    // is the file's, the character after it is the text's.
    QFETCH(TextEncoding, encoding);
    // In UTF-8 the encoded text begins with EF BB BF twice, once as the mark and once as the
    // character. A decoder that strips every leading U+FEFF, or a library converter that drops one
    // more by itself, would lose the second.
    const QString text = QStringLiteral("\uFEFFAufgabe");
    const QByteArray bytes = EncodeText(text, encoding);
    TextEncoding found;
    QCOMPARE(DecodeText(bytes, &found), text);
    QCOMPARE(found, encoding);
    QVERIFY(DecodesLosslessly(bytes));

    Fixture fx;
    TextLines lines;
    lines.encoding = encoding;
    // The same text stands on both lines, so the character is checked right behind the mark and
    // also at the start of a line where no mark can be.
    lines.lines = QStringList{text, text};
    const QString path = fx.root() + QStringLiteral("t.txt");
    QVERIFY(WriteTextLines(path, lines));
    TextLines again;
    QVERIFY(ReadTextLines(path, again));
    QCOMPARE(again.lines, lines.lines);
    QCOMPARE(again.encoding, encoding);
    QCOMPARE(ReadFirstLine(path), text);
}

// A line end closes a line and does not open a new one, so "a\nb\n" has two lines and an empty
// file has none. A last line without an end still counts.
void TestTextFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("cr") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("mixed, no final end") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
    // Only CR followed by LF is a pair. In the reverse order LF ends "a" and CR then ends an empty
    // line, which gives three lines.
    QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx") << QStringList{"", "", "x"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestTextFile::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(SplitLines(DecodeText(bytes, nullptr)), lines);
}

void TestTextFile::ansiUnmappable()
{
    // The euro sign has a place in Windows-1252, the byte 80. The Cyrillic letter and the check
    // mark have none and each become one question mark, so encoding as Ansi can lose text without
    // failing.
    QCOMPARE(EncodeText(QStringLiteral("a€bЖc✓"), TextEncoding::Ansi), QByteArray("a\x80" "b?c?"));
    // The five bytes 1252 leaves undefined pass through and come back unchanged.
    const QByteArray undefined("\x81\x8D\x8F\x90\x9D");
    QCOMPARE(EncodeText(DecodeText(undefined, nullptr), TextEncoding::Ansi), undefined);
}

void TestTextFile::firstLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    QTest::newRow("ansi umlaut") << QByteArray("Gr\xF6\xDF" "en\r\nzweite\r\n") << QStringLiteral("Größen");
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xC3\x9C" "bung\n") << QStringLiteral("Übung");
    // Only the line end is cut off. Blanks on either side belong to the line, so a caller that
    // wants them gone must trim for itself.
    QTest::newRow("no trimming") << QByteArray("  Folgen \r\n") << QStringLiteral("  Folgen ");
    QTest::newRow("lone cr") << QByteArray("eins\rzwei") << QStringLiteral("eins");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestTextFile::firstLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    Fixture fx;
    QCOMPARE(ReadFirstLine(fx.file(QStringLiteral("f"), bytes)), line);
}

void TestTextFile::safeWriteKeepsOldFileOnFailure()
{
    // Root is not bound by permission bits, so the write below would succeed and the failure could
    // not be provoked.
    if (geteuid() == 0)
        QSKIP("root writes into read-only directories");
    Fixture fx;
    const QString dir = fx.dir(QStringLiteral("ro"));
    const QString path = fx.file(QStringLiteral("ro/f.txt"), "alt\r\n");
    QFile::setPermissions(path, QFileDevice::ReadOwner);
    // Both ways of saving are closed: the file itself is read-only, and without write permission
    // on its folder no new file can be created there to replace it.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    QVERIFY(!WriteFileSafely(path, "neu", &error));
    QVERIFY(!error.isEmpty());
    // The folder gets its write permission back before the comparison, because a failing QCOMPARE
    // leaves the function at once and a read-only folder would stop its file from being deleted.
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(readAll(path), QByteArray("alt\r\n"));
}

void TestTextFile::safeWriteKeepsPermissions()
{
    Fixture fx;
    const QString path = fx.file(QStringLiteral("x.sh"), "alt");
    // These flags are mode 0750. The execute bits are the telling part, since a newly created
    // ordinary file would not normally have them.
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QFile::setPermissions(path, perms);
    QVERIFY(WriteFileSafely(path, "neu"));
    QCOMPARE(readAll(path), QByteArray("neu"));
    // QFile::permissions also reports the rights of the current user in separate flags. They are
    // not part of the mode set above and have to be masked out before comparing.
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             perms);
}

namespace {

// The zero defaults are also what statusOf returns for a file it cannot stat, so a vanished file
// shows up as a mismatch in mode or inode.
struct Status {
    mode_t mode = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    ino_t inode = 0;
    nlink_t links = 0;
};

Status statusOf(const QString &path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return {};
    // The mask drops the file type and keeps the twelve permission bits, including set-user-id and
    // set-group-id. stat follows symbolic links, so the values are those of the target.
    return {mode_t(st.st_mode & 07777), st.st_uid, st.st_gid, st.st_ino, st.st_nlink};
}

bool setOwner(const QString &path, uid_t uid, gid_t gid, mode_t mode)
{
    const QByteArray native = QFile::encodeName(path);
    // The order matters: a change of owner can clear the set-user-id and set-group-id bits, so the
    // mode is set last. The other way round, 02750 could come out as 0750.
    return ::chown(native.constData(), uid, gid) == 0 && ::chmod(native.constData(), mode) == 0;
}

// What the file's directory holds besides the file: no temporary or backup file may stay.
QStringList neighbours(const QString &path)
{
    // Hidden entries are listed too, because a temporary or backup file may begin with a dot. The
    // file itself is in the list as well; callers compare a list from before the save with one
    // from after it.
    return QDir(QFileInfo(path).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Runs fn in a child process that has become uid with gid as its only group. 0: fn
// succeeded, 1: fn failed, 3: the child could not switch.
int runAs(uid_t uid, gid_t gid, const std::function<bool()> &fn)
{
    // The other user's own state folder, where an in-place write keeps the old text.
    QTemporaryDir state;
    // The folder is created by the current user and has to be handed over, or the child could not
    // write its recovery copy after the switch.
    if (!state.isValid() || ::chown(QFile::encodeName(state.path()).constData(), uid, gid) != 0)
        return 3;
    const QByteArray stateDir = QFile::encodeName(state.path());
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Groups go first and the user last, since after setuid the process no longer has the
        // right to change its groups. setgroups also removes the supplementary groups inherited
        // from root, which could otherwise grant access the test means to exclude. _exit leaves
        // without running destructors or exit handlers, so the child does not delete folders that
        // the parent still uses.
        if (::setgroups(1, &gid) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(3);
        ::setenv("XDG_STATE_HOME", stateDir.constData(), 1);
        ::_exit(fn() ? 0 : 1);
    }
    if (pid < 0)
        return 3;
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The exit code can only be read from the status of a child that ended by itself, hence the
    // check first.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 3;
}

// Two users that share one group with no one else here: the file's owner and a
// colleague who saves it.
constexpr uid_t Owner = 1;     // daemon
constexpr uid_t Colleague = 2; // bin
constexpr gid_t Staff = 100;   // users

} // namespace

void TestTextFile::readsOnlyRegularFiles_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<qint64>("limit");
    QTest::addColumn<QString>("reason"); // empty: read

    const qint64 limit = 1024;
    QTest::newRow("regular file") << "file" << limit << "";
    // Together with the row one byte above it, this fixes the limit as inclusive: 1024 bytes are
    // read and 1025 are refused.
    QTest::newRow("file of exactly the limit") << "limit" << limit << "";
    QTest::newRow("FIFO without a writer") << "fifo" << limit << Texts::NotARegularFile;
    QTest::newRow("symlink to /dev/zero") << "zero" << limit << Texts::NotARegularFile;
    // A directory is reported in the system's own words for EISDIR, unlike the FIFO and the
    // device, which share the program's text.
    QTest::newRow("directory") << "dir" << limit << LastErrorText(EISDIR);
    QTest::newRow("one byte above the limit") << "big" << limit << Texts::FileTooLarge(limit + 1, limit);
    // Uses the real limit for source files instead of the small one, and the message names both
    // the actual size and the limit.
    QTest::newRow("sparse file above 16 MB") << "huge" << MaxSourceSize
                                             << Texts::FileTooLarge(MaxSourceSize + 1, MaxSourceSize);
}

void TestTextFile::readsOnlyRegularFiles()
{
    QFETCH(QString, kind);
    QFETCH(qint64, limit);
    QFETCH(QString, reason);
    Fixture fx;
    const QString path = fx.root() + QStringLiteral("Aufgabe.tex");
    if (kind == QLatin1String("file"))
        fx.file(QStringLiteral("Aufgabe.tex"), "Text\r\n");
    else if (kind == QLatin1String("limit"))
        fx.file(QStringLiteral("Aufgabe.tex"), QByteArray(limit, 'x'));
    else if (kind == QLatin1String("big"))
        fx.file(QStringLiteral("Aufgabe.tex"), QByteArray(limit + 1, 'x'));
    else if (kind == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
    else if (kind == QLatin1String("zero"))
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
    else if (kind == QLatin1String("dir"))
        fx.dir(QStringLiteral("Aufgabe.tex"));
    else if (kind == QLatin1String("huge")) {
        // Growing an empty file by resize leaves a hole instead of written data, so the row needs
        // hardly any disk space or time.
        QFile f(fx.file(QStringLiteral("Aufgabe.tex")));
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.resize(MaxSourceSize + 1));
    }

    // Filled beforehand so that a failed read can be shown to leave the caller's bytes as they
    // were, not emptied or partly overwritten.
    QByteArray bytes("vorher");
    QString error;
    bool tooLarge = false;
    const bool ok = ReadRegularFile(path, limit, bytes, &error, &tooLarge);
    QCOMPARE(ok, reason.isEmpty());
    QCOMPARE(error, reason);
    // The flag singles out size as the cause. The other refusals have a message too but must leave
    // it false.
    QCOMPARE(tooLarge, kind == QLatin1String("big") || kind == QLatin1String("huge"));
    if (ok)
        QCOMPARE(bytes, readAll(path));
    else
        QCOMPARE(bytes, QByteArray("vorher"));
}

void TestTextFile::losslessDecoding_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("lossless");

    // All 256 values in order cannot be UTF-8, because 80 comes right after 7F without a lead
    // byte. The bytes are therefore taken as Windows-1252, where even the five undefined ones
    // survive.
    QByteArray everyByte;
    for (int b = 0; b < 256; ++b)
        everyByte.append(char(b));
    QTest::newRow("Windows-1252, every byte") << everyByte << true;
    QTest::newRow("UTF-8 with mark") << QByteArray("\xEF\xBB\xBF\xC3\x84rger") << true;
    // The mark has already settled the encoding, so a stray FC cannot send the input back to
    // Windows-1252 as it would without a mark. It has no valid decoding, and saving the decoded
    // text could not restore it.
    QTest::newRow("UTF-8 with mark and a stray byte") << QByteArray("\xEF\xBB\xBF" "a\xFC" "b") << false;
    QTest::newRow("UTF-8 with mark, cut sequence at the end") << QByteArray("\xEF\xBB\xBF" "a\xC3") << false;
    QTest::newRow("UTF-16 LE") << QByteArray("\xFF\xFE\xC4\x00\r\x00", 6) << true;
    // UTF-16 units take two bytes. After the mark and one unit a single byte is left over, which
    // no character can represent.
    QTest::newRow("UTF-16 LE with an odd trailing byte") << QByteArray("\xFF\xFE\xC4\x00\x41", 5) << false;
    QTest::newRow("UTF-16 BE, odd byte after a whole unit") << QByteArray("\xFE\xFF\x00\x41\x42", 5) << false;
}

void TestTextFile::losslessDecoding()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, lossless);
    QCOMPARE(DecodesLosslessly(bytes), lossless);
}

// TextLines keeps the original bytes of each line in raw, next to the decoded text in lines.
// Writing uses those bytes where they still belong to the text, which is how FC and the lone C3
// can pass through a UTF-8 file.
void TestTextFile::untouchedLinesKeepTheirBytes()
{
    // Stray bytes that the encoding cannot decode, in lines the caller does not change.
    const QByteArray before("\xEF\xBB\xBF[A]\r\nRoot=/daten/\xFC" "bung\r\n[B]\nx=\xC3\r\n");
    Fixture fx;
    const QString path = fx.file(QStringLiteral("Zettora.ini"), before);
    TextLines text;
    QVERIFY(ReadTextLines(path, text));
    QCOMPARE(text.lines.size(), 4);
    QCOMPARE(text.raw.size(), 4);
    text.lines[3] = QStringLiteral("x=ä");
    // Empty raw bytes mark a line as one to be encoded from its text. The appended line gets the
    // same, which also keeps the two lists equally long.
    text.raw[3] = QByteArray();
    text.lines.append(QStringLiteral("neu"));
    text.raw.append(QByteArray());

    QVERIFY(WriteTextLines(path, text));
    // FC is still there in the untouched second line. The section [B] had a bare LF and now has CR
    // LF: raw covers the line's content only, and WriteTextLines ends each line the same way.
    QCOMPARE(readAll(path),
             QByteArray("\xEF\xBB\xBF[A]\r\nRoot=/daten/\xFC" "bung\r\n[B]\r\nx=\xC3\xA4\r\nneu\r\n"));

    // A line whose text the caller replaced is written from its text even where the
    // old bytes are still beside it.
    QVERIFY(ReadTextLines(path, text));
    // raw[1] deliberately keeps the old bytes here. The writer has to notice that they no longer
    // decode to this text, or the change would be lost silently.
    text.lines[1] = QStringLiteral("Root=/anders");
    QVERIFY(WriteTextLines(path, text));
    QCOMPARE(readAll(path), QByteArray("\xEF\xBB\xBF[A]\r\nRoot=/anders\r\n[B]\r\nx=\xC3\xA4\r\nneu\r\n"));
}

void TestTextFile::savingKeepsWhatTheFileWas_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner"); // owned by another user and group (root only)
    QTest::addColumn<bool>("hardLink");

    // The mode denies writing even to the owner, yet the save is expected to succeed and to leave
    // 0444 behind.
    QTest::newRow("read-only 0444") << 0444 << false << false;
    QTest::newRow("private 0600") << 0600 << false << false;
    // The leading 2 is easily lost, because changing a file's owner or writing to it can clear it.
    // The save has to put it back or never disturb it.
    QTest::newRow("set-group-id 02750") << 02750 << false << false;
    QTest::newRow("another user's 0640 file") << 0640 << true << false;
    QTest::newRow("another user's set-group-id file") << 02770 << true << false;
    QTest::newRow("hard link") << 0644 << false << true;
    QTest::newRow("another user's hard link") << 0660 << true << true;
}

void TestTextFile::savingKeepsWhatTheFileWas()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(bool, hardLink);
    if (otherOwner && ::geteuid() != 0)
        QSKIP("only root can hand a file to another user");
    Fixture fx;
    const QString path = fx.file(QStringLiteral("T/_001/Aufgabe.tex"), "alt\r\n");
    const QString link = fx.root() + QStringLiteral("Aufgabe-Kopie.tex");
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(path).constData(), QFile::encodeName(link).constData()) == 0);
    // Rows without another owner pass the file's present ids back to setOwner, which a user
    // without root rights may do, so only the mode changes.
    const Status me = statusOf(path);
    QVERIFY(setOwner(path, otherOwner ? Owner : me.uid, otherOwner ? Staff : me.gid, mode_t(mode)));
    // Taken after the change of owner and mode, so the comparison is with what the file system
    // really stored and not with what was asked for.
    const Status before = statusOf(path);
    const QStringList around = neighbours(path);

    QString error;
    QVERIFY2(WriteFileSafely(path, "neu\r\n", &error), qPrintable(error));

    QCOMPARE(readAll(path), QByteArray("neu\r\n"));
    const Status after = statusOf(path);
    QCOMPARE(after.mode, before.mode);
    QCOMPARE(after.uid, before.uid);
    QCOMPARE(after.gid, before.gid);
    QCOMPARE(neighbours(path), around);
    // Only a linked file must keep its inode. Replacing it by a renamed new file would leave the
    // second name pointing at the old text, so this save has to write into the existing file. For
    // a file with one name either way is allowed.
    if (hardLink) {
        QCOMPARE(after.inode, before.inode);
        QCOMPARE(after.links, nlink_t(2));
        QCOMPARE(readAll(link), QByteArray("neu\r\n"));
    }
}

void TestTextFile::savingAsAnotherGroupMember_data()
{
    QTest::addColumn<bool>("hardLink");
    QTest::newRow("colleague's 0660 file") << false;
    QTest::newRow("colleague's hard-linked file") << true;
}

void TestTextFile::savingAsAnotherGroupMember()
{
    QFETCH(bool, hardLink);
    if (::geteuid() != 0)
        QSKIP("switching users needs root");
    // A group-shared folder: the group may write the folder and the file, and new files
    // in it get the folder's group.
    Fixture fx;
    // Lets other users pass through the fixture's folder without listing it; otherwise the
    // colleague could not reach the file below whatever its own permissions say.
    QVERIFY(::chmod(QFile::encodeName(fx.root()).constData(), 0711) == 0);
    const QString dir = fx.dir(QStringLiteral("Fachschaft"));
    QVERIFY(setOwner(dir, 0, Staff, 02770));
    const QString path = fx.file(QStringLiteral("Fachschaft/Aufgabe.tex"), "alt\r\n");
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(dir + QStringLiteral("/Kopie.tex")).constData()) == 0);
    // The colleague is not the owner and gets access through the group alone: 0660 lets them write
    // the file, 02770 lets them create files beside it.
    QVERIFY(setOwner(path, Owner, Staff, 0660));
    const Status before = statusOf(path);
    const QStringList around = neighbours(path);

    const int result = runAs(Colleague, Staff, [&path] { return WriteFileSafely(path, "neu\r\n"); });
    if (result == 3)
        QSKIP("the system cannot switch to another user here");
    QCOMPARE(result, 0);

    QCOMPARE(readAll(path), QByteArray("neu\r\n"));
    const Status after = statusOf(path);
    QCOMPARE(after.uid, Owner);
    QCOMPARE(after.gid, Staff);
    QCOMPARE(after.mode, mode_t(0660));
    // Checked without a hard link too. An ordinary user cannot give a newly created file to its
    // former owner, so writing into the existing file is the only way to keep the uid.
    QCOMPARE(after.inode, before.inode);
    if (hardLink)
        QCOMPARE(readAll(dir + QStringLiteral("/Kopie.tex")), QByteArray("neu\r\n"));
    // Nothing stays beside the file.
    QCOMPARE(neighbours(path), around);
}

// Two ways of saving meet a full disk here. Replacing needs room for a complete new file, so even
// 5 bytes fail; writing in place can reuse the blocks of the old file.
void TestTextFile::fullDiskGivesTheSystemsReason_data()
{
    QTest::addColumn<bool>("hardLink"); // written in place, the old text put aside first
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("saved");
    QTest::newRow("replace, small save") << false << 5 << false;
    QTest::newRow("replace, large save") << false << 200000 << false;
    // The old text waits in the state folder, on another disk: a shorter text fits
    // into the blocks the file already has.
    QTest::newRow("in place, small save") << true << 5 << true;
    // 200000 bytes need 49 blocks of 4096, while the old 1000 bytes occupy one. The write fails
    // after it has begun, so the old text must be brought back from the state folder.
    QTest::newRow("in place, large save") << true << 200000 << false;
}

void TestTextFile::fullDiskGivesTheSystemsReason()
{
    QFETCH(bool, hardLink);
    QFETCH(int, size);
    QFETCH(bool, saved);
    Fixture fx;
    const QString disk = fx.dir(QStringLiteral("voll"));
    if (::mount("tmpfs", QFile::encodeName(disk).constData(), "tmpfs", 0, "size=256k") != 0)
        QSKIP("no small file system can be mounted here");
    // Declared after the fixture and therefore run before its destructor, so the disk is gone when
    // the folder is cleaned up. MNT_DETACH takes it out of the tree even if something still holds
    // it open.
    const auto unmount = qScopeGuard([&disk] { ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH); });
    const QString path = disk + QStringLiteral("/Aufgabe.tex");
    const QByteArray before(1000, 'a');
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(before), before.size());
    }
    if (hardLink)
        QVERIFY(::link(QFile::encodeName(path).constData(),
                       QFile::encodeName(disk + QStringLiteral("/Kopie.tex")).constData()) == 0);
    {
        // Fill what is left.
        QFile filler(disk + QStringLiteral("/fuellung"));
        // Unbuffered, so that write reports what really reached the disk. With a buffer it could
        // accept a block that fails only later, and the loop would not stop at the right moment.
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    const QStringList around = neighbours(path);

    QString error;
    QCOMPARE(WriteFileSafely(path, QByteArray(size, 'n'), &error), saved);
    // The caller must see the reason for the first failure, ENOSPC, even though clearing up or
    // restoring the old text follows it with further system calls.
    QCOMPARE(error, saved ? QString() : LastErrorText(ENOSPC));
    // On failure the old 1000 bytes must be complete again, not cut short or mixed with the new
    // ones.
    QCOMPARE(readAll(path), saved ? QByteArray(size, 'n') : before);
    QCOMPARE(neighbours(path), around);
    // The old text was written back: its copy in the state folder went.
    QVERIFY(QDir(RecoveryDir()).entryList(QDir::Files).isEmpty());
}

void TestTextFile::backupOfAnInterruptedSaveStays()
{
    Fixture fx;
    // The second name created next forces the save to write in place, the path on which an old
    // text is put aside at all.
    const QString path = fx.file(QStringLiteral("Aufgabe.tex"), "halb geschrieben");
    QVERIFY(::link(QFile::encodeName(path).constData(),
                   QFile::encodeName(fx.root() + QStringLiteral("Kopie.tex")).constData()) == 0);
    // The hidden copy beside the file that earlier versions kept while writing in place.
    const QString stale = fx.file(QStringLiteral(".Aufgabe.tex.sicherung"), "alter Text");
    const QStringList around = neighbours(path);

    QVERIFY(WriteFileSafely(path, "neu"));
    QCOMPARE(readAll(path), QByteArray("neu"));
    // The leftover may be the only complete copy of the old text, so a later successful save must
    // neither overwrite it nor clear it away.
    QCOMPARE(readAll(stale), QByteArray("alter Text"));
    QCOMPARE(neighbours(path), around);
}

void TestTextFile::inPlaceSaveInAFolderThatTakesNoFile_data()
{
    QTest::addColumn<bool>("diskFull");
    QTest::newRow("saved") << false;
    QTest::newRow("disk full: the old text stays") << true;
}

void TestTextFile::inPlaceSaveInAFolderThatTakesNoFile()
{
    QFETCH(bool, diskFull);
    if (::geteuid() != 0)
        QSKIP("switching users needs root");
    // A colleague's folder on a shared drive: the teacher may write the source, not
    // the folder, so no temporary file or backup copy can go beside it.
    Fixture fx;
    QVERIFY(::chmod(QFile::encodeName(fx.root()).constData(), 0711) == 0);
    const QString dir = fx.dir(QStringLiteral("Kollege"));
    // Does nothing unless a disk is mounted, so the guard below can call it in both rows.
    std::function<void()> unmount = [] {};
    if (diskFull) {
        if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("no small file system can be mounted here");
        unmount = [dir] { ::umount2(QFile::encodeName(dir).constData(), MNT_DETACH); };
    }
    const auto cleanup = qScopeGuard([&unmount] { unmount(); });
    // Has to come after the mount: the mounted file system brings its own root folder with its own
    // owner and mode and hides the one prepared before. 0755 under root lets the colleague enter
    // but not create anything.
    QVERIFY(setOwner(dir, 0, 0, 0755));
    const QByteArray old(1000, 'a');
    const QString path = fx.file(QStringLiteral("Kollege/Aufgabe.tex"), old);
    QVERIFY(setOwner(path, Colleague, Staff, 0644));
    // The filler is written by root while the folder is closed to the colleague, and it leaves the
    // source only the blocks it already has.
    if (diskFull) {
        QFile filler(dir + QStringLiteral("/fuellung"));
        QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
    }
    const Status before = statusOf(path);
    const QStringList around = neighbours(path);
    const QByteArray text = diskFull ? QByteArray(200000, 'n') : QByteArray("neu\r\n");

    const int result = runAs(Colleague, Staff, [&path, &text] { return WriteFileSafely(path, text); });
    if (result == 3)
        QSKIP("the system cannot switch to another user here");
    // 1 means that WriteFileSafely itself returned false in the child, as opposed to 3, where it
    // was never called.
    QCOMPARE(result, diskFull ? 1 : 0);
    QCOMPARE(readAll(path), diskFull ? old : text);
    const Status after = statusOf(path);
    // The inode stays the same in both rows: a successful save writes into the file, and after a
    // failed one the old text is put back into that same file.
    QCOMPARE(after.inode, before.inode);
    QCOMPARE(after.uid, Colleague);
    QCOMPARE(after.mode, mode_t(0644));
    QCOMPARE(neighbours(path), around);
}

void TestTextFile::editorFileNoticesChangesOnDisk_data()
{
    QTest::addColumn<QString>("meanwhile");
    // Kept as an int because the enumeration has no metatype declaration here, as TextEncoding has
    // above.
    QTest::addColumn<int>("change"); // EditorFile::DiskChange
    using Change = EditorFile::DiskChange;
    QTest::newRow("untouched") << "nothing" << int(Change::Unchanged);
    // The file is written again, so its time may change while its bytes do not. The answer must
    // therefore come from the content.
    QTest::newRow("written again with the same text") << "same" << int(Change::Unchanged);
    QTest::newRow("changed by a colleague") << "other" << int(Change::Changed);
    // The text would look the same in an editor that knows only LF, so the fingerprint has to
    // cover the bytes of the file and not the decoded lines.
    QTest::newRow("only the line ends changed") << "lf" << int(Change::Changed);
    QTest::newRow("deleted") << "delete" << int(Change::Deleted);
    QTest::newRow("replaced by a FIFO") << "fifo" << int(Change::Changed);
    QTest::newRow("saved here: the new text is the known one") << "own" << int(Change::Unchanged);
}

void TestTextFile::editorFileNoticesChangesOnDisk()
{
    QFETCH(QString, meanwhile);
    QFETCH(int, change);
    Fixture fx;
    const QString path = fx.file(QStringLiteral("Aufgabe.tex"), "Zeile 1\r\nZeile 2\r\n");
    EditorFile file;
    QString error;
    QVERIFY(EditorFile::read(path, file, &error));
    // A separate copy, because the row "own" lets the write replace it. The other rows keep the
    // fingerprint from the read.
    QByteArray fingerprint = file.fingerprint;

    if (meanwhile == QLatin1String("same"))
        fx.file(QStringLiteral("Aufgabe.tex"), "Zeile 1\r\nZeile 2\r\n");
    else if (meanwhile == QLatin1String("other"))
        fx.file(QStringLiteral("Aufgabe.tex"), "Zeile 1\r\nZeile 2 vom Kollegen\r\n");
    else if (meanwhile == QLatin1String("lf"))
        fx.file(QStringLiteral("Aufgabe.tex"), "Zeile 1\nZeile 2\n");
    else if (meanwhile == QLatin1String("delete"))
        QVERIFY(QFile::remove(path));
    else if (meanwhile == QLatin1String("fifo")) {
        // A FIFO has no content to compare and nobody writes to it, so the check has to answer
        // Changed without waiting for data.
        QVERIFY(QFile::remove(path));
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0644) == 0);
    } else if (meanwhile == QLatin1String("own")) {
        // The write hands back the fingerprint of what it saved. Without it the program's own save
        // would look like a change by someone else.
        QVERIFY(EditorFile::write(path, EditorFile::fileText(QStringLiteral("Neu\n")), file.encoding, &error,
                                  &fingerprint));
    }
    QCOMPARE(int(EditorFile::diskChange(path, fingerprint)), change);
}

namespace {

// A file's lines with their ends, as the test builds and edits them.
struct EndedLines {
    QStringList lines;
    QStringList ends; // one per line; the last may be empty (no end)

    // Joins each line with its own end. Both lists must have the same length, since ends is read
    // at every index of lines.
    QString text() const
    {
        QString out;
        for (qsizetype i = 0; i < lines.size(); ++i)
            out += lines[i] + ends[i];
        return out;
    }
};

} // namespace

void TestTextFile::savingKeepsLineEnds_data()
{
    QTest::addColumn<QStringList>("ends");
    QTest::addColumn<QString>("usual"); // the end a new line takes
    QTest::addColumn<TextEncoding>("encoding");
    QTest::addColumn<QString>("edit");

    const QString crlf = QStringLiteral("\r\n"), lf = QStringLiteral("\n"), cr = QStringLiteral("\r");
    // Each form lists five ends for the five lines that the test builds, and usual names the end
    // expected on an inserted line.
    const struct {
        const char *name;
        QStringList ends;
        QString usual;
    } forms[] = {
        {"LF", {lf, lf, lf, lf, lf}, lf},
        {"CR LF", {crlf, crlf, crlf, crlf, crlf}, crlf},
        {"CR", {cr, cr, cr, cr, cr}, cr},
        // CR LF and LF tie: CR LF, the form of every file the program writes anew.
        {"mixed", {crlf, lf, crlf, cr, lf}, crlf},
        {"LF, none at the end", {lf, lf, lf, lf, QString()}, lf},
    };
    const struct {
        const char *name;
        TextEncoding encoding;
    } encodings[] = {
        {"Windows-1252", TextEncoding::Ansi},
        {"UTF-8", TextEncoding::Utf8NoMark},
        {"UTF-8 with mark", TextEncoding::Utf8},
        {"UTF-16 LE", TextEncoding::Utf16LE},
    };
    // Every form is combined with every encoding and every edit, 5 × 4 × 3 = 60 rows, since ends
    // and bytes are kept by separate rules that could fail only together.
    for (const auto &form : forms) {
        for (const auto &enc : encodings) {
            for (const char *edit : {"change", "add", "remove"}) {
                QTest::addRow("%s, %s, %s a line", form.name, enc.name, edit)
                    << form.ends << form.usual << enc.encoding << QString::fromLatin1(edit);
            }
        }
    }
}

// Saving after an edit changes the edited line and nothing else: every other line keeps
// its end and its bytes, a new line takes the end the file's lines have.
void TestTextFile::savingKeepsLineEnds()
{
    QFETCH(QStringList, ends);
    QFETCH(QString, usual);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, edit);

    // The "ä" in the first line makes the encodings distinguishable. In pure ASCII, UTF-8 without
    // mark would be detected as Windows-1252 and the encoding check below would fail.
    EndedLines before{{QStringLiteral("\\section{Fläche}"), QStringLiteral("Zeile zwei"),
                       QStringLiteral("Zeile drei"), QStringLiteral("Zeile vier"), QStringLiteral("\\end")},
                      ends};
    Fixture fx;
    const QString path = fx.file(QStringLiteral("Aufgabe.tex"), EncodeText(before.text(), encoding));
    EditorFile file;
    QString error;
    QVERIFY2(EditorFile::read(path, file, &error), qPrintable(error));
    QCOMPARE(file.encoding, encoding);

    // The edit as the editor makes it (LF only) and as the file should show it.
    EndedLines expected = before;
    // The editor's lines carry no ends, so the save has to work out from the old file which end
    // belongs to which line.
    QStringList editorLines = before.lines;
    if (edit == QLatin1String("change")) {
        editorLines[2] = expected.lines[2] = QStringLiteral("Zeile drei, geändert");
    } else if (edit == QLatin1String("add")) {
        // Inserted in the middle so that the later lines move down. In the mixed form the ends
        // become CR LF, LF, CR LF, CR LF, CR, LF: the new line takes the fourth and the old fourth
        // line keeps its CR.
        editorLines.insert(3, QStringLiteral("Neue Zeile"));
        expected.lines.insert(3, QStringLiteral("Neue Zeile"));
        expected.ends.insert(3, usual);
    } else {
        // The line disappears together with its own end. In the mixed form CR LF, CR LF, CR, LF
        // remain, so ends matched by position instead of by line would be wrong from here on.
        editorLines.removeAt(1);
        expected.lines.removeAt(1);
        expected.ends.removeAt(1);
    }
    // join puts LF only between lines; the one after the last line is added only if the file had
    // an end there. No edit touches the last line, so that stays true afterwards.
    QString editorText = editorLines.join(u'\n');
    if (!ends.last().isEmpty())
        editorText += u'\n';

    // afterSave combines the edited text with the file as it was read and settles the end of each
    // line; inFileForm then gives the text with those ends, ready for encoding.
    const EditorFile saved = EditorFile::afterSave(editorText, file);
    QVERIFY(EditorFile::write(path, saved.inFileForm(), file.encoding, &error));
    QByteArray bytes;
    QVERIFY(ReadRegularFile(path, MaxSourceSize, bytes));
    // Compared as bytes, because decoding and splitting into lines would hide exactly the
    // differences in line ends that matter here.
    QCOMPARE(bytes, EncodeText(expected.text(), encoding));

    // A second save of the same text writes the same bytes.
    QCOMPARE(EditorFile::afterSave(editorText, saved).inFileForm(), saved.inFileForm());
}

// Supplies a main() that creates no application object, so code under test cannot rely on one. The
// moc output is included below because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
