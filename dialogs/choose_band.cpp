/*
 * Turns the modal dialog's button index into a band number and warns only when OK came without a
 * selection.
 */
#include "dialogs/choose_band.h"

#include "dialogs/choose_channel_dlg.h"
#include "platform/window.h"
#include "kernels/plane.h"

namespace zandrel {

BandChoice ChooseBand() {
  choose_channel_dlg dialog;
  if (dialog.DoModal() != IDOK) return {};
  // Index 6 gives band 7; -1 fails the range check and gives 0.
  const bool selected = dialog.m_channel >= 0 && dialog.m_channel < kBandCount;
  return {true, selected ? dialog.m_channel + 1 : 0};
}

int ChooseBandToRead(CWnd& view) {
  const BandChoice choice = ChooseBand();
  if (!choice.ok) return 0;
  if (choice.band == 0) view.MessageBox(kNoBandChosenMessage, nullptr, MB_OK | MB_ICONWARNING);
  return choice.band;
}

}  // namespace zandrel
