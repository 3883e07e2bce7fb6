// A dialog of the tests' own, shown by each backend: a read-only list of rows, an editable
// combo box with suggested entries, and an edit box. The combo's text is a file name that must
// not be empty, the edit box a plane number from 1 to 7.
#pragma once
#include <string>
#include <vector>

#include "platform/dialog.h"

namespace zandrel::testing {

enum : int {
  kListComboDialog = 9001,
  kRowsList = 1000,
  kFileCombo = 1001,
  kPlaneEdit = 1002,
};

inline const DialogTemplate& ListComboTemplate() {
  static const DialogTemplate dialogTemplate{
      kListComboDialog,
      "Bands of the scene",
      220,
      140,
      "MS Sans Serif",
      8,
      {
          {ControlKind::Static, -1, "Bands:", 7, 7, 40, 8},
          {ControlKind::ListBox, kRowsList, "", 7, 18, 150, 60},
          {ControlKind::Static, -1, "File:", 7, 84, 40, 8},
          {ControlKind::ComboBox, kFileCombo, "", 50, 82, 107, 14},
          {ControlKind::Static, -1, "Plane:", 7, 104, 40, 8},
          {ControlKind::Edit, kPlaneEdit, "", 50, 102, 30, 14},
          {ControlKind::DefPushButton, IDOK, "OK", 163, 7, 50, 14},
          {ControlKind::PushButton, IDCANCEL, "Cancel", 163, 24, 50, 14},
      },
  };
  return dialogTemplate;
}

// Rows with tabs between their columns, an empty last column and a name beyond ASCII.
inline const std::vector<std::string> kRows = {
    "1\tB2\tBlue\t0.45-0.51",
    "2\tB3\tGreen",
    "3\tB4\tRed\t",
    "4\tB5\tNear infrared \xC3\xA0 0.85",
    "",
};
inline const std::vector<std::string> kSuggestions = {"scene_B2.tif", "scene_B3.tif", "scene B4 \"red\".tif"};

class ListComboDialog : public CDialog {
 public:
  ListComboDialog() : CDialog(ListComboTemplate()) {}

  std::string m_file = "start.tif";
  int m_plane = 1;
  // What the controls held at the last OK, read back through the backend's controls.
  std::vector<std::string> rowsAtOk;
  std::vector<std::string> suggestionsAtOk;

 protected:
  void OnInitDialog() override {
    Controls().SetListItems(kRowsList, kRows);
    Controls().SetComboItems(kFileCombo, kSuggestions);
  }
  void DoDataExchange(CDataExchange* pDX) override {
    if (pDX->m_bSaveAndValidate) {
      rowsAtOk = pDX->Controls().GetListItems(kRowsList);
      suggestionsAtOk = pDX->Controls().GetComboItems(kFileCombo);
    }
    DDX_Text(pDX, kFileCombo, m_file);
    if (pDX->m_bSaveAndValidate && !pDX->Failed() && m_file.empty()) pDX->Fail("Please enter a file name.", kFileCombo);
    DDX_Text(pDX, kPlaneEdit, m_plane);
    DDV_MinMaxInt(pDX, m_plane, 1, 7);
  }
};

}  // namespace zandrel::testing
