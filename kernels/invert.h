// Invert: the negative of a band, every grey value v becoming 255 - v.
#pragma once
#include <cstdint>

namespace zandrel {

// result[i] = 255 - band[i] for the 4,194,304 samples.
void InvertPlane(const std::uint8_t* band, std::uint8_t* result);

}  // namespace zandrel
