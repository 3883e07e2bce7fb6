// The radiometric-correction commands: arming a pick on the band's histogram, then the click
// that subtracts the picked grey value from the band (kernels/radiometric_correction.h).
#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "display/plot_texts.h"
#include "kernels/mapped_histogram.h"
#include "kernels/radiometric_correction.h"
#include "ops/arm_pick.h"
#include "ops/operations.h"
#include "platform/window.h"
#include "document/zandrel_doc.h"

namespace zandrel {

void StartRadiometricCorrection(CWnd& view, CZandrelDoc& document) {
  // OK with no band selected still arms: the click then corrects the band m_selBand names.
  if (!ChooseBandAndPrompt(view, document, "Click the first minimum point")) return;
  document.m_waitRadMin = 1;
}

void ApplyRadiometricCorrection(CWnd& view, CZandrelDoc& document, std::int32_t g) {
  const int k = document.m_selBand;
  if (k < 1 || k > kBandCount) {
    view.MessageBox(kNoBandChosenMessage, nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  const LookupTable table = RadiometricTable(g);
  MapThroughTable(document.m_band[k - 1].data(), document.m_result.data(), table);
  const Histogram256 counts = MapHistogram(document.BandCounts(k), table);

  FillView(view, RGB(255, 255, 255));
  DrawBandHistogram(view, counts);
  document.m_lastOp = OP_RADIOMETRIC;
}

}  // namespace zandrel
