#include "heap_reserve.hpp"

namespace suanpan {

// Windows commits a heap's pages as the heap grows; nothing to do ahead.
HeapReserve::HeapReserve(std::size_t) {}

HeapReserve::~HeapReserve() = default;

}  // namespace suanpan
