#include "publish/worksheet.h"

#include "collection/collectiontree.h"
#include "collection/entryrules.h"
#include "collection/insideroot.h"
#include "collection/layout.h"
#include "util/stringutil.h"
#include "util/textfile.h"

#include <QDir>
#include <QFileInfo>

const QString Worksheet::Dir = QStringLiteral(".blatt");
const QString Worksheet::CurrentFile = QStringLiteral("Arbeitsblatt.txt");
const QString Worksheet::DefaultTitle = QStringLiteral("Arbeitsblatt");

namespace {

// A worksheet file holds a title and a few hundred paths at most; anything far
// larger is not ours.
constexpr qint64 MaxFileBytes = 1024 * 1024;
constexpr int MaxFolderNameLength = 80;

} // namespace

int Worksheet::indexOf(const QString &relPath) const
{
    for (int i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].relPath == relPath)
            return i;
    return -1;
}

QString Worksheet::checkedTaskPath(const QString &rootDir, const QString &relPathIn)
{
    QString rel = QDir::fromNativeSeparators(relPathIn);
    if (rel.isEmpty() || rel.startsWith(u'/') || QDir::isAbsolutePath(rel))
        return {};
    rel = QDir::cleanPath(rel);
    if (rel == QStringLiteral(".") || rel == QStringLiteral("..") || rel.startsWith(QStringLiteral("../")))
        return {};
    const QString dir = rootDir + rel;
    if (!IsTaskDir(dir) || !IsBelowRoot(dir, rootDir))
        return {};
    rel.replace(u'/', PathDelim);
    return rel;
}

bool Worksheet::add(const QString &rootDir, const QString &relPath)
{
    const QString rel = checkedTaskPath(rootDir, relPath);
    if (rel.isEmpty() || indexOf(rel) >= 0)
        return false;
    QString label = ReadFirstLine(rootDir + rel + PathDelim + Layout::DescriptionFile);
    if (label.isEmpty())
        label = rel.section(PathDelim, -1);
    m_entries.append({rel, label});
    return true;
}

bool Worksheet::add(const CollectionTree &tree, const TreeNode *node)
{
    if (!node || !IsTaskNode(node))
        return false;
    // A link node carries its target's path, so a link and its target are one task.
    const QString path = NodePath(node);
    if (!path.startsWith(tree.rootDir()))
        return false;
    return add(tree.rootDir(), ExcludeBackslash(NodeRelPath(tree, node)));
}

bool Worksheet::moveUp(int index)
{
    if (index <= 0 || index >= m_entries.size())
        return false;
    m_entries.swapItemsAt(index, index - 1);
    return true;
}

bool Worksheet::moveDown(int index)
{
    if (index < 0 || index + 1 >= m_entries.size())
        return false;
    m_entries.swapItemsAt(index, index + 1);
    return true;
}

bool Worksheet::remove(int index)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    m_entries.removeAt(index);
    return true;
}

void Worksheet::clear()
{
    m_entries.clear();
}

bool Worksheet::load(const QString &rootDir, QString *error)
{
    title.clear();
    m_entries.clear();
    const QString path = rootDir + Dir + PathDelim + CurrentFile;
    const QFileInfo info(path);
    if (!info.exists())
        return true;
    if (!info.isFile() || info.size() > MaxFileBytes || !IsBelowRoot(path, rootDir)) {
        if (error)
            *error = path;
        return false;
    }
    QByteArray data;
    if (!ReadFileBytes(path, data, error))
        return false;
    loadBytes(rootDir, data);
    return true;
}

void Worksheet::loadBytes(const QString &rootDir, const QByteArray &bytes)
{
    title.clear();
    m_entries.clear();
    const TextLines text = TextLinesOf(bytes);
    if (text.lines.isEmpty())
        return;
    title = text.lines.first();
    for (qsizetype i = 1; i < text.lines.size(); ++i) {
        if (!text.lines[i].isEmpty())
            add(rootDir, LinkLineToRelPath(text.lines[i]));
    }
}

QByteArray Worksheet::bytes() const
{
    TextLines text;
    text.encoding = TextEncoding::Utf8;
    // A title typed with a line break must not become a task line.
    text.lines.append(AsOneLine(title));
    for (const Entry &e : m_entries)
        text.lines.append(RelPathToLinkLine(e.relPath));
    return TextLinesBytes(text);
}

bool Worksheet::save(const QString &rootDir, QString *error) const
{
    const QString dir = rootDir + Dir;
    const QString file = dir + PathDelim + CurrentFile;
    // A ".blatt" or worksheet file that is a link out of the collection is not written through.
    if (!MayWriteInRoot(file, rootDir, error))
        return false;
    if (!QDir().mkpath(dir)) {
        if (error)
            *error = LastErrorText();
        return false;
    }
    return WriteFileSafely(file, bytes(), error);
}

QString Worksheet::SafeFolderName(const QString &title)
{
    QString name;
    for (qsizetype i = 0; i < title.size(); ++i) {
        const QChar c = title.at(i);
        // A lone half of a surrogate pair has no place in a file name either.
        const bool pair = c.isHighSurrogate() && i + 1 < title.size() && title.at(i + 1).isLowSurrogate();
        if (pair) {
            name += c;
            name += title.at(++i);
        } else {
            name += IsForbiddenNameChar(c) || c.isSurrogate() ? QChar(u'_') : c;
        }
    }
    // A leading dot would hide the folder; blanks at either end and trailing dots
    // Windows drops, so two titles would share a folder.
    const auto trimEnd = [&name] {
        while (!name.isEmpty() && (name.back().isSpace() || name.endsWith(u'.')))
            name.chop(1);
    };
    while (!name.isEmpty() && (name.front().isSpace() || name.startsWith(u'.')))
        name.remove(0, 1);
    trimEnd();
    if (name.size() > MaxFolderNameLength) {
        name.truncate(MaxFolderNameLength);
        if (name.back().isHighSurrogate())
            name.chop(1);
        trimEnd();
    }
    if (name.isEmpty())
        return DefaultTitle;
    if (IsDeviceName(name))
        name.prepend(u'_');
    return name;
}
