#include "util/textfile.h"

#include "util/ansicodec.h"
#include "util/stringutil.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>

namespace {

const QByteArray kBomUtf8("\xEF\xBB\xBF", 3);
const QByteArray kBomUtf16LE("\xFF\xFE", 2);
const QByteArray kBomUtf16BE("\xFE\xFF", 2);

QString systemReason(const QFileDevice &file)
{
    return file.errorString();
}

} // namespace

QString decodeText(const QByteArray &bytes, TextEncoding *encoding)
{
    TextEncoding enc = TextEncoding::Ansi;
    QByteArray body = bytes;
    if (bytes.startsWith(kBomUtf8)) {
        enc = TextEncoding::Utf8;
        body = bytes.mid(3);
    } else if (bytes.startsWith(kBomUtf16LE)) {
        enc = TextEncoding::Utf16LE;
        body = bytes.mid(2);
    } else if (bytes.startsWith(kBomUtf16BE)) {
        enc = TextEncoding::Utf16BE;
        body = bytes.mid(2);
    }
    if (encoding)
        *encoding = enc;
    switch (enc) {
    case TextEncoding::Ansi:
        return decodeAnsi(body);
    case TextEncoding::Utf8:
        return QString::fromUtf8(body);
    case TextEncoding::Utf16LE: {
        QStringDecoder dec(QStringDecoder::Utf16LE, QStringDecoder::Flag::Stateless);
        return dec.decode(body);
    }
    case TextEncoding::Utf16BE: {
        QStringDecoder dec(QStringDecoder::Utf16BE, QStringDecoder::Flag::Stateless);
        return dec.decode(body);
    }
    }
    return {};
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    switch (encoding) {
    case TextEncoding::Ansi:
        return encodeAnsi(text);
    case TextEncoding::Utf8:
        return kBomUtf8 + text.toUtf8();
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

QStringList splitLines(const QString &text)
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

bool readFileBytes(const QString &path, QByteArray &bytes, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = systemReason(file);
        return false;
    }
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = systemReason(file);
        return false;
    }
    return true;
}

bool readTextLines(const QString &path, TextLines &out, QString *error)
{
    QByteArray bytes;
    if (!readFileBytes(path, bytes, error))
        return false;
    out.lines = splitLines(decodeText(bytes, &out.encoding));
    return true;
}

QString readFirstLine(const QString &path, bool *ok)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (ok)
            *ok = false;
        return {};
    }
    // Description files hold one short line; a bounded read keeps a stray huge file cheap.
    const QByteArray bytes = file.read(64 * 1024);
    if (ok)
        *ok = true;
    const QString text = decodeText(bytes, nullptr);
    qsizetype end = 0;
    while (end < text.size() && text.at(end) != u'\r' && text.at(end) != u'\n')
        ++end;
    return text.left(end);
}

bool writeTextLines(const QString &path, const TextLines &text, QString *error)
{
    QString joined;
    for (const QString &line : text.lines) {
        joined += line;
        joined += QStringLiteral("\r\n");
    }
    return writeFileSafely(path, encodeText(joined, text.encoding), error);
}

bool writeFileSafely(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile file(path);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = systemReason(file);
        return false;
    }
    // QSaveFile creates the temporary file with default permissions; carry the old ones over.
    const QFileInfo old(path);
    if (old.exists())
        file.setPermissions(old.permissions());
    if (file.write(data) != data.size() || !file.flush()) {
        if (error)
            *error = systemReason(file);
        file.cancelWriting();
        return false;
    }
    errno = 0;
    if (!file.commit()) {
        // Some failed renames leave QSaveFile with nothing but "Unknown error"; the
        // system's reason is still in errno then.
        const int code = errno;
        const bool vague = file.errorString()
            == QCoreApplication::translate("QIODevice", "Unknown error");
        if (error)
            *error = vague && code != 0 ? LastErrorText(code) : systemReason(file);
        return false;
    }
    return true;
}
