// Invert: the negative of a band, every grey value v becoming 255 - v.
#pragma once
#include <cstdint>

#include "kernels/plane_lookup.h"

namespace zandrel {

// result[i] = 255 - band[i] for the 4,194,304 samples.
void InvertPlane(const std::uint8_t* band, std::uint8_t* result);

// The same mapping as a table, entry v holding 255 - v: what the histogram of a negative follows.
LookupTable InvertTable();

}  // namespace zandrel
