// The weighted median filter command. The filter itself is in kernels/neighbourhood_filters.h.
#include "kernels/neighbourhood_filters.h"
#include "ops/filter_command.h"
#include "ops/operations.h"

namespace zandrel {

void FilterWeightedMedian(CWnd& view, CZandrelDoc& document) { RunFilterCommand(view, document, OP_WEIGHTED_MEDIAN, WeightedMedianFilter, FilterCursor::Wait); }

}  // namespace zandrel
