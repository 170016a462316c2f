// The text decoders and encoders and the line rules of the collection's text files:
// what is read and written back unchanged must come back byte for byte, and any text
// saved in an encoding that holds it must read back as that text.
#include "fuzzcheck.h"

#include "util/ansicodec.h"
#include "util/textfile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);

    // Every byte is a 1252 character, and each goes back to itself.
    FUZZ_CHECK(EncodeAnsi(DecodeAnsi(bytes)) == bytes);

    // Lossless files keep their bytes through decoding and encoding.
    TextEncoding encoding;
    const QString text = DecodeText(bytes, &encoding);
    if (DecodesLosslessly(bytes))
        FUZZ_CHECK(EncodeText(text, encoding) == bytes);

    // The input as text, saved with each mark, reads back as that very text.
    const QString typed = Fuzz::utf16(data, size);
    if (Fuzz::validUtf16(typed)) {
        for (const TextEncoding e : {TextEncoding::Utf8, TextEncoding::Utf16LE, TextEncoding::Utf16BE}) {
            TextEncoding found;
            FUZZ_CHECK(DecodeText(EncodeText(typed, e), &found) == typed);
            FUZZ_CHECK(found == e);
        }
    }

    // A file read as lines and written back unchanged keeps its bytes where every
    // line ended in CR LF; in any case the lines read back as they were.
    const TextLines lines = TextLinesOf(bytes);
    const QByteArray again = TextLinesBytes(lines);
    const QByteArray mark = EncodeText(QString(), lines.encoding);
    const QByteArray crlf = EncodeText(QStringLiteral("\r\n"), lines.encoding).mid(mark.size());
    const QByteArray body = bytes.mid(mark.size());
    const bool allCrLf = body.isEmpty()
        || (body.endsWith(crlf) && body.count(crlf) == qsizetype(lines.lines.size())
            && body.count('\r') == body.count('\n') && body.count('\r') == qsizetype(lines.lines.size()));
    if (encoding != TextEncoding::Utf16LE && encoding != TextEncoding::Utf16BE && allCrLf)
        FUZZ_CHECK(again == bytes);
    const TextLines reread = TextLinesOf(again);
    FUZZ_CHECK(reread.lines == lines.lines);
    FUZZ_CHECK(reread.encoding == lines.encoding);

    // Edited lines (no bytes kept) read back as typed where the encoding holds them.
    TextLines edited;
    edited.encoding = lines.encoding;
    edited.lines = lines.lines;
    const TextLines rereadEdited = TextLinesOf(TextLinesBytes(edited));
    if (lines.encoding != TextEncoding::Ansi && Fuzz::validUtf16(edited.lines.join(QString())))
        FUZZ_CHECK(rereadEdited.lines == edited.lines);
    return 0;
}
