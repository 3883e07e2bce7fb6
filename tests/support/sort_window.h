// The rank window sort of the 3 x 3 rank filters: the straightforward definition of a sample's
// rank that the fast filter kernels must reproduce exactly.
#pragma once
#include <cstdint>

namespace zandrel {

// Sorts count unsigned bytes in place into ascending order: a bubble sort that stops after the
// first pass without a swap. The filters use count 9 (plain window) and 15 (weighted window).
void SortWindow(std::uint8_t* bytes, int count);

}  // namespace zandrel
