// IDD_COLOR_CHANNELS: the bands of the red, green and blue components, band 1 selected in each group.
#pragma once
#include "platform/dialog.h"

namespace zandrel {

class Color_Channels : public CDialog {
 public:
  Color_Channels();
  int m_red = 0;  // index 0..6 of the selected button, band index + 1
  int m_green = 0;
  int m_blue = 0;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  // Handles the command of its OK button (control 1) itself.
  bool OnCommand(int controlId) override;
};

}  // namespace zandrel
