#include "util/textfile.h"

#include "util/ansicodec.h"
#include "util/stringutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <algorithm>
#include <limits>

#ifndef Q_OS_WIN
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

const QByteArray kBomUtf8("\xEF\xBB\xBF", 3);
const QByteArray kBomUtf16LE("\xFF\xFE", 2);
const QByteArray kBomUtf16BE("\xFE\xFF", 2);

QByteArray markOf(TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
    case TextEncoding::Utf8NoMark:
        return {};
    case TextEncoding::Utf8:
        return kBomUtf8;
    case TextEncoding::Utf16LE:
        return kBomUtf16LE;
    case TextEncoding::Utf16BE:
        return kBomUtf16BE;
    }
    return {};
}

QByteArray encodeBody(const QString &text, TextEncoding encoding)
{
    return EncodeText(text, encoding).mid(markOf(encoding).size());
}

// The body cut into lines at CR LF, CR and LF, each line's bytes without its end. In
// UTF-16 a line end is a whole code unit; an odd trailing byte stays with the last line.
QList<QByteArray> splitRawLines(const QByteArray &body, TextEncoding encoding)
{
    QList<QByteArray> lines;
    const bool wide = encoding == TextEncoding::Utf16LE || encoding == TextEncoding::Utf16BE;
    const qsizetype unit = wide ? 2 : 1;
    const auto codeAt = [&](qsizetype i) -> int {
        if (!wide)
            return static_cast<unsigned char>(body.at(i));
        const int a = static_cast<unsigned char>(body.at(i));
        const int b = static_cast<unsigned char>(body.at(i + 1));
        return encoding == TextEncoding::Utf16LE ? a | (b << 8) : (a << 8) | b;
    };
    qsizetype start = 0;
    qsizetype i = 0;
    const qsizetype n = body.size();
    while (i + unit <= n) {
        const int c = codeAt(i);
        if (c != '\r' && c != '\n') {
            i += unit;
            continue;
        }
        lines.append(body.mid(start, i - start));
        i += unit;
        if (c == '\r' && i + unit <= n && codeAt(i) == '\n')
            i += unit;
        start = i;
    }
    if (start < n)
        lines.append(body.mid(start));
    return lines;
}

// The mark is gone already: a U+FEFF at the start of the body is the text's own
// character (Qt's decoders would drop it and the text would change on every save).
QString decodeKeepingFeff(QStringDecoder::Encoding encoding, const QByteArray &body)
{
    QStringDecoder dec(encoding, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return dec.decode(body);
}

} // namespace

bool IsValidUtf8(const QByteArray &bytes)
{
    QStringDecoder dec(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = dec.decode(bytes);
    return !dec.hasError();
}

TextEncoding DetectEncoding(const QByteArray &bytes)
{
    if (bytes.startsWith(kBomUtf8))
        return TextEncoding::Utf8;
    if (bytes.startsWith(kBomUtf16LE))
        return TextEncoding::Utf16LE;
    if (bytes.startsWith(kBomUtf16BE))
        return TextEncoding::Utf16BE;
    // Windows-1252 text with umlauts is practically never valid UTF-8, so Windows
    // collections keep reading as they always did; pure ASCII stays ANSI.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(),
                                   [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii && IsValidUtf8(bytes))
        return TextEncoding::Utf8NoMark;
    return TextEncoding::Ansi;
}

QString DecodeText(const QByteArray &bytes, TextEncoding *encoding)
{
    const TextEncoding enc = DetectEncoding(bytes);
    if (encoding)
        *encoding = enc;
    return DecodeBody(bytes.mid(markOf(enc).size()), enc);
}

QString DecodeBody(const QByteArray &body, TextEncoding enc)
{
    switch (enc) {
    case TextEncoding::Ansi:
        return DecodeAnsi(body);
    case TextEncoding::Utf8:
    case TextEncoding::Utf8NoMark:
        return decodeKeepingFeff(QStringDecoder::Utf8, body);
    case TextEncoding::Utf16LE:
        return decodeKeepingFeff(QStringDecoder::Utf16LE, body);
    case TextEncoding::Utf16BE:
        return decodeKeepingFeff(QStringDecoder::Utf16BE, body);
    }
    return {};
}

QByteArray EncodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
        return EncodeAnsi(text);
    case TextEncoding::Utf8:
        return kBomUtf8 + text.toUtf8();
    case TextEncoding::Utf8NoMark:
        return text.toUtf8();
    case TextEncoding::Utf16LE: {
        QStringEncoder enc(QStringEncoder::Utf16LE, QStringEncoder::Flag::Stateless);
        return kBomUtf16LE + QByteArray(enc.encode(text));
    }
    case TextEncoding::Utf16BE: {
        QStringEncoder enc(QStringEncoder::Utf16BE, QStringEncoder::Flag::Stateless);
        return kBomUtf16BE + QByteArray(enc.encode(text));
    }
    }
    return {};
}

bool DecodesLosslessly(const QByteArray &bytes)
{
    TextEncoding encoding;
    const QString text = DecodeText(bytes, &encoding);
    return EncodeText(text, encoding) == bytes;
}

QStringList SplitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

