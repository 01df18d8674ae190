#pragma once
// Launch files of any size for the benchmarks.

#include <cstddef>
#include <string>

namespace pellugo::bench {

// How a generated list is written.
enum class ListForm {
    Windows1252,  // declared and encoded Windows-1252 with CR LF, as the simulators' own lists are
    Utf8,         // UTF-8 with LF
};

// An exe.xml with the header block and `blocks` add-on blocks (7 items each,
// non-ASCII names), indented with tabs as installers write them; the same
// list in either form.
[[nodiscard]] std::string launchFileText(std::size_t blocks, ListForm form = ListForm::Windows1252);

} // namespace pellugo::bench
