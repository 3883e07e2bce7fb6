// IDD_SLICE_NUM_DLG: the number of slices of density slicing, an integer from 1 to 255.
#pragma once
#include "platform/dialog.h"

namespace zandrel {

class Slice_Num_Dlg : public CDialog {
 public:
  Slice_Num_Dlg();
  int m_sliceCount = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
};

}  // namespace zandrel