bool ReadFileBytes(const QString &path, QByteArray &bytes, QString *error)
{
    return ReadRegularFile(path, std::numeric_limits<qint64>::max(), bytes, error);
}

TextLines TextLinesOf(const QByteArray &bytes)
{
    TextLines out;
    DecodeText(bytes, &out.encoding);
    const QByteArray body = bytes.mid(markOf(out.encoding).size());
    out.raw = splitRawLines(body, out.encoding);
    for (const QByteArray &line : std::as_const(out.raw))
        out.lines.append(DecodeBody(line, out.encoding));
    return out;
}

bool ReadTextLines(const QString &path, TextLines &out, QString *error)
{
    QByteArray bytes;
    if (!ReadFileBytes(path, bytes, error))
        return false;
    out = TextLinesOf(bytes);
    return true;
}

QString FirstLineOfBytes(const QByteArray &bytes, bool whole, bool *ended)
{
    QByteArray decided = bytes;
    // A cut through a UTF-8 sequence at the end of a partial read must not turn the
    // file into Windows-1252: decide on whole lines.
    if (!whole && DetectEncoding(bytes) == TextEncoding::Ansi) {
        const qsizetype lastEnd = std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r'));
        if (lastEnd > 0)
            decided.truncate(lastEnd + 1);
    }
    TextEncoding encoding = DetectEncoding(decided);
    const QString text = DecodeBody(bytes.mid(markOf(encoding).size()), encoding);
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
    if (ended)
        *ended = end < text.size();
    return text.left(end);
}

#ifndef Q_OS_WIN
QString ReadFirstLineFrom(int fd)
{
    // A description is one short line: one small read covers it. More only while no
    // line end has come, and never more than a bound, so a stray huge file stays cheap.
    constexpr qsizetype FirstRead = 4096;
    constexpr qsizetype MaxRead = 64 * 1024;
    QByteArray bytes(FirstRead, Qt::Uninitialized);
    qsizetype have = 0;
    for (;;) {
        const ssize_t n = ::read(fd, bytes.data() + have, size_t(bytes.size() - have));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        have += n;
        if (have < bytes.size())
            break; // the whole file, or what a FIFO had: no second read for it
        bool ended = false;
        const QString line = FirstLineOfBytes(bytes.left(have), false, &ended);
        if (ended || have >= MaxRead)
            return line;
        bytes.resize(std::min(MaxRead, have * 4));
    }
    bytes.truncate(have);
    return FirstLineOfBytes(bytes, true);
}
#endif

QString ReadFirstLine(const QString &path, bool *ok)
{
    if (ok)
        *ok = false;
#ifdef Q_OS_WIN
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.read(64 * 1024);
    if (ok)
        *ok = true;
    return FirstLineOfBytes(bytes, file.atEnd());
#else
    // Only a regular file: a FIFO named like a description must not hang the program.
    struct stat st;
    const int fd = OpenRegularFile(path, &st);
    if (fd < 0)
        return {};
    const QString line = ReadFirstLineFrom(fd);
    ::close(fd);
    if (ok)
        *ok = true;
    return line;
#endif
}

QString AsOneLine(QString text)
{
    static const QRegularExpression breaks(QStringLiteral("[\\r\\n]+"));
    return text.replace(breaks, QStringLiteral(" "));
}

QByteArray TextLinesBytes(const TextLines &text)
{
    const bool parallel = text.raw.size() == text.lines.size();
    const QByteArray lineEnd = encodeBody(QStringLiteral("\r\n"), text.encoding);
    QByteArray data = markOf(text.encoding);
    for (qsizetype i = 0; i < text.lines.size(); ++i) {
        const QString &line = text.lines.at(i);
        const QByteArray &raw = parallel ? text.raw.at(i) : QByteArray();
        // The old bytes only where they still stand for this very line, and never a
        // UTF-16 line cut inside a code unit: the line end after it would be misread.
        const bool wholeUnits = raw.size() % 2 == 0 || text.encoding == TextEncoding::Ansi
            || text.encoding == TextEncoding::Utf8 || text.encoding == TextEncoding::Utf8NoMark;
        if (!raw.isNull() && wholeUnits && DecodeBody(raw, text.encoding) == line)
            data += raw;
        else
            data += encodeBody(line, text.encoding);
        data += lineEnd;
    }
    return data;
}

bool WriteTextLines(const QString &path, const TextLines &text, QString *error)
{
    return WriteFileSafely(path, TextLinesBytes(text), error);
}

bool ReplaceFirstLine(const QString &path, const QString &line, bool widen, QString *error)
{
    QByteArray bytes;
    if (!ReadRegularFile(path, 1024 * 1024, bytes, error))
        return false;
    TextEncoding encoding;
    const QString text = DecodeText(bytes, &encoding);
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
    QString tail = text.mid(end);
    if (tail.isEmpty())
        tail = QStringLiteral("\r\n");
    if (widen && encoding == TextEncoding::Ansi && DecodeAnsi(EncodeAnsi(line)) != line)
        encoding = TextEncoding::Utf8;
    return WriteFileSafely(path, EncodeText(line + tail, encoding), error);
}
