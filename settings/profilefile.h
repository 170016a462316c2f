#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// A settings file read the way the Windows profile functions read one: section and
// key names without regard to case, only a section's first occurrence counts, values
// trimmed and cut to 2047 characters, one pair of enclosing quotes removed. The file
// is Windows-1252, or UTF-16 LE when it starts with that byte-order mark.
class ProfileFile
{
public:
    static constexpr int MaxValueLength = 2047;

    // A missing or unreadable file reads as a file without sections.
    static ProfileFile load(const QString &path);
    static ProfileFile fromBytes(const QByteArray &bytes);

    QStringList sectionNames() const;
    bool hasSection(const QString &name) const;
    // The value, or def when the section or key is missing.
    QString readString(const QString &section, const QString &key, const QString &def) const;
    // Decimal with an optional sign, or hexadecimal after "0x" or "$"; anything else,
    // and a missing key, gives def.
    int readInteger(const QString &section, const QString &key, int def) const;

    static bool parseInteger(const QString &text, int &value);

private:
    struct Section {
        QString name;
        std::vector<std::pair<QString, QString>> entries;
    };
    const Section *findSection(const QString &name) const;

    std::vector<Section> m_sections;
};
