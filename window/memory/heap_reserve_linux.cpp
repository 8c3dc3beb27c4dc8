#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "heap_reserve.hpp"

#ifndef MADV_POPULATE_WRITE
#define MADV_POPULATE_WRITE 23  // Linux 5.14; older kernels refuse it, and nothing is done
#endif

namespace suanpan {

HeapReserve::HeapReserve(std::size_t bytes) {
    // Blocks under the allocator's threshold for a mapping of their own, so
    // that they come from the heap the later allocations of this thread use.
    constexpr std::size_t kBlock = 60 * 1024;
    // A size read from a damaged file takes no more than this.
    constexpr std::size_t kMostBytes = 32 << 20;
    bytes = std::min(bytes, kMostBytes);
    const std::uintptr_t page = std::uintptr_t(sysconf(_SC_PAGESIZE));
    std::vector<void*> blocks;
    blocks.reserve(bytes / kBlock + 1);
    for (std::size_t taken = 0; taken < bytes; taken += kBlock) {
        void* block = std::malloc(kBlock);
        if (block == nullptr) break;
        blocks.push_back(block);
        // Whole pages, the ones a block shares with its neighbours too: a
        // page is mapped for writing, and what it holds is left as it is.
        const std::uintptr_t begin = std::uintptr_t(block) & ~(page - 1);
        const std::uintptr_t end = (std::uintptr_t(block) + kBlock + page - 1) & ~(page - 1);
        if (madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE) != 0) break;
    }
    // The block nearest the heap's top stays taken until the work is done:
    // the others, once free, cannot join the top, which the allocator would
    // hand back to the system.
    auto top = std::max_element(blocks.begin(), blocks.end(), std::less<void*>());
    if (top == blocks.end()) return;
    fence_ = *top;
    blocks.erase(top);
    for (void* block : blocks) std::free(block);
}

HeapReserve::~HeapReserve() { std::free(fence_); }

}  // namespace suanpan
