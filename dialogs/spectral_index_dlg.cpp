/*
 * Carries an index expression and its scale between the dialog's controls and two strings; the
 * scale stays text, parsed once to validate it and again whenever Scale() is called.
 */
#include "dialogs/spectral_index_dlg.h"

#include "kernels/spectral_index.h"
#include "platform/resources.h"
#include "res/resource_ids.h"

namespace zandrel {

CSpectralIndexDlg::CSpectralIndexDlg()
    : CDialog(*FindDialogTemplate(IDD_SPECTRAL_INDEX)), m_scale(IndexScaleText(IndexScale{})) {}

void CSpectralIndexDlg::OnInitDialog() {
  std::vector<std::string> names;
  for (const NamedIndex& index : NamedIndices()) names.emplace_back(index.name);
  Controls().SetComboItems(IDC_INDEX_EXPRESSION, names);
}

void CSpectralIndexDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_INDEX_EXPRESSION, m_expression);
  DDX_Text(pDX, IDC_INDEX_SCALE, m_scale);
  // Filling the controls needs no checks, and after a failed exchange its own refusal stands.
  if (!pDX->m_bSaveAndValidate || pDX->Failed()) return;
  // Text of only spaces and tabs counts as empty too.
  if (m_expression.find_first_not_of(" \t") == std::string::npos) {
    pDX->Fail("Give an index's name or an expression over the scene's bands.", IDC_INDEX_EXPRESSION);
    return;
  }
  IndexScale scale;
  std::string error;
  if (!ParseIndexScale(m_scale, scale, error)) pDX->Fail(error, IDC_INDEX_SCALE);
}

IndexScale CSpectralIndexDlg::Scale() const {
  IndexScale scale;
  std::string error;
  // The error is dropped here: text that passed DoDataExchange parses the same way again.
  ParseIndexScale(m_scale, scale, error);
  return scale;
}

}  // namespace zandrel
