// Minimum filter: every inner sample becomes the smallest of its 3 x 3 window, as a column
// minimum and then a row minimum (rank_filters-inl.h). Border: rows 0 and 2047 and columns 0
// and 2047 are copies of the band's. No parameters; the plane is 2048 x 2048.
#include "app/zandrel_view.h"
#include "ops/filter_command.h"
#include "ops/neighbourhood_filters.h"

namespace zandrel {

void MinimumFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  MinimumInnerSamples(source, destination);
}

void CZandrelView::FilterMinimum() { RunFilterCommand(*this, OP_MIN, MinimumFilter, FilterCursor::Wait); }

}  // namespace zandrel
