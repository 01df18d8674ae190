// Fuzz target: any bytes as a Steam libraryfolders.vdf. Reading must never
// crash, and what it finds holds together: no block deeper than the limit,
// blocks without a value, and only non-empty library paths.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/Vdf.h"

namespace {

std::size_t depthOf(const std::vector<pellugo::VdfNode> &nodes)
{
    std::size_t deepest = 0;
    for (const pellugo::VdfNode &node : nodes) {
        if (!node.isBlock && !node.children.empty())
            __builtin_trap();
        if (node.isBlock && !node.value.empty())
            __builtin_trap();
        if (node.isBlock)
            deepest = std::max(deepest, 1 + depthOf(node.children));
    }
    return deepest;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char *>(data), size);
    const std::optional<std::vector<pellugo::VdfNode>> top = pellugo::parseVdf(text);
    if (top && depthOf(*top) > pellugo::MaxVdfDepth)
        __builtin_trap();
    const std::optional<std::vector<std::string>> paths = pellugo::steamLibraryPaths(text);
    // A list of libraries is a text that reads as KeyValues.
    if (paths && !top)
        __builtin_trap();
    if (paths) {
        for (const std::string &path : *paths) {
            if (path.empty())
                __builtin_trap();
        }
    }
    return 0;
}
