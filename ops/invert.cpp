// The invert command: the chosen band's negative into the result plane (kernels/invert.h).
#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "kernels/invert.h"
#include "kernels/mapped_histogram.h"
#include "ops/operations.h"
#include "document/zandrel_doc.h"

namespace zandrel {

// Chooses the band, inverts it into m_result, plots the result's histogram and only then
// records OP_INVERT.
void InvertBand(CWnd& view, CZandrelDoc& document) {
  const int band = ChooseBandToRead(view);
  if (band == 0) return;
  document.m_selBand = static_cast<std::uint16_t>(band);
  InvertPlane(document.m_band[band - 1].data(), document.m_result.data());
  PlotResultCounts(view, MapHistogram(document.BandCounts(band), InvertTable()));
  document.m_lastOp = OP_INVERT;
}

}  // namespace zandrel
