/*
 * Checks the small helpers that work on strings, paths and files: path delimiters, searching and
 * splitting, system error texts, the lookup of the help page and, on Unix other than macOS, the
 * record that moving a folder to the trash leaves. Apart from two fixed checks the tests come in
 * pairs: a _data slot fills a table, and the slot of the same name runs once for each row and
 * fetches the cells by column name. The help page and trash tests build the files of each row in a
 * Fixture of their own. The trash test also redirects two environment variables around its one
 * call and puts them back before it checks anything.
 */
#include "support/fixture.h"
#include "collection/helppage.h"
#include "util/platform.h"
#include "util/stringutil.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/stat.h>
#endif

class TestUtil : public QObject
{
    Q_OBJECT
private slots:
    void backslash_data();
    void backslash();
    void rpos_data();
    void rpos();
    void splitFirst_data();
    void splitFirst();
    void splitLast_data();
    void splitLast();
    void beforeLast_data();
    void beforeLast();
    void lastErrorText();
    void upperAscii();
    void helpPage_data();
    void helpPage();
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    // The same condition encloses the definitions below. The two must agree, or a declared slot
    // would have no body.
    void trashInfoNamesThePlaceEscaped_data();
    void trashInfoNamesThePlaceEscaped();
#endif
};

// The rows are built from the platform's own delimiter, so the same table holds whichever
// character that is.
static const QString D = QString(PathDelim);

// Including adds a delimiter only where none ends the text, and excluding takes away exactly one:
// of two delimiters after a, one remains. An empty text stays empty both ways, so an empty path
// does not turn into the root.
void TestUtil::backslash_data()
{
    QTest::addColumn<QString>("in");
    QTest::addColumn<QString>("included");
    QTest::addColumn<QString>("excluded");
    QTest::newRow("empty") << "" << "" << "";
    QTest::newRow("plain") << "abc" << "abc" + D << "abc";
    QTest::newRow("with delimiter") << "abc" + D << "abc" + D << "abc";
    QTest::newRow("only delimiter") << D << D << "";
    QTest::newRow("two delimiters") << "a" + D + D << "a" + D + D << "a" + D;
}

void TestUtil::backslash()
{
    QFETCH(QString, in);
    QFETCH(QString, included);
    QFETCH(QString, excluded);
    QCOMPARE(IncludeBackslash(in), included);
    QCOMPARE(ExcludeBackslash(in), excluded);
}

// Positions count from 1, which leaves 0 for not found. The last ab in abcab starts at the fourth
// character, hence 4. An empty search text counts as not found.
void TestUtil::rpos_data()
{
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("s");
    QTest::addColumn<int>("pos");
    QTest::newRow("last of several") << "/" << "a/b/c" << 4;
    QTest::newRow("at start") << "a" << "abc" << 1;
    QTest::newRow("at end") << "c" << "abc" << 3;
    QTest::newRow("multi-char") << "ab" << "abcab" << 4;
    // aa occurs in aaa at 1 and, overlapping, at 2; the later start wins.
    QTest::newRow("overlapping") << "aa" << "aaa" << 2;
    QTest::newRow("whole") << "abc" << "abc" << 1;
    QTest::newRow("none") << "x" << "abc" << 0;
    QTest::newRow("empty sub") << "" << "abc" << 0;
    QTest::newRow("empty s") << "a" << "" << 0;
    QTest::newRow("sub longer") << "abcd" << "abc" << 0;
}

void TestUtil::rpos()
{
    QFETCH(QString, sub);
    QFETCH(QString, s);
    QFETCH(int, pos);
    QCOMPARE(RPos(sub, s), pos);
}

// The part before the first separator goes to head, and s itself is cut down to what follows; the
// separator is dropped. Without a separator the whole text is the head and s ends up empty.
void TestUtil::splitFirst_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("rest");
    QTest::newRow("middle") << "a,b,c" << "a" << "b,c";
    QTest::newRow("leading") << ",b" << "" << "b";
    QTest::newRow("trailing") << "a," << "a" << "";
    QTest::newRow("none") << "abc" << "abc" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestUtil::splitFirst()
{
    QFETCH(QString, s);
    QFETCH(QString, head);
    QFETCH(QString, rest);
    // A value left from before must be overwritten even when the head is empty, as in the row with
    // a leading comma.
    QString h = QStringLiteral("stale");
    SplitFirst(QStringLiteral(","), s, h);
    QCOMPARE(h, head);
    QCOMPARE(s, rest);
}

