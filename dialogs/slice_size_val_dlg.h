// IDD_SLICE_SIZE_VAL_DLG: the size and the value of one slice, integers from 0 to 256 each. The value
// (IDC_SLICE_VALUE) is read and checked before the size (IDC_SLICE_SIZE).
#pragma once
#include "platform/dialog.h"

namespace zandrel {

class Slice_Size_Val_Dlg : public CDialog {
 public:
  Slice_Size_Val_Dlg();
  int m_sliceValue = 0;
  int m_sliceSize = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};

}  // namespace zandrel
