#pragma once

#include "util/safewrite.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// Text files as the collection keeps them: a byte-order mark selects UTF-8 or
// UTF-16; without one, bytes that are valid UTF-8 and hold at least one non-ASCII
// sequence are UTF-8 (collections written on Linux), anything else is Windows-1252;
// CR LF, a lone CR and a lone LF all end a line. Lists read from a file go back in
// the same encoding with the same mark, or without one when they had none.

// Utf8 carries the mark, Utf8NoMark is UTF-8 without it.
enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE, Utf8NoMark };

struct TextLines {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi; // new lists are written as ANSI, no mark
    // For a list read from a file: each line's bytes as they stood in the file, without
    // the line end. A line that still reads as it did is written back with exactly
    // these bytes, so a line that could not be decoded without loss (a stray byte in
    // a UTF-8 file) is never rewritten with replacement characters. Keep it parallel
    // to lines when inserting; a null entry stands for a new line.
    QList<QByteArray> raw;
};

// The encoding of a file's bytes by the rule above.
TextEncoding DetectEncoding(const QByteArray &bytes);
// Whether the bytes are valid UTF-8 (pure ASCII is).
bool IsValidUtf8(const QByteArray &bytes);
// Splits raw bytes: finds the mark, decodes the rest.
QString DecodeText(const QByteArray &bytes, TextEncoding *encoding);
// The mark (when the encoding has one) followed by the encoded text.
QByteArray EncodeText(const QString &text, TextEncoding encoding);
// Bytes without a mark, decoded in the given encoding.
QString DecodeBody(const QByteArray &body, TextEncoding encoding);
// Whether encoding the decoded text gives back exactly these bytes: false for invalid
// UTF-8 behind a UTF-8 mark, an odd trailing byte of a UTF-16 file.
bool DecodesLosslessly(const QByteArray &bytes);
// Lines ended by CR LF, CR or LF; a final line end opens no further line.
QStringList SplitLines(const QString &text);

// All bytes of a regular file; false with the system's reason in *error when it
// cannot. A FIFO or device is refused, never read from.
bool ReadFileBytes(const QString &path, QByteArray &bytes, QString *error = nullptr);
// A file's bytes as lines, as ReadTextLines reads them.
TextLines TextLinesOf(const QByteArray &bytes);
// Reads the whole file; false with the system's reason in *error when it cannot.
bool ReadTextLines(const QString &path, TextLines &out, QString *error = nullptr);
// The first line of a file's leading bytes. When they are only the start of the file
// (whole false) the encoding is decided on the whole lines among them, so a read that
// ends inside a UTF-8 sequence reads like the full file. *ended: a line end was seen.
QString FirstLineOfBytes(const QByteArray &bytes, bool whole, bool *ended = nullptr);
// Only the first line, or an empty string for an empty or unreadable file. Reads at
// most 64 KB and never waits: anything but a regular file counts as unreadable.
QString ReadFirstLine(const QString &path, bool *ok = nullptr);
#ifndef Q_OS_WIN
// The first line from an open descriptor, read as ReadFirstLine reads a file; the
// caller opened it (non-blocking) and closes it.
QString ReadFirstLineFrom(int fd);
#endif
// Typed text for one line of a file: every run of line breaks becomes one space, so a
// title with a break cannot become a second line.
QString AsOneLine(QString text);
// The file's bytes: the mark, then every line followed by CR LF.
QByteArray TextLinesBytes(const TextLines &text);
// Writes TextLinesBytes safely (see WriteFileSafely).
bool WriteTextLines(const QString &path, const TextLines &text, QString *error = nullptr);

// Puts line in place of the file's first line and keeps everything else as it was:
// the encoding with its mark, the line end and what follows it. A file without a line
// end gets CR LF. With widen, an ANSI file whose new line 1252 cannot hold is written
// as UTF-8 with its mark instead (a path with '?' would lead nowhere). Files above
// 1 MB are refused. False with the system's reason in *error.
bool ReplaceFirstLine(const QString &path, const QString &line, bool widen, QString *error = nullptr);
