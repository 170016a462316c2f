#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Text files as the collection keeps them: a byte-order mark selects UTF-8 or
// UTF-16, anything else is Windows-1252; CR LF, a lone CR and a lone LF all end a
// line. Lists read from a file go back in the same encoding with the same mark.

enum class TextEncoding { Ansi, Utf8, Utf16LE, Utf16BE };

struct TextLines {
    QStringList lines;
    TextEncoding encoding = TextEncoding::Ansi; // new lists are written as ANSI, no mark
};

// Splits raw bytes: finds the mark, decodes the rest.
QString decodeText(const QByteArray &bytes, TextEncoding *encoding);
// The mark (when the encoding has one) followed by the encoded text.
QByteArray encodeText(const QString &text, TextEncoding encoding);
// Lines ended by CR LF, CR or LF; a final line end opens no further line.
QStringList splitLines(const QString &text);

// All bytes of a file; false with the system's reason in *error when it cannot.
bool readFileBytes(const QString &path, QByteArray &bytes, QString *error = nullptr);
// Reads the whole file; false with the system's reason in *error when it cannot.
bool readTextLines(const QString &path, TextLines &out, QString *error = nullptr);
// Only the first line, or an empty string for an empty or unreadable file.
QString readFirstLine(const QString &path, bool *ok = nullptr);
// Writes every line followed by CR LF, safely (see writeFileSafely).
bool writeTextLines(const QString &path, const TextLines &text, QString *error = nullptr);

// Writes to a temporary file beside the target and renames it over the target, so a
// failure never leaves a half-written file; an existing target keeps its permissions.
bool writeFileSafely(const QString &path, const QByteArray &data, QString *error = nullptr);
