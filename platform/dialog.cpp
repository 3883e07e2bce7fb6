/*
 * Moves values between a dialog's members and its controls, and carries the dialog to its result.
 * DoModal hands the dialog to the window system; Open attaches the controls and fills them from
 * the members. OK reads them back through UpdateData, which passes one CDataExchange to
 * DoDataExchange. The DDX and DDV functions share that exchange: after its first failure the later
 * ones do nothing, and the dialog is not ended.
 */
#include "platform/dialog.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>

#include "platform/window_system.h"

namespace zandrel {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string Trimmed(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

}  // namespace

// The whole trimmed text must be one int: "12a" leaves a character over and "2147483648" is out of
// range, so both give nullopt.
std::optional<int> ParseDialogInteger(const std::string& text) {
  std::string digits = Trimmed(text);
  // from_chars accepts a minus but no plus, so one plus is removed here. Without the inner test
  // "+-5" would then be read as -5.
  if (!digits.empty() && digits[0] == '+') {
    digits.erase(0, 1);
    if (!digits.empty() && digits[0] == '-') return std::nullopt;
  }
  if (digits.empty() || digits[0] == '+') return std::nullopt;
  int value = 0;
  const char* first = digits.data();
  const char* last = digits.data() + digits.size();
  const auto [end, error] = std::from_chars(first, last, value);
  if (error != std::errc() || end != last) return std::nullopt;
  return value;
}

std::optional<double> ParseDialogNumber(const std::string& text) {
  const std::string number = Trimmed(text);
  if (number.empty()) return std::nullopt;
  // A decimal number: sign, digits with an optional point, an optional exponent. Nothing else,
  // so "nan", "inf" and hexadecimal forms are refused before strtod could take them.
  std::size_t i = 0;
  if (number[i] == '+' || number[i] == '-') ++i;
  // Counts the digits on both sides of the point together, so "5." and ".5" pass but "." alone
  // does not.
  std::size_t mantissaDigits = 0;
  while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i]))) ++i, ++mantissaDigits;
  if (i < number.size() && number[i] == '.') {
    ++i;
    while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i]))) ++i, ++mantissaDigits;
  }
  if (mantissaDigits == 0) return std::nullopt;
  if (i < number.size() && (number[i] == 'e' || number[i] == 'E')) {
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) ++i;
    std::size_t exponentDigits = 0;
    while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i]))) ++i, ++exponentDigits;
    if (exponentDigits == 0) return std::nullopt;
  }
  if (i != number.size()) return std::nullopt;
  // Read in the "C" locale: the window's locale may use another decimal point.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  const double value = strtod_l(number.c_str(), &end, cLocale);
  // "1e999" has the right form but overflows to infinity, which is refused here.
  if (end != number.c_str() + number.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// to_chars gives the shortest text that reads back as the same double, with a point whatever the
// locale: 0.1 becomes "0.1".
std::string FormatDialogNumber(double value) {
  char buffer[64];
  const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  if (error != std::errc()) return "0";
  return std::string(buffer, end);
}

void CDataExchange::Fail(const std::string& message, int controlId) {
  // The first failure stays, so that the message and the control reported belong together.
  if (failure_) return;
  failure_ = message;
  failedControl_ = controlId;
}

void DDX_Text(CDataExchange* pDX, int controlId, int& value) {
  if (pDX->Failed()) return;
  // Noted before the text is parsed, so that a range check after this call can name this control.
  pDX->NoteEditControl(controlId);
  if (!pDX->m_bSaveAndValidate) {
    pDX->Controls().SetText(controlId, std::to_string(value));
    return;
  }
  const std::optional<int> parsed = ParseDialogInteger(pDX->Controls().GetText(controlId));
  // On failure value keeps what it held.
  if (!parsed) {
    pDX->Fail("Please enter an integer.", controlId);
    return;
  }
  value = *parsed;
}

void DDX_Text(CDataExchange* pDX, int controlId, double& value) {
  if (pDX->Failed()) return;
  pDX->NoteEditControl(controlId);
  if (!pDX->m_bSaveAndValidate) {
    pDX->Controls().SetText(controlId, FormatDialogNumber(value));
    return;
  }
  const std::optional<double> parsed = ParseDialogNumber(pDX->Controls().GetText(controlId));
  if (!parsed) {
    pDX->Fail("Please enter a number.", controlId);
    return;
  }
  value = *parsed;
}

void DDX_Text(CDataExchange* pDX, int controlId, std::string& value) {
  if (pDX->Failed()) return;
  pDX->NoteEditControl(controlId);
  if (pDX->m_bSaveAndValidate) {
    value = pDX->Controls().GetText(controlId);
  } else {
    pDX->Controls().SetText(controlId, value);
  }
}

void DDX_Radio(CDataExchange* pDX, int firstControlId, int& value) {
  if (pDX->Failed()) return;
  if (pDX->m_bSaveAndValidate) {
    value = pDX->Controls().GetRadioIndex(firstControlId);
  } else {
    pDX->Controls().SetRadioIndex(firstControlId, value);
  }
}

// Call it right after the DDX_Text of the same value: a failure is charged to the edit control
// noted last. Both bounds are allowed, and nothing is checked while the controls are being filled.
void DDV_MinMaxInt(CDataExchange* pDX, int value, int minValue, int maxValue) {
  if (pDX->Failed() || !pDX->m_bSaveAndValidate) return;
  if (value >= minValue && value <= maxValue) return;
  pDX->Fail("Please enter an integer between " + std::to_string(minValue) + " and " + std::to_string(maxValue) + ".",
            pDX->LastEditControl());
}

int CDialog::DoModal() {
  ended_ = false;
  result_ = 0;
  controls_ = nullptr;
  const int result = TheWindowSystem().RunDialog(*this);
  // The controls served this run only; with null here, a later UpdateData returns false instead of
  // using them.
  controls_ = nullptr;
  return result;
}

void CDialog::Open(DialogControls& controls) {
  controls_ = &controls;
  ended_ = false;
  // Comes before UpdateData so that values it puts into the members reach the controls.
  OnInitDialog();
  UpdateData(false);
}

void CDialog::PressButton(int controlId) {
  // A true from OnCommand ends the handling, so an override can replace what OK or Cancel does;
  // the base version returns false and lets both through.
  if (ended_ || OnCommand(controlId)) return;
  if (controlId == IDOK) {
    OnOK();
  } else if (controlId == IDCANCEL) {
    OnCancel();
  }
}

void CDialog::Cancel() {
  if (!ended_) OnCancel();
}

void CDialog::OnOK() {
  // A failed check leaves ended_ false, so the user can correct the entry and press OK again.
  if (UpdateData(true)) EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

bool CDialog::OnCommand(int controlId) {
  (void)controlId;
  return false;
}

bool CDialog::UpdateData(bool saveAndValidate) {
  if (controls_ == nullptr) return false;
  CDataExchange exchange(*controls_, saveAndValidate);
  DoDataExchange(&exchange);
  if (!exchange.Failed()) return true;
  // Nothing is rolled back: members read before the failure, and a value refused by DDV_MinMaxInt,
  // already hold the new entries.
  TheWindowSystem().ReportValidationFailure(*this, exchange.FailureMessage(), exchange.FailedControl());
  return false;
}

void CDialog::EndDialog(int result) {
  // From here on PressButton and Cancel do nothing, until DoModal or Open clears the flag.
  ended_ = true;
  result_ = result;
}

}  // namespace zandrel
