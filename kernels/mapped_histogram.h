// The histogram of a plane mapped through a table, from the histogram of the plane: every sample
// of grey v becomes table[v], so the count of g is the sum of the counts of the v that map to g.
// Counts are integers, so this is exactly what counting the mapped plane gives.
#pragma once
#include "kernels/histogram.h"
#include "kernels/plane_lookup.h"

namespace zandrel {

// counts must be the histogram of a whole plane; the result has minCount 0 and the largest of
// its counts as maxCount, as counting gives.
Histogram256 MapHistogram(const Histogram256& counts, const LookupTable& table);

}  // namespace zandrel
