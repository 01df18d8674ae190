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

// A system that crashed while a list was written leaves zero bytes where
// parts of it were never written: whole disk sectors, 512 bytes or more.
// Shorter runs of zero bytes are binary data.
inline constexpr std::size_t MinZeroRun = 64;

// Zero bytes in the middle of the text, where text was lost.
struct ZeroRun {
    std::size_t offset = 0;  // where they start in the text
    std::size_t length = 0;  // how many characters U+0000 stand there
    std::size_t bytes = 0;   // how many bytes they were in the file
};

struct DecodedText {
    std::string text;
    std::vector<DecodeNote> notes;  // in text order within each kind
    std::vector<ZeroRun> zeroRuns;  // in text order
};

// Decodes the bytes of a launch list. Zero bytes at the end are dropped with
// a note; runs of zero bytes elsewhere, at least MinZeroRun long, stay in
// the text and are listed.
[[nodiscard]] DecodedText decodeList(std::string_view bytes);

// True when the text holds binary data rather than a list with a stray
// control character: a zero byte outside the listed runs, or many control
// characters.
[[nodiscard]] bool isBinary(const DecodedText &decoded);

} // namespace pellugo::recover
