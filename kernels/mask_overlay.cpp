/*
 * Mixes masked samples half and half with magenta and copies the rest, in one pass over the
 * planes.
 */
#include "kernels/mask_overlay.h"

#include "kernels/plane.h"

namespace zandrel {

void WashMaskedSamples(const std::uint8_t* mask, const std::uint8_t* red, const std::uint8_t* green,
                       const std::uint8_t* blue, std::uint8_t* outRed, std::uint8_t* outGreen, std::uint8_t* outBlue) {
  for (std::size_t i = 0; i < kPlaneSamples; ++i) {
    const bool masked = mask[i] != 0;
    // The sum is an int, so 510 fits; halves truncate: 100 becomes 177, in green 50.
    outRed[i] = masked ? static_cast<std::uint8_t>((red[i] + 255) / 2) : red[i];
    outGreen[i] = masked ? static_cast<std::uint8_t>(green[i] / 2) : green[i];
    outBlue[i] = masked ? static_cast<std::uint8_t>((blue[i] + 255) / 2) : blue[i];
  }
}

}  // namespace zandrel