// The mirror of splitFirst: a,b,c gives the tail c and leaves a,b in s. Without a separator the
// whole text is the tail and s becomes empty.
void TestUtil::splitLast_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("rest");
    QTest::newRow("middle") << "a,b,c" << "c" << "a,b";
    QTest::newRow("trailing") << "a,b," << "" << "a,b";
    QTest::newRow("leading") << ",b" << "b" << "";
    QTest::newRow("none") << "abc" << "abc" << "";
    QTest::newRow("empty") << "" << "" << "";
}

void TestUtil::splitLast()
{
    QFETCH(QString, s);
    QFETCH(QString, tail);
    QFETCH(QString, rest);
    QString t = QStringLiteral("stale");
    SplitLast(QStringLiteral(","), s, t);
    QCOMPARE(t, tail);
    QCOMPARE(s, rest);
}

// Without a separator the text comes back whole, unlike SplitLast, which then leaves nothing as
// the rest.
void TestUtil::beforeLast_data()
{
    QTest::addColumn<QString>("s");
    QTest::addColumn<QString>("before");
    QTest::newRow("several") << "a.b.c" << "a.b";
    QTest::newRow("none") << "abc" << "abc";
    QTest::newRow("first char") << ".abc" << "";
    QTest::newRow("empty") << "" << "";
}

void TestUtil::beforeLast()
{
    QFETCH(QString, s);
    QFETCH(QString, before);
    QCOMPARE(BeforeLast(QStringLiteral("."), s), before);
}

void TestUtil::lastErrorText()
{
    // The system's own wording, not ours; it just has to be there and bounded.
    const QString text = LastErrorText(ENOENT);
    QVERIFY(!text.isEmpty());
    QVERIFY(text.size() <= 1024);
    // Two codes must give two texts, which rules out one fixed sentence for whatever code is
    // passed.
    QVERIFY(text != LastErrorText(EACCES));
}

// Only a to z are raised. QString::toUpper would also change ü to Ü and ß to SS.
void TestUtil::upperAscii()
{
    QCOMPARE(UpperAscii(QStringLiteral("übung Tex ß")), QStringLiteral("üBUNG TEX ß"));
}

void TestUtil::helpPage_data()
{
    // Which of the three places hold a help page; "fifo" and "dir" are a FIFO or a
    // directory named hilfe.pdf in the root, which must never be handed to the view.
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("besideProgram");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("expected"); // "root", "program", "installed"
    QTest::newRow("collection's own first") << "file" << true << true << "root";
    QTest::newRow("beside the program") << "" << true << true << "program";
    QTest::newRow("installed") << "" << false << true << "installed";
    // With no page anywhere the path in the root is still returned, so the caller has a place to
    // name as missing.
    QTest::newRow("none: the root's, named as missing") << "" << false << false << "root";
    QTest::newRow("directory in the root") << "dir" << false << true << "installed";
#ifdef Q_OS_UNIX
    QTest::newRow("FIFO in the root") << "fifo" << false << true << "installed";
#endif
}

