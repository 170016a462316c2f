#include "util/editorfile.h"

#include "util/stringutil.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace {

// The text with every line end turned into LF; *ends (when given) gets the end each
// line had.
QString splitLineEnds(const QString &text, QByteArray *ends = nullptr)
{
    if (ends)
        ends->clear();
    if (!text.contains(u'\r')) {
        if (ends)
            ends->fill(EditorFile::Lf, text.count(u'\n'));
        return text;
    }
    QString out;
    out.reserve(text.size());
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == u'\r') {
            const bool pair = i + 1 < n && text.at(i + 1) == u'\n';
            if (ends)
                ends->append(pair ? EditorFile::CrLf : EditorFile::Cr);
            if (pair)
                ++i;
            out.append(u'\n');
        } else {
            if (c == u'\n' && ends)
                ends->append(EditorFile::Lf);
            out.append(c);
        }
    }
    return out;
}

// The end most lines of the file have; CR LF for a file without line ends, as every
// file the program writes anew has them.
char usualEnd(const QByteArray &ends)
{
    std::array<qsizetype, 3> count{ends.count(EditorFile::CrLf), ends.count(EditorFile::Lf),
                                   ends.count(EditorFile::Cr)};
    if (count[1] > count[0] && count[1] >= count[2])
        return EditorFile::Lf;
    if (count[2] > count[0] && count[2] > count[1])
        return EditorFile::Cr;
    return EditorFile::CrLf;
}

// The ends for the lines of text (LF only) after an edit of before: lines before and
// after the edited part keep theirs, edited lines take the end of the line they stand
// in place of, added lines the usual one.
QByteArray endsAfterEdit(const QString &text, const EditorFile &before)
{
    const QList<QStringView> lines = QStringView(text).split(u'\n');
    const QList<QStringView> old = QStringView(before.text).split(u'\n');
    const qsizetype m = lines.size(), n = old.size();
    // Read before the file's ends were kept (or not read at all): every end the usual one.
    const bool known = before.lineEnds.size() == n - 1;
    const char usual = known ? usualEnd(before.lineEnds) : char(EditorFile::CrLf);
    const auto oldEnd = [&](qsizetype i) { return known && i < n - 1 ? before.lineEnds.at(i) : usual; };

    qsizetype prefix = 0;
    while (prefix < m && prefix < n && lines[prefix] == old[prefix])
        ++prefix;
    qsizetype suffix = 0;
    while (suffix < m - prefix && suffix < n - prefix && lines[m - 1 - suffix] == old[n - 1 - suffix])
        ++suffix;

    QByteArray ends(m - 1, usual);
    for (qsizetype k = 0; k < m - 1; ++k) {
        if (k < prefix)
            ends[k] = oldEnd(k);
        else if (k >= m - suffix)
            ends[k] = oldEnd(n - (m - k));
        else if (k < n - suffix)
            ends[k] = oldEnd(k); // the line it stands in place of
    }
    return ends;
}

QString joinLineEnds(const QString &text, const QByteArray &ends)
{
    QString out;
    out.reserve(text.size() + ends.count(EditorFile::CrLf));
    qsizetype line = 0;
    for (const QChar c : text) {
        if (c != u'\n') {
            out.append(c);
            continue;
        }
        switch (ends.at(line++)) {
        case EditorFile::Lf:
            out.append(u'\n');
            break;
        case EditorFile::Cr:
            out.append(u'\r');
            break;
        default:
            out.append(QStringLiteral("\r\n"));
        }
    }
    return out;
}

} // namespace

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
    if (!ReadRegularFile(path, MaxSourceSize, bytes, error))
        return false;
    QString text = DecodeText(bytes, &out.encoding);
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii)
        out.encoding = asciiEncoding;
    out.writable = EncodeText(text, out.encoding) == bytes && editorKeeps(text);
    out.fingerprint = fingerprintOf(bytes);
    out.text = splitLineEnds(text, &out.lineEnds);
    return true;
}

QString EditorFile::fileText(const QString &editorText)
{
    return afterSave(editorText, EditorFile()).inFileForm();
}

QString EditorFile::inFileForm() const
{
    return joinLineEnds(text, lineEnds);
}

EditorFile EditorFile::afterSave(const QString &editorText, const EditorFile &before)
{
    EditorFile after = before;
    after.text = splitLineEnds(editorText);
    after.lineEnds = endsAfterEdit(after.text, before);
    return after;
}

bool EditorFile::write(const QString &path, const QString &fileText, TextEncoding encoding,
                       QString *error, QByteArray *fingerprint)
{
    const QByteArray bytes = EncodeText(fileText, encoding);
    if (!WriteFileSafely(path, bytes, error))
        return false;
    if (fingerprint)
        *fingerprint = fingerprintOf(bytes);
    return true;
}

EditorFile::DiskChange EditorFile::diskChange(const QString &path, const QByteArray &fingerprint)
{
    if (!QFileInfo::exists(path))
        return DiskChange::Deleted;
    const QByteArray now = fingerprintOnDisk(path);
    return !now.isEmpty() && now == fingerprint ? DiskChange::Unchanged : DiskChange::Changed;
}

QByteArray EditorFile::fingerprintOnDisk(const QString &path)
{
    QByteArray bytes;
    if (!ReadRegularFile(path, MaxSourceSize, bytes))
        return {};
    return fingerprintOf(bytes);
}
