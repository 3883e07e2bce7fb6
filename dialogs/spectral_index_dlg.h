// IDD_SPECTRAL_INDEX: the index to compute, a name of the list (NDVI, EVI, ...) or an expression
// over the scene's band names, and the fixed scale LOW,HIGH of the result plane (-1,1 unless
// said). OK refuses a scale that is not two numbers with LOW below HIGH, and an empty index; the
// index itself is checked against the scene once the dialog has closed.
#pragma once
#include <string>

#include "platform/dialog.h"
#include "scene/spectral_index_source.h"

namespace zandrel {

class CSpectralIndexDlg : public CDialog {
 public:
  CSpectralIndexDlg();
  std::string m_expression = "NDVI";
  std::string m_scale;
  IndexScale Scale() const;

 protected:
  void OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
};

}  // namespace zandrel
