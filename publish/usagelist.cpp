#include "publish/usagelist.h"

#include "collection/layout.h"
#include "util/textfile.h"


const QString UsageList::FileName = QStringLiteral("Aufgaben.lst");

namespace {

constexpr qint64 MaxFileBytes = 1024 * 1024;

} // namespace

QByteArray UsageList::bytes() const
{
    TextLines text;
    text.encoding = TextEncoding::Utf8;
    text.lines.append(made.toString(Qt::ISODate));
    text.lines.append(AsOneLine(title));
    for (const QString &rel : relPaths)
        text.lines.append(RelPathToLinkLine(rel));
    return TextLinesBytes(text);
}

bool UsageList::write(const QString &path, QString *error) const
{
    return WriteFileSafely(path, bytes(), error);
}

bool UsageList::read(const QString &path)
{
    // Only a regular file of sane size: lists come with collections from elsewhere.
    QByteArray data;
    return ReadRegularFile(path, MaxFileBytes, data) && parse(data);
}

bool UsageList::parse(const QByteArray &bytes)
{
    if (bytes.size() > MaxFileBytes)
        return false;
    const TextLines text = TextLinesOf(bytes);
    if (text.lines.size() < 2)
        return false;
    made = QDateTime::fromString(text.lines[0], Qt::ISODate);
    if (!made.isValid())
        return false;
    // The list holds whole seconds; a finer time ("10:05.01" is 10:05:00.6) would
    // change when the list is written again.
    made = made.addMSecs(-made.time().msec());
    title = text.lines[1];
    relPaths.clear();
    for (qsizetype i = 2; i < text.lines.size(); ++i)
        if (!text.lines[i].isEmpty())
            relPaths.append(LinkLineToRelPath(text.lines[i]));
    return true;
}
