// Weighted median filter: every inner sample becomes entry 7 of its sorted 15-entry window,
// in which the centre counts three times, each edge neighbour twice and each corner neighbour
// once; computed by merging sorted pairs (rank_filters-inl.h). Border: rows 0 and 2047 and
// columns 0 and 2047 are copies of the band's. No parameters; the plane is 2048 x 2048.
#include "app/zandrel_view.h"
#include "ops/filter_command.h"
#include "ops/neighbourhood_filters.h"

namespace zandrel {

void WeightedMedianFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  WeightedMedianInnerSamples(source, destination);
}

void CZandrelView::FilterWeightedMedian() {
  RunFilterCommand(*this, OP_WEIGHTED_MEDIAN, WeightedMedianFilter, FilterCursor::Wait);
}

}  // namespace zandrel
