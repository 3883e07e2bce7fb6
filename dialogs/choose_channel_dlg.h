// IDD_CHOOSE_CHANNEL_DLG: the band choice, seven radio buttons "1" .. "7", none selected at first.
#pragma once
#include "platform/dialog.h"

namespace zandrel {

class choose_channel_dlg : public CDialog {
 public:
  choose_channel_dlg();
  int m_channel = -1;  // index 0..6 of the selected button, or -1 for none

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

}  // namespace zandrel
