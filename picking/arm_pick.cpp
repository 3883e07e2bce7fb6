/*
 * Asks for a band, plots its histogram and writes the prompt near the client area's top right.
 */
#include "picking/arm_pick.h"

#include "app/zandrel_view.h"
#include "dialogs/choose_band.h"
#include "platform/drawing.h"

namespace zandrel {

bool ChooseBandAndPrompt(CZandrelView& view, const char* prompt) {
  const BandChoice choice = ChooseBand();
  if (!choice.ok) return false;
  // Band 0 leaves m_selBand as it was, yet still returns true.
  if (choice.band != 0) {
    view.ShowBandHistogram(choice.band);
    view.GetDocument()->m_selBand = static_cast<std::uint16_t>(choice.band);
  }
  CRect client;
  view.GetClientRect(&client);
  CClientDC dc(&view);
  dc.TextOut(client.right - 240, 20, prompt);
  return true;
}

}  // namespace zandrel
