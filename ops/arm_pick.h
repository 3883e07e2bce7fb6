// The first steps of the commands that arm a histogram pick.
#pragma once

namespace zandrel {

class CWnd;
class CZandrelDoc;

// Asks for the band; when one is selected, plots its histogram over the view and makes it
// m_selBand (OK with none selected keeps m_selBand). Then prints the prompt at (W - 240, 20).
// False when the dialog was cancelled: nothing is drawn and the caller arms nothing.
bool ChooseBandAndPrompt(CWnd& view, CZandrelDoc& document, const char* prompt);

}  // namespace zandrel
