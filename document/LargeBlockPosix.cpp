#include "document/internal/LargeBlock.h"

#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace pellugo {

void *allocateLargeBlock()
{
    void *block = std::aligned_alloc(LargeBlockBytes, LargeBlockBytes);
    if (!block)
        throw std::bad_alloc();
    // Both are advice: a system without them gives the memory page by page.
#ifdef MADV_HUGEPAGE
    (void)::madvise(block, LargeBlockBytes, MADV_HUGEPAGE);
#endif
#ifdef MADV_POPULATE_WRITE
    (void)::madvise(block, LargeBlockBytes, MADV_POPULATE_WRITE);
#endif
    return block;
}

void releaseLargeBlock(void *block) noexcept
{
    std::free(block);
}

} // namespace pellugo
