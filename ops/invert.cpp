// Invert: every sample v of the chosen band becomes 255 - v in the result plane, the 8-bit
// one's complement (0 becomes 255, 255 becomes 0). Per sample, no neighbours, so no border
// rule; no parameters.
#include "ops/invert.h"

#include "app/zandrel_view.h"
#include "dialogs/choose_band.h"

namespace zandrel {

void InvertPlane(const std::uint8_t* band, std::uint8_t* result) {
  // Independent bytes, vectorised by the compiler. The planes never overlap; ivdep tells it
  // so, which spares a run-time overlap check (without it the loop stays byte by byte).
#if defined(__clang__)
#pragma clang loop vectorize(assume_safety)
#elif defined(__GNUC__)
#pragma GCC ivdep
#endif
  for (std::size_t i = 0; i < kPlaneSamples; ++i) result[i] = static_cast<std::uint8_t>(255 - band[i]);
}

// Chooses the band, inverts it into m_result, plots the result's histogram and only then
// records OP_INVERT.
void CZandrelView::InvertBand() {
  const int band = ChooseBandToRead(*this);
  if (band == 0) return;
  CZandrelDoc& document = *GetDocument();
  document.m_selBand = static_cast<std::uint16_t>(band);
  InvertPlane(document.m_band[band - 1].data(), document.m_result.data());
  PlotResultHistogram();
  document.m_lastOp = OP_INVERT;
}

}  // namespace zandrel
