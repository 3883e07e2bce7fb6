#include "dialogs/slice_num_dlg.h"

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {

Slice_Num_Dlg::Slice_Num_Dlg() : CDialog(*FindDialogTemplate(IDD_SLICE_NUM_DLG)) {}

void Slice_Num_Dlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_SLICE_COUNT, m_sliceCount);
  DDV_MinMaxInt(pDX, m_sliceCount, 1, 255);
}

// The range check runs after the value is stored; a refusal puts the value back, so that a
// later cancel leaves the member as the dialog opened with it.
void Slice_Num_Dlg::OnOK() {
  const int opened = m_sliceCount;
  CDialog::OnOK();
  if (!HasEnded()) m_sliceCount = opened;
}

}  // namespace zandrel
