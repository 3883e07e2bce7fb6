// Contrast enhancement: a linear stretch between a picked minimum and maximum through a table.
#pragma once
#include <cstdint>

#include "kernels/plane_lookup.h"

namespace zandrel {

// The StretchTable of the picks: for each grey value i the first rule that applies decides,
// i >= max gives 255, i < min gives 0, otherwise ceil((i - min) x 255 / (max - min)) in double.
// Any pair of picks is accepted, also picks outside 0..255 and a max left of the min.
LookupTable StretchTable(std::int32_t min, std::int32_t max);

}  // namespace zandrel
