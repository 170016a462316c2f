/*
 * Holds a registry as one flat map whose ids join root, view and lower-cased path, so lookups
 * ignore case. setValue relies on addKey to create the key and its ancestors first, and open finds
 * subkeys by comparing id prefixes. An opened key carries its own copy of values and names, so
 * later changes to the registry do not show in it.
 */
#include "memoryregistry.h"

namespace {

class MemoryKey : public Registry::Key
{
public:
    MemoryKey(QMap<QString, QString> values, QStringList subkeys)
        : m_values(std::move(values))
        , m_subkeys(std::move(subkeys))
    {
    }
    QString value(const QString &name) const override { return m_values.value(name.toLower()); }
    QStringList subkeys() const override { return m_subkeys; }

private:
    QMap<QString, QString> m_values;
    QStringList m_subkeys;
};

} // namespace

QString MemoryRegistry::id(Root root, View view, const QString &path) const
{
    // Default and Bits32 share the same keys: what is added under one is found under the other.
    if (view == View::Default)
        view = View::Bits32;
    return QString::number(int(root)) + u':' + QString::number(int(view)) + u':'
        + normalizedPath(path).toLower();
}

void MemoryRegistry::addKey(Root root, const QString &path, View view)
{
    const QStringList parts = normalizedPath(path).split(u'\\', Qt::SkipEmptyParts);
    QString sofar;
    for (const QString &part : parts) {
        // For "Software\A\B" this registers "Software", "Software\A" and "Software\A\B" in turn,
        // so each parent can be opened and lists its child.
        sofar = sofar.isEmpty() ? part : sofar + u'\\' + part;
        const QString key = id(root, view, sofar);
        // An existing key keeps its values and the spelling it was first added with.
        if (!m_keys.contains(key))
            m_keys.insert(key, Node{part, {}});
    }
}

void MemoryRegistry::setValue(Root root, const QString &path, const QString &name,
                              const QString &value, View view)
{
    addKey(root, path, view);
    m_keys[id(root, view, path)].values.insert(name.toLower(), value);
}

std::unique_ptr<Registry::Key> MemoryRegistry::open(Root root, const QString &path, View view) const
{
    const QString key = id(root, view, path);
    const auto it = m_keys.constFind(key);
    if (it == m_keys.constEnd())
        return nullptr;
    // Direct children: ids that continue this one by exactly one more part.
    const QString prefix = key + u'\\';
    QMap<QString, QString> children; // lower-case name -> name, so sorted without case
    for (auto c = m_keys.constBegin(); c != m_keys.constEnd(); ++c) {
        // For "Software", the id of "Software\A" leaves "A" and counts; "Software\A\B" leaves
        // "A\B" and is skipped.
        if (c.key().startsWith(prefix) && !c.key().mid(prefix.size()).contains(u'\\'))
            children.insert(c.value().name.toLower(), c.value().name);
    }
    return std::make_unique<MemoryKey>(it.value().values, children.values());
}
