// Modal dialogs with data exchange between controls and members, validated on OK.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/dialog_template.h"

namespace zandrel {

// The live controls of an open dialog, provided by the backend that shows it.
class DialogControls {
 public:
  virtual ~DialogControls() = default;
  virtual std::string GetText(int controlId) const = 0;
  virtual void SetText(int controlId, const std::string& text) = 0;
  // Index in its group of the checked button of the group starting at firstId, or -1.
  virtual int GetRadioIndex(int firstId) const = 0;
  // Checks button index of the group starting at firstId; -1 checks none.
  virtual void SetRadioIndex(int firstId, int index) = 0;
  // The rows of a list box, in order; a tab in a row separates its columns.
  virtual void SetListItems(int controlId, const std::vector<std::string>& rows) = 0;
  virtual std::vector<std::string> GetListItems(int controlId) const = 0;
  // The entries a combo box suggests, in order. Its text stays as it was: the text is set and
  // read through SetText and GetText, as an edit box's.
  virtual void SetComboItems(int controlId, const std::vector<std::string>& items) = 0;
  virtual std::vector<std::string> GetComboItems(int controlId) const = 0;
};

// One pass of data exchange. Saving reads controls into members and stops at the first value
// that fails validation: later exchange calls of the same pass read nothing.
class CDataExchange {
 public:
  CDataExchange(DialogControls& controls, bool saveAndValidate)
      : m_bSaveAndValidate(saveAndValidate), controls_(controls) {}

  const bool m_bSaveAndValidate;
  DialogControls& Controls() { return controls_; }

  bool Failed() const { return failure_.has_value(); }
  const std::string& FailureMessage() const { return *failure_; }
  int FailedControl() const { return failedControl_; }
  void Fail(const std::string& message, int controlId);

  // The edit box exchanged last: range checks refer to it.
  int LastEditControl() const { return lastEditControl_; }
  void NoteEditControl(int controlId) { lastEditControl_ = controlId; }

 private:
  DialogControls& controls_;
  std::optional<std::string> failure_;
  int failedControl_ = 0;
  int lastEditControl_ = 0;
};

// Integers: decimal, optionally signed, blanks around; values beyond 32 bits are refused.
void DDX_Text(CDataExchange* pDX, int controlId, int& value);
// Numbers: a finite decimal value, exponent allowed; "nan", "inf" and overflow are refused.
// Shown in the shortest form that reads back as the same value (0.0 shows as "0").
void DDX_Text(CDataExchange* pDX, int controlId, double& value);
// A text as it stands, for an edit box or a combo box: nothing is refused.
void DDX_Text(CDataExchange* pDX, int controlId, std::string& value);
// A radio group: the index of the checked button counted from 0, or -1 for none.
void DDX_Radio(CDataExchange* pDX, int firstControlId, int& value);
// Inclusive range check of the value exchanged just before, against its edit box.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue);

// The text parsers behind the exchange, shared with whoever must agree with them.
std::optional<int> ParseDialogInteger(const std::string& text);
std::optional<double> ParseDialogNumber(const std::string& text);
std::string FormatDialogNumber(double value);

class CDialog {
 public:
  explicit CDialog(const DialogTemplate& dialogTemplate) : template_(dialogTemplate) {}
  virtual ~CDialog() = default;
  CDialog(const CDialog&) = delete;
  CDialog& operator=(const CDialog&) = delete;

  // Shows the dialog modally; gives IDOK or IDCANCEL.
  int DoModal();

  const DialogTemplate& Template() const { return template_; }

  // Called by the backend that shows the dialog.
  void Open(DialogControls& controls);       // members into controls
  void PressButton(int controlId);           // a push button, 1 = OK, 2 = Cancel
  void Cancel();                             // Esc or the close box
  bool HasEnded() const { return ended_; }
  int Result() const { return result_; }

 protected:
  // Called once as the dialog opens, before its members are shown: where a dialog fills its
  // list boxes and the entries of its combo boxes.
  virtual void OnInitDialog() {}
  virtual void DoDataExchange(CDataExchange* pDX) = 0;
  virtual void OnOK();
  virtual void OnCancel();
  // A push button other than OK and Cancel, or OK where a class handles its command itself.
  virtual bool OnCommand(int controlId);
  // Exchanges all values; when saving, reports the first refusal and gives false.
  bool UpdateData(bool saveAndValidate);
  void EndDialog(int result);
  // The controls of the open dialog; only while it is open.
  DialogControls& Controls() const { return *controls_; }

 private:
  const DialogTemplate& template_;
  DialogControls* controls_ = nullptr;
  bool ended_ = false;
  int result_ = 0;
};

}  // namespace zandrel
