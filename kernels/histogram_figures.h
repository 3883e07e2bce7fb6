// The figures of a histogram that the status bar shows while it is plotted: minimum, maximum,
// mean, standard deviation and median of all the samples it counts, exact (from the counts, not
// estimated), and the count of one grey value.
#pragma once
#include <cstdint>

#include "kernels/histogram.h"

namespace zandrel {

struct HistogramFigures {
  std::int64_t samples = 0;
  int minimum = 0, maximum = 0;
  double mean = 0;
  double standardDeviation = 0;  // of the population: the mean square deviation's root
  double median = 0;             // of an even count, the mean of the two middle samples
};

HistogramFigures FiguresOf(const Histogram256& counts);

}  // namespace zandrel
