#include "support/fixture.h"
#include "util/textfile.h"

#include <QFile>
#include <QTest>

Q_DECLARE_METATYPE(TextEncoding)

class TestTextFile : public QObject
{
    Q_OBJECT
private slots:
    void roundTrip_data();
    void roundTrip();
    void lineEnds_data();
    void lineEnds();
    void ansiUnmappable();
    void firstLine_data();
    void firstLine();
    void safeWriteKeepsOldFileOnFailure();
    void safeWriteKeepsPermissions();
};

static QByteArray readAll(const QString &path)
{
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return f.readAll();
}

void TestTextFile::roundTrip_data()
{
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
    QTest::newRow("utf-16le bom")
        << QByteArray("\xFF\xFE\xDC\x00" "b\0u\0n\0g\0\r\0\n\0L\0\xF6\0s\0u\0n\0g\0 \0\xE4\0\xAC\x20\r\0\n\0",
                      38)
        << TextEncoding::Utf16LE << QStringLiteral("Lösung ä€");
    QTest::newRow("utf-16be bom")
        << QByteArray("\xFE\xFF\x00\xDC\0b\0u\0n\0g\0\r\0\n\0L\0\xF6\0s\0u\0n\0g\0 \0\xE4\x20\xAC\0\r\0\n",
                      38)
        << TextEncoding::Utf16BE << QStringLiteral("Lösung ä€");
}

void TestTextFile::roundTrip()
{
    QFETCH(QByteArray, bytes);
    QFETCH(TextEncoding, encoding);
    QFETCH(QString, secondLine);
    Fixture fx;
    const QString path = fx.file(QStringLiteral("t.txt"), bytes);
    TextLines text;
    QVERIFY(readTextLines(path, text));
    QCOMPARE(text.encoding, encoding);
    QCOMPARE(text.lines, QStringList({QStringLiteral("Übung"), secondLine}));
    const QString out = fx.root() + QStringLiteral("out.txt");
    QVERIFY(writeTextLines(out, text));
    QCOMPARE(readAll(out), bytes);
}

void TestTextFile::lineEnds_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("crlf") << QByteArray("a\r\nb\r\n") << QStringList{"a", "b"};
    QTest::newRow("lf") << QByteArray("a\nb\n") << QStringList{"a", "b"};
    QTest::newRow("cr") << QByteArray("a\rb\r") << QStringList{"a", "b"};
    QTest::newRow("mixed, no final end") << QByteArray("a\r\nb\rc\nd") << QStringList{"a", "b", "c", "d"};
    QTest::newRow("lf cr is two ends") << QByteArray("a\n\rb") << QStringList{"a", "", "b"};
    QTest::newRow("empty lines kept") << QByteArray("\r\n\r\nx") << QStringList{"", "", "x"};
    QTest::newRow("empty file") << QByteArray() << QStringList{};
}

void TestTextFile::lineEnds()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, lines);
    QCOMPARE(splitLines(decodeText(bytes, nullptr)), lines);
}

void TestTextFile::ansiUnmappable()
{
    QCOMPARE(encodeText(QStringLiteral("a€bЖc✓"), TextEncoding::Ansi), QByteArray("a\x80" "b?c?"));
    // The five bytes 1252 leaves undefined pass through and come back unchanged.
    const QByteArray undefined("\x81\x8D\x8F\x90\x9D");
    QCOMPARE(encodeText(decodeText(undefined, nullptr), TextEncoding::Ansi), undefined);
}

void TestTextFile::firstLine_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("line");
    QTest::newRow("ansi umlaut") << QByteArray("Gr\xF6\xDF" "en\r\nzweite\r\n") << QStringLiteral("Größen");
    QTest::newRow("utf-8 bom") << QByteArray("\xEF\xBB\xBF\xC3\x9C" "bung\n") << QStringLiteral("Übung");
    QTest::newRow("no trimming") << QByteArray("  Folgen \r\n") << QStringLiteral("  Folgen ");
    QTest::newRow("lone cr") << QByteArray("eins\rzwei") << QStringLiteral("eins");
    QTest::newRow("empty") << QByteArray() << QString();
}

void TestTextFile::firstLine()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, line);
    Fixture fx;
    QCOMPARE(readFirstLine(fx.file(QStringLiteral("f"), bytes)), line);
}

void TestTextFile::safeWriteKeepsOldFileOnFailure()
{
    if (geteuid() == 0)
        QSKIP("root writes into read-only directories");
    Fixture fx;
    const QString dir = fx.dir(QStringLiteral("ro"));
    const QString path = fx.file(QStringLiteral("ro/f.txt"), "alt\r\n");
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    QString error;
    QVERIFY(!writeFileSafely(path, "neu", &error));
    QVERIFY(!error.isEmpty());
    QFile::setPermissions(dir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QCOMPARE(readAll(path), QByteArray("alt\r\n"));
}

void TestTextFile::safeWriteKeepsPermissions()
{
    Fixture fx;
    const QString path = fx.file(QStringLiteral("x.sh"), "alt");
    const auto perms = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QFile::setPermissions(path, perms);
    QVERIFY(writeFileSafely(path, "neu"));
    QCOMPARE(readAll(path), QByteArray("neu"));
    QCOMPARE(QFile::permissions(path) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             perms);
}

QTEST_APPLESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
