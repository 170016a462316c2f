#include "collection/entryrules.h"

#include "collection/insideroot.h"
#include "util/ansicodec.h"
#include "util/stringutil.h"
#include "util/textfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

// Longest file name the common file systems take, in bytes of the name as stored.
constexpr qsizetype MaxNameBytes = 255;

#ifdef Q_OS_WIN
bool isReservedDeviceName(const QString &name)
{
    // CON, PRN, AUX, NUL, COM1..9, LPT1..9, also with an extension.
    const QString base = name.section(u'.', 0, 0).trimmed().toUpper();
    static const QStringList fixed = {QStringLiteral("CON"), QStringLiteral("PRN"),
                                      QStringLiteral("AUX"), QStringLiteral("NUL")};
    if (fixed.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith(QLatin1String("COM")) || base.startsWith(QLatin1String("LPT")))
        && base.at(3) >= u'1' && base.at(3) <= u'9';
}
#endif

} // namespace

QString TaskDirName(int n)
{
    return u'_' + QString::number(n).rightJustified(3, u'0');
}

QString NextTaskDir(const QString &dir)
{
    for (int n = 1;; ++n) {
        const QString candidate = dir + TaskDirName(n);
        if (!QFileInfo(candidate).isDir())
            return candidate;
    }
}

bool IsValidEntryName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return false;
    if (name.startsWith(u'.') || name.startsWith(u'_'))
        return false;
    for (const QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
#ifdef Q_OS_WIN
        if (QStringView(u"<>:\"|?*").contains(c))
            return false;
#endif
    }
#ifdef Q_OS_WIN
    if (name.endsWith(u' ') || name.endsWith(u'.') || isReservedDeviceName(name))
        return false;
    return name.size() <= MaxNameBytes;
#else
    return QFile::encodeName(name).size() <= MaxNameBytes;
#endif
}

QString DescriptionLine(const QString &text)
{
    QString line = text;
    line.replace(QLatin1String("\r\n"), QLatin1String(" "));
    line.replace(u'\r', u' ');
    line.replace(u'\n', u' ');
    return line;
}

QString StoredLine(const QString &line)
{
    return decodeAnsi(encodeAnsi(line));
}

bool WriteOneLineFile(const QString &path, const QString &line, QString *error)
{
    TextLines text;
    text.lines = QStringList{line};
    text.encoding = TextEncoding::Ansi;
    return writeTextLines(path, text, error);
}

bool WriteLinkFile(const QString &path, const QString &line, QString *error)
{
    TextLines text;
    text.lines = QStringList{line};
    text.encoding = StoredLine(line) == line ? TextEncoding::Ansi : TextEncoding::Utf8;
    return writeTextLines(path, text, error);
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
    const QString canonical = info.canonicalFilePath();
    if (PlaceOfCanonicalPath(canonical, CanonicalRoot(root)) != RootPlace::Below)
        return false;

    QFile in(canonical);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QSaveFile out(to);
    out.setDirectWriteFallback(false);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    QByteArray chunk;
    while (!(chunk = in.read(1 << 16)).isEmpty()) {
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return false;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}
