/*
 * Ties the radio group that starts at IDC_BAND1 to m_channel through the dialog's data exchange.
 */
#include "dialogs/choose_channel_dlg.h"

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {

choose_channel_dlg::choose_channel_dlg() : CDialog(*FindDialogTemplate(IDD_CHOOSE_CHANNEL_DLG)) {}

void choose_channel_dlg::DoDataExchange(CDataExchange* pDX) { DDX_Radio(pDX, IDC_BAND1, m_channel); }


}  // namespace zandrel
