#pragma once
// What the simulator does with each element of a launch list, in plain words
// for the element's tooltip, in German and English side by side. Where the
// simulator's makers never said what an element does, the text says so.

#include <span>
#include <string>
#include <string_view>

#include "document/EntryTree.h"
#include "document/Vocabulary.h"

namespace pellugo {

// Where an element stands: among the list's root-level header elements, or
// inside an add-on block.
enum class ElementPlace { Header, AddonBlock };

struct ElementHelp {
    ElementPlace place;
    std::string_view name;  // as the simulator spells it
    bool exe;               // the text holds in exe.xml
    bool dll;               // the text holds in dll.xml
    std::string_view english;
    std::string_view german;
};

// Every element's help, one row per element and the modes its text holds in.
[[nodiscard]] std::span<const ElementHelp> elementHelpTable();

// The help for the element `name` (any letter case) at `place` in a `mode`
// list; empty for a name the table does not hold. An add-on element that
// only the other mode's blocks hold says so after its text.
[[nodiscard]] std::string elementHelp(ElementPlace place, std::string_view name, Mode mode, bool german);

// The help for `item`: a root-level header element, or an element of an
// add-on block; empty for every other item.
[[nodiscard]] std::string elementHelpFor(const Item &item, Mode mode, bool german);

} // namespace pellugo
