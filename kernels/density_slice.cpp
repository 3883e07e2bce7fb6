// Density slicing: the number of slices (1..255), then a size and a value (0..256 each) for
// every slice, give a 256-entry table; each sample of the chosen band is mapped through it
// into the result plane. Per sample, no neighbours, so no border rule.
#include "kernels/density_slice.h"

#include <algorithm>
#include <array>


namespace zandrel {

std::int32_t TotalSliceSize(std::span<const Slice> slices) {
  std::int32_t total = 0;
  for (const Slice& slice : slices) total += slice.size;
  return total;
}

SliceTable BuildSliceTable(std::span<const Slice> slices) {
  SliceTable table{};
  std::int32_t start = 0;
  for (const Slice& slice : slices) {
    if (start >= 256) break;
    // Sizes below 0 never come from the dialog; they count as 0, so nothing is written outside.
    const std::int32_t end = std::min<std::int32_t>(start + std::max<std::int32_t>(slice.size, 0), 256);
    // The value box accepts 256, one above the brightest grey: it stores as 255, the top of the
    // range the user meant, rather than wrapping round to black.
    const auto value = static_cast<std::uint8_t>(std::clamp<std::int32_t>(slice.value, 0, 255));
    for (std::int32_t g = start; g < end; ++g) table[static_cast<std::size_t>(g)] = value;
    start = end;
  }
  return table;
}

}  // namespace zandrel
