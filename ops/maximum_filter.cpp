// Maximum filter: every inner sample becomes the largest of its 3 x 3 window, as a column
// maximum and then a row maximum (rank_filters-inl.h). Border: rows 0 and 2047 and columns 0
// and 2047 are copies of the band's. No parameters; the plane is 2048 x 2048.
#include "app/zandrel_view.h"
#include "ops/filter_command.h"
#include "ops/neighbourhood_filters.h"

namespace zandrel {

void MaximumFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  MaximumInnerSamples(source, destination);
}

void CZandrelView::FilterMaximum() { RunFilterCommand(*this, OP_MAX, MaximumFilter, FilterCursor::Wait); }

}  // namespace zandrel
