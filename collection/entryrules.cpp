/*
 * Numbers new task directories, decides which texts may name a folder, and writes or copies the
 * small files of a task. The name checks build on each other: the character and device tests feed
 * IsPortableName, which IsValidEntryName narrows further. The two one-line writers differ only in
 * how they choose the encoding. No state is kept between calls, so the answers come from the
 * arguments and the disk.
 */
#include "collection/entryrules.h"

#include "collection/insideroot.h"
#include "collection/layout.h"
#include "util/ansicodec.h"
#include "util/safewrite.h"
#include "util/stringutil.h"
#include "util/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

// Longest file name the common file systems take: 255 UTF-16 units on Windows, 255
// bytes on Linux.
constexpr qsizetype MaxNameLength = 255;

} // namespace

QString TaskDirName(int n)
{
    return u'_' + QString::number(n).rightJustified(3, u'0');
}

QString NextTaskDir(const QString &dir)
{
    for (int n = 1;; ++n) {
        const QString candidate = dir + TaskDirName(n);
        // With _001 and _003 present, n stops at 2 and _002 is returned; nothing is created or
        // reserved here.
        if (!QFileInfo(candidate).isDir())
            return candidate;
    }
}

bool IsForbiddenNameChar(QChar c)
{
    return c.unicode() < 0x20 || c.unicode() == 0x7f || QStringView(u"/\\<>:\"|?*").contains(c);
}

bool IsDeviceName(const QString &name)
{
    // Without a dot indexOf gives -1, and left(-1) keeps the whole name; "nul.tar.gz" is cut to
    // "nul".
    QStringView base = QStringView(name).left(name.indexOf(u'.'));
    while (base.endsWith(u' '))
        base.chop(1);
    for (const char16_t *fixed : {u"CON", u"PRN", u"AUX", u"NUL", u"CONIN$", u"CONOUT$"}) {
        if (base.compare(QStringView(fixed), Qt::CaseInsensitive) == 0)
            return true;
    }
    // Exactly four characters, so "COM10" is an ordinary name and at(3) below stays in range.
    if (base.size() != 4
        || !(base.startsWith(u"COM", Qt::CaseInsensitive) || base.startsWith(u"LPT", Qt::CaseInsensitive)))
        return false;
    const QChar digit = base.at(3);
    return (digit >= u'0' && digit <= u'9') || QStringView(u"\u00b9\u00b2\u00b3").contains(digit);
}

bool IsPortableName(const QString &name)
{
    // "." and ".." end with a dot.
    if (name.isEmpty() || name.front().isSpace() || name.back().isSpace() || name.endsWith(u'.'))
        return false;
    if (std::any_of(name.cbegin(), name.cend(), IsForbiddenNameChar))
        return false;
    if (!name.isValidUtf16() || IsDeviceName(name))
        return false;
    // The two sizes differ outside ASCII: 200 times "ä" is 200 units but 400 bytes, and is
    // refused.
    return name.size() <= MaxNameLength && name.toUtf8().size() <= MaxNameLength;
}

bool IsValidEntryName(const QString &name)
{
    return IsPortableName(name) && !IsHiddenName(name) && !IsTaskName(name);
}

QString DescriptionLine(const QString &text)
{
    QString line = text;
    // The pair goes first, or "a\r\nb" would get two blanks instead of one.
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

QString StoredLine(const QString &line)
{
    return DecodeAnsi(EncodeAnsi(line));
}

bool WriteOneLineFile(const QString &path, const QString &line, QString *error)
{
    TextLines text;
    text.lines = QStringList{line};
    text.encoding = TextEncoding::Ansi;
    return WriteTextLines(path, text, error);
}

bool WriteLinkFile(const QString &path, const QString &line, QString *error)
{
    TextLines text;
    text.lines = QStringList{line};
    // A line that survives the round trip unchanged loses nothing in the code page.
    text.encoding = StoredLine(line) == line ? TextEncoding::Ansi : TextEncoding::Utf8;
    return WriteTextLines(path, text, error);
}

bool DirInsideRoot(const QString &dir, const QString &root)
{
    return IsInsideCanonicalRoot(CanonicalRoot(dir), CanonicalRoot(root));
}

bool CopyTemplate(const QString &from, const QString &to, const QString &root)
{
    const QFileInfo info(from);
    if (!info.isFile()) // missing, a directory, a FIFO or a device
        return false;
    // The resolved path is both checked and copied, so a symlink is judged by its target.
    const QString canonical = info.canonicalFilePath();
    if (PlaceOfCanonicalPath(canonical, CanonicalRoot(root)) != RootPlace::Below || !MayWriteInRoot(to, root))
        return false;
    return CopyFileWhole(canonical, to, CopyFlush::ToDisk);
}
