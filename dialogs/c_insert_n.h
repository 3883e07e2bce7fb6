// IDD_C_INSERT_N: the real parameter n of the transfer functions, any number.
#pragma once
#include "platform/dialog.h"

namespace zandrel {

class C_Insert_n : public CDialog {
 public:
  C_Insert_n();
  double m_n = 0.0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

}  // namespace zandrel
