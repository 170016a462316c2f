#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

// "Aufgaben.lst" beside a produced worksheet's PDFs: when it was made, its title and
// its tasks. UTF-8; first line the date and time (ISO form), second the title, then
// one task per line relative to the root in the links' form (backslashes).
struct UsageList {
    static const QString FileName; // "Aufgaben.lst"

    QDateTime made;
    QString title;
    QStringList relPaths; // platform delimiter, no trailing one

    bool write(const QString &path, QString *error = nullptr) const;
    // False for a missing, unreadable, oversized or malformed file.
    bool read(const QString &path);

    // The file's bytes as write stores them.
    QByteArray bytes() const;
    // The list from a file's bytes, as read takes it; false when they are malformed.
    bool parse(const QByteArray &bytes);
};
