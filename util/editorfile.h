#pragma once

#include "util/textfile.h"

#include <QByteArray>
#include <QString>

// A source file as the editor holds it: the text with LF line ends and the encoding
// it came in, so that saving gives back the same encoding and byte-order mark.
struct EditorFile {
    QString text;
    TextEncoding encoding = TextEncoding::Ansi;
    // Whether saving the unchanged text gives the file's bytes back (line ends aside).
    // Not so for bytes the encoding cannot decode, or for characters the editor turns
    // into line breaks; such a file is only shown.
    bool writable = true;
    // The bytes as read, reduced to a digest: saving compares it with the file on disk
    // to notice a change made meanwhile by someone else.
    QByteArray fingerprint;
    // How each line of text ended in the file, one LineEnd per '\n' of text: saving
    // gives every line that was not edited its own end back, so a diff (or git) shows
    // only the edited lines.
    QByteArray lineEnds;

    enum LineEnd : char { CrLf = 'w', Lf = 'n', Cr = 'r' };

    // False with the reason when the file cannot be read: a FIFO, a device or a file
    // above MaxSourceSize is refused without reading it. A file of plain ASCII says
    // nothing of its encoding and takes asciiEncoding (the collection's LaTeX encoding).
    static bool read(const QString &path, EditorFile &out, QString *error,
                     TextEncoding asciiEncoding = TextEncoding::Ansi);
    // Whether the text survives a trip through the editor unchanged.
    static bool editorKeeps(const QString &text);

    // The editor's text as a new file has it: lines separated by CR LF, nothing added
    // at the end.
    static QString fileText(const QString &editorText);
    // The file as it will be after saving editorText over before: what to write
    // (inFileForm) and what the next save compares with. Lines that are as they were
    // keep their own ends, new lines take the end most of the file's lines have (CR LF
    // where it has none).
    static EditorFile afterSave(const QString &editorText, const EditorFile &before);
    // text with each line's own end.
    QString inFileForm() const;

    // Writes fileText in the given encoding, with its mark, safely. *fingerprint
    // becomes the written bytes' digest.
    static bool write(const QString &path, const QString &fileText, TextEncoding encoding,
                      QString *error, QByteArray *fingerprint = nullptr);

    // What became of the file since it was read or written with this fingerprint. One
    // that cannot be read any more (replaced by a FIFO, unreadable) counts as changed.
    enum class DiskChange { Unchanged, Changed, Deleted };
    static DiskChange diskChange(const QString &path, const QByteArray &fingerprint);
    static QByteArray fingerprintOf(const QByteArray &bytes);
    // The fingerprint of the file as it is on disk now; empty when it cannot be read.
    static QByteArray fingerprintOnDisk(const QString &path);
};
