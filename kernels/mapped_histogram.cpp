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