void TestUtil::helpPage()
{
    QFETCH(QString, root);
    QFETCH(bool, besideProgram);
    QFETCH(bool, installed);
    QFETCH(QString, expected);

    Fixture fx;
    const QString rootDir = fx.dir(QStringLiteral("coll")) + PathDelim;
    const QString programDir = fx.dir(QStringLiteral("prefix/bin")) + PathDelim;
    const QString installedDir = InstalledDataDir(programDir);
    // An installed page lies outside the program's own directory, below the prefix.
    QVERIFY(installedDir.startsWith(fx.root() + QStringLiteral("prefix")));
    // If both places were the same, the rows for program and installed could not be told apart.
    QVERIFY(!installedDir.startsWith(programDir));
    if (root == QLatin1String("file"))
        fx.file(QStringLiteral("coll/hilfe.pdf"), "%PDF-1.4\n");
    else if (root == QLatin1String("dir"))
        fx.dir(QStringLiteral("coll/hilfe.pdf"));
#ifdef Q_OS_UNIX
    else if (root == QLatin1String("fifo"))
        QCOMPARE(mkfifo(QFile::encodeName(rootDir + QStringLiteral("hilfe.pdf")).constData(), 0600), 0);
#endif
    if (besideProgram)
        fx.file(QStringLiteral("prefix/bin/hilfe.pdf"), "%PDF-1.4\n");
    if (installed) {
        QDir().mkpath(installedDir);
        // The file stays empty: being a regular file is enough for the lookup, whatever it
        // contains.
        QFile f(installedDir + QStringLiteral("hilfe.pdf"));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }

    const QString dir = expected == QLatin1String("root") ? rootDir
        : expected == QLatin1String("program")            ? programDir
                                                           : installedDir;
    QCOMPARE(HelpPagePath(rootDir, programDir), dir + QStringLiteral("hilfe.pdf"));
}

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
// The percent sign has to be escaped too: %41 is written as %2541, otherwise decoding would turn
// it into A. A raw line break would end the Path line early, so it becomes %0A.
void TestUtil::trashInfoNamesThePlaceEscaped_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("escaped");
    QTest::newRow("percent and blanks") << QStringLiteral("Zins %41 b") << QByteArray("Zins%20%2541%20b");
    QTest::newRow("umlauts") << QStringLiteral("Übungen für Größen")
                             << QByteArray("%C3%9Cbungen%20f%C3%BCr%20Gr%C3%B6%C3%9Fen");
    QTest::newRow("line break") << QStringLiteral("Zeile\nzwei") << QByteArray("Zeile%0Azwei");
    QTest::newRow("URL characters") << QStringLiteral("a#b?c&d+e") << QByteArray("a%23b%3Fc%26d%2Be");
    QTest::newRow("nothing to escape") << QStringLiteral("_001") << QByteArray("_001");
}

void TestUtil::trashInfoNamesThePlaceEscaped()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, escaped);
    // A scratch home: the collection lies on its file system, so the home trash below the
    // scratch data directory takes the entry.
    Fixture fx;
    const QByteArray savedHome = qgetenv("HOME");
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("HOME", QFile::encodeName(fx.root()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(fx.root() + QStringLiteral("data")));
    const QString base = fx.dir(QStringLiteral("Sammlung"));
    const QString original = base + QStringLiteral("/") + name;
    fx.file(QStringLiteral("Sammlung/") + name + QStringLiteral("/_001/Aufgabe.diz"), "Aufgabe\r\n");
    // The result is kept and checked only after the environment is restored, because a failing
    // QVERIFY leaves the function at once and later tests would run with the scratch home.
    const bool trashed = MoveToTrash(original);
    qputenv("HOME", savedHome);
    qputenv("XDG_DATA_HOME", savedData);
    QVERIFY(trashed);

    const QString trash = fx.root() + QStringLiteral("data/Trash/");
    QVERIFY(QFileInfo(trash + QStringLiteral("files/") + name + QStringLiteral("/_001/Aufgabe.diz")).isFile());
    QFile info(trash + QStringLiteral("info/") + name + QStringLiteral(".trashinfo"));
    QVERIFY(info.open(QIODevice::ReadOnly));
    const QByteArray bytes = info.readAll();
    // The slashes between folders stay as they are; the rest of the path is percent-encoded as
    // UTF-8 or the local file name encoding gives it.
    const QByteArray path = QFile::encodeName(base).toPercentEncoding("/") + '/' + escaped;
    // Three lines and nothing more: \z allows no further line after the date, and the path may
    // hold no raw line break.
    const QRegularExpression format(QStringLiteral("^\\[Trash Info\\]\nPath=([^\n]*)\n"
                                                   "DeletionDate=\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\n\\z"));
    // Latin-1 maps each byte to one character, so a byte that should have been escaped survives
    // unchanged and shows up in the comparison.
    const QRegularExpressionMatch m = format.match(QString::fromLatin1(bytes));
    QVERIFY2(m.hasMatch(), bytes.constData());
    const QByteArray written = m.captured(1).toLatin1();
    QCOMPARE(written, path);
    QCOMPARE(QFile::decodeName(QByteArray::fromPercentEncoding(written)), original);
}
#endif

// No application object is created, as none of these tests needs an event loop.
QTEST_APPLESS_MAIN(TestUtil)
#include "tst_util.moc"
