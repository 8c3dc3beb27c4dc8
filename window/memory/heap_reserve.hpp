#pragma once

#include <cstddef>

namespace suanpan {

// Makes the heap's pages for about `bytes` of coming allocations ready in one
// go, before the work that fills them. The system then maps those pages in a
// single call, not one fault per page as the work first touches each: on a
// virtual machine a fault can cost ten times a page's mapping in bulk. The
// pages are handed back to the allocator free, and it gives them out first.
// Where the system cannot map pages ahead, it does nothing. It takes at most
// 32 MB, however many bytes are asked for.
class HeapReserve {
public:
    explicit HeapReserve(std::size_t bytes);
    ~HeapReserve();
    HeapReserve(const HeapReserve&) = delete;
    HeapReserve& operator=(const HeapReserve&) = delete;

private:
    void* fence_ = nullptr;
};

}  // namespace suanpan
