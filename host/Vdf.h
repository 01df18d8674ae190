#pragma once
// Valve's KeyValues text format, as Steam writes libraryfolders.vdf: keys,
// each followed by a value or by a block of keys in braces. Keys and values
// are quoted strings ("\\" and "\"" stand for a backslash and a quote) or
// bare words; "//" starts a comment that runs to the end of the line, and a
// condition such as [$WIN32] after a key or value is ignored. Read only.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pellugo {

// One key of a KeyValues text with its value or its block.
struct VdfNode {
    std::string key;
    std::string value;              // a value's text; empty for a block
    std::vector<VdfNode> children;  // a block's keys, in file order
    bool isBlock = false;
};

// The top-level keys of a KeyValues text. Nothing for a broken text: a
// string without its closing quote, a brace without its partner, a key
// without a value, a NUL byte anywhere or another control byte outside a
// string, or blocks nested deeper than MaxVdfDepth.
[[nodiscard]] std::optional<std::vector<VdfNode>> parseVdf(std::string_view text);

// How deep parseVdf follows nested blocks.
inline constexpr std::size_t MaxVdfDepth = 64;

// The library folders a libraryfolders.vdf text lists, in file order: the
// "path" of each numbered block below "libraryfolders", or, in the older
// layout, the value of each numbered key. Empty paths are left out; nothing
// for a broken text or one without a "libraryfolders" block.
[[nodiscard]] std::optional<std::vector<std::string>> steamLibraryPaths(std::string_view libraryFoldersText);

} // namespace pellugo
