#pragma once
// The two fixed item blocks: the header block a new list starts with, and the
// add-on block the New AddOn command appends.

#include <string_view>

#include "document/EntryTree.h"

namespace pellugo {

// exe.xml lists programs, dll.xml lists libraries; their add-on blocks differ.
enum class Mode { Exe, Dll };

// Appends Descr, Filename, Disabled and Launch.ManualLoad as root-level items.
void AddHeaderBlock(EntryTree &tree, std::string_view launchFileName);

// Appends a Launch.Addon block as the last root-level item and returns it:
// 7 items in exe mode, 5 in dll mode.
Item &AddAddonBlock(EntryTree &tree, Mode mode);

} // namespace pellugo
