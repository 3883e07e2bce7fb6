// The five 3 x 3 filters over a whole plane. Border: rows 0 and 2047 and columns 0 and 2047 are
// copies of the band's; the inner samples come from the vector kernels (rank_filters-inl.h,
// mean_filter-inl.h). No parameters; the plane is 2048 x 2048.
//
// Median: entry 4 (the fifth smallest) of the sorted window, by the 19-step median network.
// Weighted median: entry 7 of the sorted 15-entry window, in which the centre counts three times,
// each edge neighbour twice and each corner neighbour once; computed by merging sorted pairs.
// Minimum and maximum: entries 0 and 8, as separable running minima and maxima.
// Mean: the window sum divided by 9, truncated (the sum is at most 2295), from column sums and an
// exact multiply-shift division.
#include "kernels/neighbourhood_filters.h"

namespace zandrel {

void MedianFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  MedianInnerSamples(source, destination);
}

void WeightedMedianFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  WeightedMedianInnerSamples(source, destination);
}

void MinimumFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  MinimumInnerSamples(source, destination);
}

void MaximumFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  MaximumInnerSamples(source, destination);
}

void MeanFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  MeanInnerSamples(source, destination);
}

}  // namespace zandrel
