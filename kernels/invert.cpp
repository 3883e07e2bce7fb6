// Invert: every sample v of the chosen band becomes 255 - v in the result plane, the 8-bit
// one's complement (0 becomes 255, 255 becomes 0). Per sample, no neighbours, so no border
// rule; no parameters.
#include "kernels/invert.h"

#include "kernels/plane.h"

namespace zandrel {

void InvertPlane(const std::uint8_t* band, std::uint8_t* result) {
  // Independent bytes, vectorised by the compiler. The planes never overlap; ivdep tells it
  // so, which spares a run-time overlap check (without it the loop stays byte by byte).
#if defined(__clang__)
#pragma clang loop vectorize(assume_safety)
#elif defined(__GNUC__)
#pragma GCC ivdep
#endif
  for (std::size_t i = 0; i < kPlaneSamples; ++i) result[i] = static_cast<std::uint8_t>(255 - band[i]);
}

LookupTable InvertTable() {
  LookupTable table;
  for (int v = 0; v < 256; ++v) table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(255 - v);
  return table;
}

}  // namespace zandrel
