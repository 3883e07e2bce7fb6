#include "dialogs/color_channels.h"

#include "platform/resources.h"
#include "res/resource_ids.h"
#include "platform/window_system.h"

namespace zandrel {

Color_Channels::Color_Channels() : CDialog(*FindDialogTemplate(IDD_COLOR_CHANNELS)) {}

void Color_Channels::DoDataExchange(CDataExchange* pDX) {
  DDX_Radio(pDX, IDC_RED_BAND1, m_red);
  DDX_Radio(pDX, IDC_GREEN_BAND1, m_green);
  DDX_Radio(pDX, IDC_BLUE_BAND1, m_blue);
}

// The OK button's command runs the common OK step here; the base OK operation stays as it is.
bool Color_Channels::OnCommand(int controlId) {
  if (controlId != IDOK) return CDialog::OnCommand(controlId);
  if (UpdateData(true)) EndDialog(IDOK);
  return true;
}

}  // namespace zandrel
