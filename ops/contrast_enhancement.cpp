// The contrast-enhancement commands: arming, the click that picks the minimum and the click that
// picks the maximum and stretches the band between them (kernels/contrast_enhancement.h).
#include <string>

#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "display/plot_texts.h"
#include "kernels/contrast_enhancement.h"
#include "kernels/mapped_histogram.h"
#include "ops/arm_pick.h"
#include "ops/operations.h"
#include "platform/window.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void StartContrastEnhancement(CWnd& view, CZandrelDoc& document) {
  // OK with no band selected still arms: both clicks then work on the band m_selBand names.
  if (!ChooseBandAndPrompt(view, document, "Click minimum point")) return;
  document.m_waitMin = 1;
  document.m_waitMax = 0;
}

// The first click: records the minimum and labels it; m_result and m_lastOp stay as they are.
void PickContrastMinimum(CWnd& view, CZandrelDoc& document, std::int32_t g, int x, std::int32_t& pickedMin) {
  const int k = document.m_selBand;
  if (k >= 1 && k <= kBandCount) ShowBandHistogram(view, document, k);
  DrawPlotPrompt(view, "Click maximum point");
  DrawPickedLabel(view, x, std::to_string(g));
  pickedMin = g;
}

void ApplyContrastStretch(CWnd& view, CZandrelDoc& document, std::int32_t g, std::int32_t pickedMin,
                          std::int32_t& pickedMax) {
  const int k = document.m_selBand;
  if (k < 1 || k > kBandCount) {
    view.MessageBox(kNoBandChosenMessage, nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  pickedMax = g;
  document.m_lastOp = OP_CONTRAST;
  const LookupTable table = StretchTable(pickedMin, pickedMax);
  MapThroughTable(document.m_band[k - 1].data(), document.m_result.data(), table);

  FillView(view, RGB(255, 255, 255));
  PlotResultCounts(view, MapHistogram(document.BandCounts(k), table));
  DrawMinimumLabel(view, std::to_string(pickedMin));
  DrawMaximumLabel(view, std::to_string(pickedMax));
}

}  // namespace zandrel
