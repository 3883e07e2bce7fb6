// Mean filter: every inner sample becomes the sum of its 3 x 3 window divided by 9, truncated
// (the sum is at most 2295), from column sums and an exact multiply-shift division
// (mean_filter-inl.h). Border: rows 0 and 2047 and columns 0 and 2047 are copies of the
// band's. No parameters; the plane is 2048 x 2048; no wait cursor.
#include "app/zandrel_view.h"
#include "ops/filter_command.h"
#include "ops/neighbourhood_filters.h"

namespace zandrel {

void MeanFilter(const std::uint8_t* source, std::uint8_t* destination) {
  CopyBorder(source, destination);
  MeanInnerSamples(source, destination);
}

void CZandrelView::FilterMean() { RunFilterCommand(*this, OP_MEAN, MeanFilter, FilterCursor::Unchanged); }

}  // namespace zandrel
