#include "document/ListMemory.h"

// Windows' heap is left to give its memory as it does.

namespace pellugo {

void takeListMemoryAtOnce() {}

void prepareListMemory(std::uintmax_t) {}

} // namespace pellugo
