// The histogram-equalization command: the chosen band mapped into the result plane through its
// equalization table (kernels/histogram_equalization.h), made from the band's counts.
#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "kernels/histogram_equalization.h"
#include "kernels/mapped_histogram.h"
#include "ops/operations.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void EqualizeHistogram(CWnd& view, CZandrelDoc& document) {
  const int band = ChooseBandToRead(view);
  if (band == 0) return;
  document.m_selBand = static_cast<std::uint16_t>(band);
  // The table comes from the band's counts; mapping the band gives the plane that copying it
  // and equalizing the copy in place gives.
  const Histogram256& counts = document.BandCounts(band);
  const LookupTable table = EqualizationTable(counts);
  MapThroughTable(document.m_band[band - 1].data(), document.m_result.data(), table);
  PlotResultCounts(view, MapHistogram(counts, table));
  document.m_lastOp = OP_HIST_EQ;
}

}  // namespace zandrel
