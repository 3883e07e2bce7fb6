#include "dialogs/choose_channel_dlg.h"

#include "platform/resources.h"

namespace zandrel {

choose_channel_dlg::choose_channel_dlg() : CDialog(*FindDialogTemplate(132)) {}

void choose_channel_dlg::DoDataExchange(CDataExchange* pDX) { DDX_Radio(pDX, 1001, m_channel); }

void choose_channel_dlg::OnOK() { CDialog::OnOK(); }

}  // namespace zandrel
