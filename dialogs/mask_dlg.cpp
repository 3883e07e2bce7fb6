#include "dialogs/mask_dlg.h"

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {

// On is proposed: the dialog is opened to turn the mask on or to change its flags.
CMaskDlg::CMaskDlg(const MaskList& list) : CDialog(*FindDialogTemplate(IDD_MASK)), m_flags(MaskListText(list)) {}

void CMaskDlg::OnInitDialog() {
  Controls().SetComboItems(IDC_MASK_FLAGS, {"default", "default,dilated", "default,dilated,snow,water", "fill",
                                            "default,oif"});
}

void CMaskDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_MASK_FLAGS, m_flags);
  DDX_Radio(pDX, IDC_MASK_ON, m_state);
  if (!pDX->m_bSaveAndValidate || pDX->Failed()) return;
  MaskList list;
  std::string error;
  if (!ParseMaskList(m_flags, list, error)) pDX->Fail(error, IDC_MASK_FLAGS);
  else if (m_state < 0) pDX->Fail("Choose On or Off.", IDC_MASK_ON);
}

MaskList CMaskDlg::List() const {
  MaskList list;
  std::string error;
  ParseMaskList(m_flags, list, error);
  return list;
}

}  // namespace zandrel
