// Density slicing: the grey range 0..255 cut into consecutive slices laid end to end from 0
// upward, every grey value replaced by the value of the slice it falls in.
#pragma once
#include <cstdint>
#include <span>

#include "kernels/plane_lookup.h"

namespace zandrel {

// One slice as the slice dialog gives it: a size and a value, each 0..256.
struct Slice {
  std::int32_t size = 0;
  std::int32_t value = 0;
};

// Entry g holds the value of the slice that contains grey value g.
using SliceTable = LookupTable;

// The sum of the sizes; the slices cover the grey range only when it is at least 256.
std::int32_t TotalSliceSize(std::span<const Slice> slices);

// Lays the slices from grey value 0 upward: a slice of size 0 sets nothing, the slice that
// reaches 256 is cut off after entry 255 and the slices after it are ignored. Entries that no
// slice reaches (a total below 256) stay 0.
SliceTable BuildSliceTable(std::span<const Slice> slices);

}  // namespace zandrel
