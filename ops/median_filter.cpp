// Median filter: every inner sample becomes entry 4 (the fifth smallest) of its sorted 3 x 3
// window, by the 19-step median network (rank_filters-inl.h). Border: rows 0 and 2047 and
// columns 0 and 2047 are copies of the band's. No parameters; the plane is 2048 x 2048.
#include "app/zandrel_view.h"
#include "ops/filter_command.h"
#include "ops/neighbourhood_filters.h"

namespace zandrel {

void MedianFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  MedianInnerSamples(source, destination);
}

void CZandrelView::FilterMedian() { RunFilterCommand(*this, OP_MEDIAN, MedianFilter, FilterCursor::Wait); }

}  // namespace zandrel
