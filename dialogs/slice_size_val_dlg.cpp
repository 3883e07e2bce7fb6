#include "dialogs/slice_size_val_dlg.h"

#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {

Slice_Size_Val_Dlg::Slice_Size_Val_Dlg() : CDialog(*FindDialogTemplate(IDD_SLICE_SIZE_VAL_DLG)) {}

void Slice_Size_Val_Dlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_SLICE_VALUE, m_sliceValue);
  DDV_MinMaxInt(pDX, m_sliceValue, 0, 256);
  DDX_Text(pDX, IDC_SLICE_SIZE, m_sliceSize);
  DDV_MinMaxInt(pDX, m_sliceSize, 0, 256);
}

// A refusal puts back what the exchange stored before it, so that a later cancel leaves the
// members as the dialog opened with them.
void Slice_Size_Val_Dlg::OnOK() {
  const int openedValue = m_sliceValue;
  const int openedSize = m_sliceSize;
  CDialog::OnOK();
  if (HasEnded()) return;
  m_sliceValue = openedValue;
  m_sliceSize = openedSize;
}

}  // namespace zandrel
