#pragma once

#include "collection/treeloader.h"

class CollectionTree;

// The straightforward loader the fast one replaced, kept to check it against: a Qt
// directory listing and an existence test per file, a resolved path per directory, the
// same rules for links, symlinks and names. Loads, sorts and collapses like
// LoadCollection.
LoadReport LoadCollectionReference(CollectionTree &tree);
