#pragma once
// The first step of reading a damaged launch list: its bytes as UTF-8 text,
// whatever they were written in. A byte-order mark, UTF-16 without one, the
// encoding the declaration names, UTF-8 with Windows-1252 bytes among it;
// line ends as every XML reader passes them on. What had to be read another
// way is noted where it stands in the text.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace pellugo::recover {

// One thing the decoding had to read another way: where it stands in the
// decoded text, what was wrong and what was done about it.
struct DecodeNote {
    std::size_t offset = 0;
    std::string problem;
    std::string action;
};

struct DecodedText {
    std::string text;
    std::vector<DecodeNote> notes;  // in text order within each kind
};

// Decodes the bytes of a launch list. Zero bytes at the end, which a system
// that crashed while the list was written leaves, are dropped with a note.
[[nodiscard]] DecodedText decodeList(std::string_view bytes);

// True when the text holds binary data rather than a list with a stray
// control character: a zero byte, or many control characters.
[[nodiscard]] bool isBinary(std::string_view text);

} // namespace pellugo::recover
