/*
 * Parses settings text in one pass into sections with their key and value pairs, kept in file
 * order, and answers lookups by searching that list. After load or fromBytes the readers work on
 * memory alone, so later changes to the file are not seen. Repeated sections and keys stay in the
 * list; they lose because findSection and readString return the first match.
 */
#include "settings/profilefile.h"

#include "util/textfile.h"

#include <QFile>

ProfileFile ProfileFile::load(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return fromBytes(file.readAll());
}

ProfileFile ProfileFile::fromBytes(const QByteArray &bytes)
{
    // As every text file of a collection: a Linux PC's settings are UTF-8 without a mark.
    const QString text = DecodeText(bytes, nullptr);

    ProfileFile profile;
    Section *current = nullptr;
    for (const QString &raw : SplitLines(text)) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'[')) {
            // A missing ']' is tolerated: "[Paths" and "[Paths] x" both give the name "Paths".
            const qsizetype close = line.indexOf(u']');
            const QString name = (close < 0 ? line.mid(1) : line.mid(1, close - 1)).trimmed();
            profile.m_sections.push_back({name, {}});
            // Taken anew after each push_back, which may move the sections and leave the earlier
            // pointer dangling.
            current = &profile.m_sections.back();
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        // Drops entries before the first header as well as lines without '='.
        if (!current || eq < 0)
            continue;
        QString value = line.mid(eq + 1).trimmed();
        // The size test keeps a lone quote, which is both front and back, from counting as a pair.
        // Blanks inside the quotes survive, since trimming came first.
        if (value.size() >= 2
            && ((value.front() == u'"' && value.back() == u'"')
                || (value.front() == u'\'' && value.back() == u'\'')))
            value = value.mid(1, value.size() - 2);
        current->entries.emplace_back(line.left(eq).trimmed(), value.left(MaxValueLength));
    }
    return profile;
}

QStringList ProfileFile::sectionNames() const
{
    QStringList names;
    for (const Section &s : m_sections)
        names.append(s.name);
    return names;
}

const ProfileFile::Section *ProfileFile::findSection(const QString &name) const
{
    for (const Section &s : m_sections) {
        if (s.name.compare(name, Qt::CaseInsensitive) == 0)
            return &s;
    }
    return nullptr;
}

bool ProfileFile::hasSection(const QString &name) const
{
    return findSection(name) != nullptr;
}

QString ProfileFile::readString(const QString &section, const QString &key,
                                const QString &def) const
{
    const Section *s = findSection(section);
    if (!s)
        return def;
    // A key that is present but empty returns its empty value, not def.
    for (const auto &[k, v] : s->entries) {
        if (k.compare(key, Qt::CaseInsensitive) == 0)
            return v;
    }
    return def;
}

// Writes value only on success. "$FF" gives 255 and "-0x10" gives -16.
bool ProfileFile::parseInteger(const QString &textIn, int &value)
{
    QString text = textIn.trimmed();
    if (text.isEmpty())
        return false;
    bool negative = false;
    if (text.front() == u'-' || text.front() == u'+') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(u'$')) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    if (text.isEmpty())
        return false;
    // Checked by hand because toLongLong would accept a second sign, as in "+-5".
    for (const QChar c : text) {
        const bool digit = c >= u'0' && c <= u'9';
        const bool hex = (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!digit && !(base == 16 && hex))
            return false;
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok, base);
    // The negative range reaches one further: "-2147483648" passes, "2147483648" does not.
    if (!ok || v > qlonglong(INT_MAX) + (negative ? 1 : 0))
        return false;
    value = int(negative ? -v : v);
    return true;
}

int ProfileFile::readInteger(const QString &section, const QString &key, int def) const
{
    int value = def;
    if (parseInteger(readString(section, key, QString()), value))
        return value;
    return def;
}
