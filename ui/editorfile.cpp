/*
 * Converts between a file's bytes and the LF text an editor works on, and notes whether saving
 * could reproduce the file.
 */
#include "ui/editorfile.h"

#include "util/stringutil.h"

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

bool EditorFile::read(const QString &path, EditorFile &out, QString *error, TextEncoding asciiEncoding)
{
    QByteArray bytes;
    if (!readRegularFile(path, MaxSourceSize, bytes, error))
        return false;
    QString text = decodeText(bytes, &out.encoding);
    // Plain ASCII bytes do not reveal an encoding, so the caller's choice applies. An empty file
    // counts as ASCII too.
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        out.encoding = asciiEncoding;
    // The comparison needs the text with its original line ends, so it comes before they are
    // changed to LF below.
    out.writable = encodeText(text, out.encoding) == bytes && editorKeeps(text);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    out.text = text;
    return true;
}

QString EditorFile::fileText(const QString &editorText)
{
    QString text = editorText;
    // CR LF is reduced to LF first; otherwise the last step would turn "a\r\nb" into "a\r\r\nb".
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

bool EditorFile::write(const QString &path, const QString &fileText, TextEncoding encoding,
                       QString *error)
{
    return writeFileSafely(path, encodeText(fileText, encoding), error);
}
