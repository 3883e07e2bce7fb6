// The minimum filter command. The filter itself is in kernels/neighbourhood_filters.h.
#include "kernels/neighbourhood_filters.h"
#include "ops/filter_command.h"
#include "ops/operations.h"

namespace zandrel {

void FilterMinimum(CWnd& view, CZandrelDoc& document) { RunFilterCommand(view, document, OP_MIN, MinimumFilter, FilterCursor::Wait); }

}  // namespace zandrel
