#pragma once

#include "util/textfile.h"

#include <QString>

// A source file as the editor holds it: the text with LF line ends and the encoding
// it came in, so that saving gives back the same encoding and byte-order mark.
struct EditorFile {
    QString text;
    TextEncoding encoding = TextEncoding::Ansi;

    // False with the system's reason when the file cannot be read.
    static bool read(const QString &path, EditorFile &out, QString *error);

    // The editor's text in the file's form: lines separated by CR LF, nothing added
    // at the end.
    static QString fileText(const QString &editorText);

    // Writes fileText in the given encoding, with its mark, safely.
    static bool write(const QString &path, const QString &fileText, TextEncoding encoding,
                      QString *error);
};
