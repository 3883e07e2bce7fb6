// The maximum filter command. The filter itself is in kernels/neighbourhood_filters.h.
#include "kernels/neighbourhood_filters.h"
#include "ops/filter_command.h"
#include "ops/operations.h"

namespace zandrel {

void FilterMaximum(CWnd& view, CZandrelDoc& document) { RunFilterCommand(view, document, OP_MAX, MaximumFilter, FilterCursor::Wait); }

}  // namespace zandrel
