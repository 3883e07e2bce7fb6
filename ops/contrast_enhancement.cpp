// Contrast enhancement: a linear stretch of the chosen band between a picked minimum and
// maximum. Below the minimum 0, from the maximum on 255, between them the rise to 255 rounded
// up, all through one 256-entry table. Per sample, so there is no border rule; the picks are
// any 32-bit values and are not clamped: the table rules define all 256 entries for any pair.
#include "ops/contrast_enhancement.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/zandrel_view.h"
#include "dialogs/choose_band.h"
#include "picking/arm_pick.h"
#include "platform/drawing.h"

namespace zandrel {

LookupTable StretchTable(std::int32_t min, std::int32_t max) {
  LookupTable table{};
  // Picks outside 0..255 only move the ends of the three fills; 64 bits keep i - min and
  // max - min exact for any pair.
  const std::int64_t riseBegin = std::clamp<std::int64_t>(min, 0, 256);
  const std::int64_t riseEnd = std::clamp<std::int64_t>(max, 0, 256);
  const double span = static_cast<double>(std::int64_t{max} - min);
  for (std::int64_t i = riseBegin; i < riseEnd; ++i) {
    const double rise = static_cast<double>(i - min) * 255.0 / span;
    table[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(std::ceil(rise));
  }
  // Where max is left of min this fill covers the zeros below min too: i >= max comes first.
  for (std::int64_t i = riseEnd; i < 256; ++i) table[static_cast<std::size_t>(i)] = 255;
  return table;
}

void CZandrelView::StartContrastEnhancement() {
  // OK with no band selected still arms: both clicks then work on the band m_selBand names.
  if (!ChooseBandAndPrompt(*this, "Click minimum point")) return;
  GetDocument()->m_waitMin = 1;
  GetDocument()->m_waitMax = 0;
}

// The first click: records the minimum and labels it; m_result and m_lastOp stay as they are.
void CZandrelView::PickContrastMinimum(std::int32_t g, int x) {
  CRect client;
  GetClientRect(&client);
  const int k = GetDocument()->m_selBand;
  if (k >= 1 && k <= kBandCount) ShowBandHistogram(k);
  CClientDC dc(this);
  dc.TextOut(client.right - 240, 20, "Click maximum point");
  dc.TextOut(x, client.bottom - 15, std::to_string(g));
  m_pickedMin = g;
}

void CZandrelView::ApplyContrastStretch(std::int32_t g) {
  CZandrelDoc* document = GetDocument();
  const int k = document->m_selBand;
  if (k < 1 || k > kBandCount) {
    MessageBox(kNoBandChosenMessage, nullptr, MB_OK | MB_ICONWARNING);
    return;
  }
  CRect client;
  GetClientRect(&client);
  CClientDC dc(this);
  m_pickedMax = g;
  document->m_lastOp = OP_CONTRAST;
  MapThroughTable(document->m_band[k - 1].data(), document->m_result.data(), StretchTable(m_pickedMin, m_pickedMax));

  const CBrush white(RGB(255, 255, 255));
  dc.FillRect(&client, &white);
  PlotResultHistogram();
  dc.TextOut(20, client.bottom - 15, std::to_string(m_pickedMin));
  dc.TextOut(client.right - 30, client.bottom - 15, std::to_string(m_pickedMax));
}

}  // namespace zandrel
