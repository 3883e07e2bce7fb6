// Radiometric correction: subtracts a picked grey value from every sample of a band.
#pragma once
#include <cstdint>

#include "kernels/plane_lookup.h"

namespace zandrel {

// result = clamp(band - g, 0, 255) for the 4,194,304 samples, in storage order. Any g is
// accepted: 0 copies the band, 256 or more gives all 0, a negative g raises the samples.
void RadiometricCorrection(const std::uint8_t* band, std::uint8_t* result, std::int32_t g);

// The table of the correction: entry v holds clamp(v - g, 0, 255).
LookupTable RadiometricTable(std::int32_t g);

}  // namespace zandrel
