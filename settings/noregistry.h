#pragma once

#include "settings/registry.h"

// The registry of a system that has none: no key opens.
class NoRegistry : public Registry
{
public:
    std::unique_ptr<Key> open(Root root, const QString &path, View view) const override;
};
