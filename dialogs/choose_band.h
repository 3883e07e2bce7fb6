// The band choice that the operations share.
#pragma once

namespace zandrel {

class CWnd;

struct BandChoice {
  bool ok = false;  // false: the dialog was cancelled
  int band = 0;     // 1..7, or 0 when OK was pressed with no band selected
};

// Runs choose_channel_dlg modally.
BandChoice ChooseBand();

// For an operation that reads the chosen band: gives the band 1..7, or 0 when there is none to
// read. OK with no band selected tells the user, in view's message box, that nothing changed.
int ChooseBandToRead(CWnd& view);

// What the user is told then.
inline constexpr const char* kNoBandChosenMessage = "No band was chosen, so nothing was changed.";

}  // namespace zandrel
