#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

// The order of labels in the tree: linguistic, letters first, then accents and case
// (apfel < Birne, Tabellen < Übungen < Vektoren), never by character codes. Uses the
// user's collation locale; a C or POSIX locale gets German.
class LabelCollator
{
public:
    LabelCollator();
    // Negative, zero or positive like strcmp.
    int compare(const QString &a, const QString &b) const;
    QCollatorSortKey sortKey(const QString &label) const;
    static QLocale collationLocale();

private:
    QCollator m_collator;
};
