#pragma once
// Finding an item of an entry tree by its names rather than by its index.

#include <charconv>
#include <cstddef>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "document/EntryTree.h"

namespace pellugo::test {

// Thrown by findItem; the message names the path and the step that failed.
class ItemNotFound : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The item at `path`, e.g. "Launch.Addon[2]/Path": names from the root level
// down, separated by '/'. "[n]" picks the n-th item of that name among its
// siblings, counting from 1; without it the name must be the only one there.
// Throws ItemNotFound otherwise, which fails the test with that message.
inline const Item &findItem(const EntryTree &tree, std::string_view path)
{
    const auto notFound = [path](std::string_view step, const std::string &why) {
        return ItemNotFound("no item \"" + std::string(path) + "\": at \"" + std::string(step) + "\" " + why);
    };

    const ItemList *siblings = &tree.roots();
    std::string_view rest = path;
    while (true) {
        const std::size_t slash = rest.find('/');
        const std::string_view step = rest.substr(0, slash);

        std::string_view name = step;
        std::size_t wanted = 0;  // 0: the only one of its name
        if (const std::size_t open = step.find('['); open != std::string_view::npos) {
            const std::string_view number = step.substr(open + 1);
            if (number.size() < 2 || !number.ends_with(']'))
                throw notFound(step, "the number in [n] counts from 1");
            const char *last = number.data() + number.size() - 1;
            const auto [end, error] = std::from_chars(number.data(), last, wanted);
            if (error != std::errc() || end != last || wanted == 0)
                throw notFound(step, "the number in [n] counts from 1");
            name = step.substr(0, open);
        }

        std::size_t seen = 0;
        const Item *match = nullptr;
        for (const auto &sibling : *siblings) {
            if (sibling->name() == name && ++seen == (wanted == 0 ? 1 : wanted))
                match = sibling.get();
        }
        if (seen == 0)
            throw notFound(step, "there is no item of that name");
        if (wanted == 0 && seen > 1)
            throw notFound(step, "there are " + std::to_string(seen) + " of that name; pick one with [n]");
        if (!match)
            throw notFound(step, "there are only " + std::to_string(seen) + " of that name");

        if (slash == std::string_view::npos)
            return *match;
        siblings = &match->children();
        rest = rest.substr(slash + 1);
    }
}

} // namespace pellugo::test
