#include "dialogs/slice_num_dlg.h"

#include "platform/resources.h"

namespace zandrel {

Slice_Num_Dlg::Slice_Num_Dlg() : CDialog(*FindDialogTemplate(134)) {}

void Slice_Num_Dlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, 1000, m_sliceCount);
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
