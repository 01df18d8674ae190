#include "document/internal/LargeBlock.h"

#include <new>

namespace pellugo {

void *allocateLargeBlock()
{
    return ::operator new(LargeBlockBytes, std::align_val_t(LargeBlockBytes));
}

void releaseLargeBlock(void *block) noexcept
{
    ::operator delete(block, std::align_val_t(LargeBlockBytes));
}

} // namespace pellugo
