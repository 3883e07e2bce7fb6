// Contrast enhancement: a linear stretch of the chosen band between a picked minimum and
// maximum. Below the minimum 0, from the maximum on 255, between them the rise to 255 rounded
// up, all through one 256-entry table. Per sample, so there is no border rule; the picks are
// any 32-bit values and are not clamped: the table rules define all 256 entries for any pair.
#include "kernels/contrast_enhancement.h"

#include <algorithm>
#include <cmath>
#include <string>


namespace zandrel {

LookupTable StretchTable(std::int32_t min, std::int32_t max) {
  LookupTable table{};
  // Picks outside 0..255 only move the ends of the three fills; 64 bits keep i - min and
  // max - min exact for any pair.
  const std::int64_t riseBegin = std::clamp<std::int64_t>(min, 0, 256);
  const std::int64_t riseEnd = std::clamp<std::int64_t>(max, 0, 256);
  const double span = static_cast<double>(std::int64_t{max} - min);
  for (std::int64_t i = riseBegin; i < riseEnd; ++i) {
    const double rise = static_cast<double>(i - min) * 255.0 / span;
    table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::ceil(rise));
  }
  // Where max is left of min this fill covers the zeros below min too: i >= max comes first.
  for (std::int64_t i = riseEnd; i < 256; ++i) table[static_cast<std::size_t>(i)] = 255;
  return table;
}

}  // namespace zandrel
