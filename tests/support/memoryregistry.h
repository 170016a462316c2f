#pragma once

#include "settings/registry.h"

#include <QMap>

// A registry held in memory. Key names compare without regard to case and subkeys are
// listed alphabetically, as the Windows registry does. The default view is the 32-bit
// one, as a 32-bit program sees it on 64-bit Windows.
class MemoryRegistry : public Registry
{
public:
    // Creates the key and its parents.
    void addKey(Root root, const QString &path, View view = View::Default);
    // Creates the key when needed and sets a string value (empty name: default value).
    void setValue(Root root, const QString &path, const QString &name, const QString &value,
                  View view = View::Default);

    std::unique_ptr<Key> open(Root root, const QString &path, View view) const override;

private:
    struct Node {
        QString name; // as first written
        QMap<QString, QString> values; // by lower-case name
    };
    QString id(Root root, View view, const QString &path) const;

    QMap<QString, Node> m_keys; // by id
};
