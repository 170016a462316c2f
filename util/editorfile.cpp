#include "util/editorfile.h"

#include "util/stringutil.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>

bool EditorFile::editorKeeps(const QString &text)
{
    for (const QChar c : text) {
        // The document turns these into line breaks or takes them for frame marks.
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c.unicode() == 0xfdd0
            || c.unicode() == 0xfdd1 || c.isNull())
            return false;
    }
    return true;
}

QByteArray EditorFile::fingerprintOf(const QByteArray &bytes)
{
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256);
}

bool EditorFile::read(const QString &path, EditorFile &out, QString *error, TextEncoding asciiEncoding)
{
    QByteArray bytes;
    if (!readRegularFile(path, MaxSourceSize, bytes, error))
        return false;
    QString text = decodeText(bytes, &out.encoding);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        out.encoding = asciiEncoding;
    out.writable = encodeText(text, out.encoding) == bytes && editorKeeps(text);
    out.fingerprint = fingerprintOf(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    out.text = text;
    return true;
}

QString EditorFile::fileText(const QString &editorText)
{
    QString text = editorText;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

bool EditorFile::write(const QString &path, const QString &fileText, TextEncoding encoding,
                       QString *error, QByteArray *fingerprint)
{
    const QByteArray bytes = encodeText(fileText, encoding);
    if (!writeFileSafely(path, bytes, error))
        return false;
    if (fingerprint)
        *fingerprint = fingerprintOf(bytes);
    return true;
}

EditorFile::DiskChange EditorFile::diskChange(const QString &path, const QByteArray &fingerprint)
{
    if (!QFileInfo::exists(path))
        return DiskChange::Deleted;
    QByteArray bytes;
    if (!readRegularFile(path, MaxSourceSize, bytes))
        return DiskChange::Changed;
    return fingerprintOf(bytes) == fingerprint ? DiskChange::Unchanged : DiskChange::Changed;
}
