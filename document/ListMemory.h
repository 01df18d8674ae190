#pragma once
// The memory a large list's entries take, in a program that ends when its
// command does.

#include <cstdint>

namespace pellugo {

// From now on, reading a list of a megabyte or more first asks the system
// for the room its entries will take, in one call, instead of page by page
// as the tree grows: a fault on each new page of memory was a sixth of a
// large rewrite's time. What is asked for stays the process's until it
// ends, so only a program that ends with its command asks for it: the
// editor goes on after a list is closed and keeps the default.
void takeListMemoryAtOnce();

// Room for the entries of a list of `bytes` bytes about to be read, once
// takeListMemoryAtOnce was called; nothing otherwise, and nothing for a
// list of a usual size.
void prepareListMemory(std::uintmax_t bytes);

} // namespace pellugo
