// Radiometric correction: every sample of the chosen band minus the picked grey value g,
// 0 where the difference is negative and 255 where a negative g lifts it above 255.
// Per sample, so there is no border rule; g is any 32-bit value. The difference depends only
// on the sample's grey value, so the 256 differences are made once and the plane is mapped.
#include "ops/radiometric_correction.h"

#include <algorithm>

#include "app/zandrel_view.h"
#include "dialogs/choose_band.h"
#include "display/histogram.h"
#include "display/histogram_plot.h"
#include "ops/plane_lookup.h"
#include "picking/arm_pick.h"
#include "platform/drawing.h"

namespace zandrel {

void RadiometricCorrection(const std::uint8_t* band, std::uint8_t* result, std::int32_t g) {
  LookupTable table;
  for (int v = 0; v < 256; ++v) {
    // In 64 bits: v - g overflows 32 bits for g near the bottom of the range.
    const std::int64_t t = std::int64_t{v} - g;
    table[static_cast<std::size_t>(v)] = static_cast<std::uint8_t>(std::clamp<std::int64_t>(t, 0, 255));
  }
  MapThroughTable(band, result, table);
}

void CZandrelView::StartRadiometricCorrection() {
  // OK with no band selected still arms: the click then corrects the band m_selBand names.
  if (!ChooseBandAndPrompt(*this, "Click the first minimum point")) return;
  GetDocument()->m_waitRadMin = 1;
}

void CZandrelView::ApplyRadiometricCorrection(std::int32_t g) {
  CZandrelDoc* document = GetDocument();
  const int k = document->m_selBand;
  if (k < 1 || k > kBandCount) {
    MessageBox(kNoBandChosenMessage, nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  RadiometricCorrection(document->m_band[k - 1].data(), document->m_result.data(), g);
  Histogram256 counts;
  CountPlane(document->m_result.data(), counts);

  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  const CBrush white(RGB(255, 255, 255));
  dc.FillRect(&client, &white);
  DrawBandHistogram(*this, counts);
  document->m_lastOp = OP_RADIOMETRIC;
}

}  // namespace zandrel
