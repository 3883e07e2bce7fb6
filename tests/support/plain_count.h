// The count of a plane as the textbook loop makes it: one increment and one comparison with the
// largest count so far per sample, row by row. The reference for the counts that the program
// derives or makes faster.
#pragma once
#include <cstdint>

#include "kernels/histogram.h"

namespace zandrel::testing {

Histogram256 PlainCount(const std::uint8_t* plane);

// Same counts, same largest count, minCount 0.
bool SameCounts(const Histogram256& a, const Histogram256& b);

}  // namespace zandrel::testing
