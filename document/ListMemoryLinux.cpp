#include "document/ListMemory.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <malloc.h>
#include <sys/mman.h>

// The C library hands out small pieces of memory from one heap that grows
// at its end, and the system gives each new page of it on the first touch:
// a fault each, for the 4,000 pages of 20,000 blocks. Here the heap grows
// by what the entries will take at once, the system fills that room in one
// call, in pages of 2 MiB where it has them to give, and the room is given
// back to the heap to be handed out from: the pieces that the tree then
// asks for find their pages there. Only the room asked for is filled, so
// the process grows by no more than its entries take.

namespace pellugo {

namespace {

std::atomic<bool> asked{false};
std::atomic<bool> heapKept{false};
std::atomic<std::uintmax_t> prepared{0};

// A list's entries take about three times its bytes (its items, their
// values, the elements' lists of children), fewer for a list with much
// room between its tags. A little less is asked for: what is not asked
// for comes page by page, and pages asked for that nothing uses would only
// make the process larger.
constexpr double RoomPerByte = 2.5;
constexpr std::uintmax_t Smallest = 1024 * 1024;
// What the C library puts in its heap at most, on a 32-bit system too; a
// larger piece would get pages of its own, given back when it is freed.
constexpr std::size_t Piece = 8 * 1024 * 1024;

} // namespace

void takeListMemoryAtOnce()
{
#if !defined(__SANITIZE_ADDRESS__)
    asked = true;
#endif
}

void prepareListMemory(std::uintmax_t bytes)
{
    if (!asked || bytes < Smallest)
        return;
    // Once a large list comes: larger pieces stay in the heap rather than
    // getting pages of their own, and a heap with room to spare at its end
    // keeps it. A command on a list of a usual size never changes either.
    if (!heapKept.exchange(true)
        && (::mallopt(M_MMAP_THRESHOLD, static_cast<int>(Piece) * 2) != 1 || ::mallopt(M_TRIM_THRESHOLD, 1 << 30) != 1)) {
        asked = false;
        return;
    }
    const auto room = static_cast<std::uintmax_t>(static_cast<double>(bytes) * RoomPerByte);
    if (room <= prepared)
        return;
    std::vector<void *> pieces;
    for (std::uintmax_t taken = prepared; taken < room; taken += Piece) {
        const auto size = static_cast<std::size_t>(std::min<std::uintmax_t>(Piece, room - taken));
        void *piece = std::malloc(size);
        if (!piece)
            break;
        pieces.push_back(piece);
        // Whole pages inside the piece; a system without large pages, or
        // without the call that fills them, fills them page by page as before.
        const auto start = (reinterpret_cast<std::uintptr_t>(piece) + 4095) & ~std::uintptr_t(4095);
        const auto end = (reinterpret_cast<std::uintptr_t>(piece) + size) & ~std::uintptr_t(4095);
        if (end > start) {
            (void)::madvise(reinterpret_cast<void *>(start), end - start, MADV_HUGEPAGE);
#ifdef MADV_POPULATE_WRITE
            (void)::madvise(reinterpret_cast<void *>(start), end - start, MADV_POPULATE_WRITE);
#endif
        }
    }
    // Freed from the last on, each joins the room at the heap's end.
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
        std::free(*piece);
    prepared = room;
}

} // namespace pellugo
