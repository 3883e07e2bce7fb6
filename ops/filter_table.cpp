/*
 * Keeps the 3 x 3 filters in one table and runs their menu commands from it. DispatchFilterCommand
 * finds the row owning a command id, then either filters a newly chosen band through
 * RunFilterCommand or shows the existing result through DisplayResultOf. The two are tied by
 * m_lastOp: a run stores the row's op there, and the display draws only while it still matches.
 */
#include "ops/filter_table.h"

#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "document/zandrel_doc.h"
#include "kernels/neighbourhood_filters.h"
#include "ops/operations.h"
#include "platform/window_system.h"
#include "res/resource_ids.h"

namespace zandrel {
namespace {

using C = FilterCursor;

// The mean needs no wait cursor: it is quick.
constexpr FilterRow kFilters[] = {
    {OP_MEAN, ID_FILTER_MEAN, ID_FILTER_MEAN_DISPLAY, MeanFilter, C::Unchanged},
    {OP_MEDIAN, ID_FILTER_MEDIAN, ID_FILTER_MEDIAN_DISPLAY, MedianFilter, C::Wait},
    {OP_WEIGHTED_MEDIAN, ID_FILTER_WEIGHTED_MEDIAN, ID_FILTER_WEIGHTED_MEDIAN_DISPLAY, WeightedMedianFilter, C::Wait},
    {OP_MIN, ID_FILTER_MINIMUM, ID_FILTER_MINIMUM_DISPLAY, MinimumFilter, C::Wait},
    {OP_MAX, ID_FILTER_MAXIMUM, ID_FILTER_MAXIMUM_DISPLAY, MaximumFilter, C::Wait},
};

}  // namespace

std::span<const FilterRow> FilterRows() { return kFilters; }

void RunFilterCommand(CWnd& view, CZandrelDoc& document, const FilterRow& row) {
  const int band = ChooseBandToRead(view);
  if (band == 0) return;
  document.m_selBand = static_cast<std::uint16_t>(band);
  if (row.cursor == FilterCursor::Wait) SetCursor(SystemCursor::Wait);
  document.m_lastOp = row.op;
  row.filter(document.m_band[band - 1].data(), document.m_result.data());
  if (row.cursor == FilterCursor::Wait) SetCursor(SystemCursor::Arrow);
  PlotResultHistogram(view, document);
}

bool DispatchFilterCommand(std::span<const FilterRow> rows, CWnd& view, CZandrelDoc& document, unsigned id,
                           CommandAction action) {
  for (const FilterRow& row : rows) {
    if (id != row.histogramCommand && id != row.displayCommand) continue;
    // A query stops here, so asking about an id opens no dialog and draws nothing.
    if (action == CommandAction::Query) return true;
    if (id == row.histogramCommand)
      RunFilterCommand(view, document, row);
    else
      DisplayResultOf(view, document, row.op);
    // True even when the band dialog was cancelled or the result belongs to another op: it reports
    // that the id was found.
    return true;
  }
  return false;
}

}  // namespace zandrel
