// Radiometric correction: every sample of the chosen band minus the picked grey value g,
// 0 where the difference is negative and 255 where a negative g lifts it above 255.
// Per sample, so there is no border rule; g is any 32-bit value. The difference depends only
// on the sample's grey value, so the 256 differences are made once and the plane is mapped.
#include "kernels/radiometric_correction.h"

#include <algorithm>


namespace zandrel {

LookupTable RadiometricTable(std::int32_t g) {
  LookupTable table;
  for (int v = 0; v < 256; ++v) {
    // In 64 bits: v - g overflows 32 bits for g near the bottom of the range.
    const std::int64_t t = std::int64_t{v} - g;
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(t, 0, 255));
  }
  return table;
}

void RadiometricCorrection(const std::uint8_t* band, std::uint8_t* result, std::int32_t g) {
  MapThroughTable(band, result, RadiometricTable(g));
}

}  // namespace zandrel
