// The mean filter command: no wait cursor, the mean being quick. The filter itself is in kernels/neighbourhood_filters.h.
#include "kernels/neighbourhood_filters.h"
#include "ops/filter_command.h"
#include "ops/operations.h"

namespace zandrel {

void FilterMean(CWnd& view, CZandrelDoc& document) { RunFilterCommand(view, document, OP_MEAN, MeanFilter, FilterCursor::Unchanged); }

}  // namespace zandrel
