/*
 * Orders labels by a locale read from the environment at construction; compare and sortKey share
 * one collator, so sorting by keys gives the order that compare gives.
 */
#include "collection/labelcollator.h"

#include <QByteArray>

QLocale LabelCollator::collationLocale()
{
    // QLocale::system() follows LC_ALL / LC_COLLATE / LANG.
    QByteArray name = qgetenv("LC_ALL");
    if (name.isEmpty())
        name = qgetenv("LC_COLLATE");
    if (name.isEmpty())
        name = qgetenv("LANG");
    // Cuts off the encoding: "de_AT.UTF-8" becomes "de_AT", and "C.UTF-8" becomes "C", which the
    // next test catches.
    const int dot = name.indexOf('.');
    if (dot >= 0)
        name.truncate(dot);
    if (name.isEmpty() || name == "C" || name == "POSIX")
        return QLocale(QLocale::German, QLocale::Germany);
    const QLocale locale(QString::fromLatin1(name));
    // QLocale falls back to the C locale for a name it does not know.
    if (locale.language() == QLocale::C)
        return QLocale(QLocale::German, QLocale::Germany);
    return locale;
}

LabelCollator::LabelCollator()
    : m_collator(collationLocale())
{
    m_collator.setCaseSensitivity(Qt::CaseSensitive); // case decides only between equal letters
    m_collator.setNumericMode(false);
}

int LabelCollator::compare(const QString &a, const QString &b) const
{
    return m_collator.compare(a, b);
}

QCollatorSortKey LabelCollator::sortKey(const QString &label) const
{
    return m_collator.sortKey(label);
}
