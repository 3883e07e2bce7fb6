// The histogram of a table-mapped plane from the plane's own counts: count g of the result is
// the sum of the counts of the grey values the table sends to g. Integer sums, so the counts
// are those that counting the mapped plane gives; no pass over the samples.
#include "kernels/mapped_histogram.h"

#include <algorithm>

namespace zandrel {

Histogram256 MapHistogram(const Histogram256& counts, const LookupTable& table) {
  Histogram256 mapped;
  for (int grey = 0; grey < 256; ++grey) mapped[table[static_cast<std::size_t>(grey)]] += counts[grey];
  for (int grey = 0; grey < 256; ++grey) mapped.maxCount = std::max(mapped.maxCount, mapped[grey]);
  return mapped;
}

}  // namespace zandrel
