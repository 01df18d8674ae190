#pragma once
// Memory for the parts of a large tree that grow with it, in blocks of a
// fixed size that the system gives at once.

#include <cstddef>

namespace pellugo {

inline constexpr std::size_t LargeBlockBytes = std::size_t(2) << 20;

// LargeBlockBytes of memory, aligned to their size. Where the system offers
// it (Linux), the block is backed by large pages and filled in one step,
// instead of a page at a time as it is first written. Throws std::bad_alloc.
[[nodiscard]] void *allocateLargeBlock();

// Gives back a block allocateLargeBlock handed out.
void releaseLargeBlock(void *block) noexcept;

} // namespace pellugo
