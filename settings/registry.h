#pragma once

#include <QString>
#include <QStringList>

#include <memory>

// Read-only access to the Windows registry, as far as the tool search needs it.
// Key paths use backslashes; a final backslash names the same key as the path without it.
class Registry
{
public:
    enum class Root { ClassesRoot, LocalMachine, CurrentUser };
    // Default: the view the program gets without asking for one.
    enum class View { Default, Bits32, Bits64 };

    class Key
    {
    public:
        virtual ~Key() = default;
        // A string value; the empty name is the key's default value. Missing: empty.
        virtual QString value(const QString &name) const = 0;
        // The names of the subkeys in the order the registry lists them.
        virtual QStringList subkeys() const = 0;
    };

    virtual ~Registry() = default;
    // Null when the key does not open.
    virtual std::unique_ptr<Key> open(Root root, const QString &path, View view) const = 0;

    // A key path without empty parts, so "a\b\" and "a\b" are one key.
    static QString normalizedPath(const QString &path);
};
