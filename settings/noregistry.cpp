/*
 * Answers every open with null, so registry lookups find nothing.
 */
#include "settings/noregistry.h"

std::unique_ptr<Registry::Key> NoRegistry::open(Root, const QString &, View) const
{
    return nullptr;
}
