// IDD_MASK: the quality flags that mask the scene's pixels, as a list (scene/mask_list.h), and
// whether the mask is on (On is proposed). OK refuses a list that names no flag or a word that is none.
#pragma once
#include <string>

#include "platform/dialog.h"
#include "scene/mask_list.h"

namespace zandrel {

class CMaskDlg : public CDialog {
 public:
  explicit CMaskDlg(const MaskList& list);
  std::string m_flags;
  int m_state = 0;  // 0: on, 1: off
  MaskList List() const;
  bool On() const { return m_state == 0; }

 protected:
  void OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

}  // namespace zandrel
