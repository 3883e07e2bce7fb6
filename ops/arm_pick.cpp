/*
 * Shares the opening steps of histogram-pick commands; arming stays with the caller, which goes on
 * only after true.
 */
#include "ops/arm_pick.h"

#include "dialogs/choose_band.h"
#include "display/histogram_plot.h"
#include "display/plot_texts.h"
#include "platform/window.h"
#include "document/zandrel_doc.h"

namespace zandrel {

bool ChooseBandAndPrompt(CWnd& view, CZandrelDoc& document, const char* prompt) {
  const BandChoice choice = ChooseBand();
  if (!choice.ok) return false;
  // Band 0 skips the cast, so the earlier m_selBand stands.
  if (choice.band != 0) {
    ShowBandHistogram(view, document, choice.band);
    document.m_selBand = static_cast<std::uint16_t>(choice.band);
  }
  DrawPlotPrompt(view, prompt);
  return true;
}

}  // namespace zandrel
