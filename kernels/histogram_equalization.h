// The mapping of histogram equalization, built from the histogram of the band.
#pragma once
#include "kernels/histogram.h"
#include "kernels/plane_lookup.h"

namespace zandrel {

// T[x] = truncation of (C[x] * 255.0) * (1 / 4,194,304), C[x] being the number of samples at or
// below x, counted in double. counts must be the histogram of a whole plane.
LookupTable EqualizationTable(const Histogram256& counts);

}  // namespace zandrel
