// The histogram-equalization command: the chosen band copied into the result plane and
// equalized there in place through its equalization table (kernels/histogram_equalization.h).
#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "kernels/histogram_equalization.h"
#include "ops/operations.h"
#include "scene/zandrel_doc.h"

namespace zandrel {

void EqualizeHistogram(CWnd& view, CZandrelDoc& document) {
  const int band = ChooseBandToRead(view);
  if (band == 0) return;
  document.m_selBand = static_cast<std::uint16_t>(band);
  document.m_result = document.m_band[band - 1];
  Histogram256 counts;
  std::int32_t minCount = 0;
  std::int32_t maxCount = 0;
  document.ResultHistogram(counts, minCount, maxCount);
  MapThroughTable(document.m_result.data(), document.m_result.data(), EqualizationTable(counts));
  PlotResultHistogram(view, document);
  document.m_lastOp = OP_HIST_EQ;
}

}  // namespace zandrel
