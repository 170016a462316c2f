#pragma once

#include "app/switches.h"

class CollectionTree;
class Dialogs;
struct ProgramValues;

// The generations that the start flags /w, /b and /x ask for, run on the collection
// from its first top-level node: the web page, then the books, then the e-book pages.
// An empty collection writes nothing.
void RunStartPublishing(const StartFlags &flags, const ProgramValues &values,
                        const CollectionTree &tree, Dialogs &dialogs);
