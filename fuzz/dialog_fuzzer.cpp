// The dialogs' text exchange and validation. The text parsers are compared with straightforward
// references of the accepted syntax; numbers shown in a dialog must read back as the same value;
// and the five dialog classes and ChooseBand run on fake controls that type fuzzed texts, check
// fuzzed radio buttons and press OK, Cancel, Esc or other buttons. Each OK must be refused
// exactly when a reference finds a bad value (at the first one in exchange order), an accepted
// dialog must hold the values typed, and a cancelled one the values it opened with.
#include <fuzzer/FuzzedDataProvider.h>

#include <cfloat>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "dialogs/c_insert_n.h"
#include "dialogs/choose_band.h"
#include "dialogs/choose_channel_dlg.h"
#include "dialogs/color_channels.h"
#include "dialogs/slice_num_dlg.h"
#include "dialogs/slice_size_val_dlg.h"
#include "fuzz/fuzz_support.h"
#include "platform/dialog.h"
#include "platform/value_controls.h"
#include "platform/window.h"
#include "kernels/plane.h"

namespace {

using namespace zandrel;
using fuzzing::Expect;

// A line break is not a blank here, so a text that contains one is refused.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// For a text of blanks alone, begin runs up to end and the result is empty.
std::string Trim(const std::string& text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.substr(begin, end - begin);
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Blanks, an optional sign, decimal digits, blanks; the value within 32 bits.
std::optional<int> ReferenceInteger(const std::string& text) {
  const std::string body = Trim(text);
  std::size_t i = 0;
  bool negative = false;
  if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
  // Nothing is left after the sign: refuses an empty text, a blank one and a lone "+" or "-".
  if (i == body.size()) return std::nullopt;
  long long value = 0;
  for (; i < body.size(); ++i) {
    if (!IsDigit(body[i])) return std::nullopt;
    value = value * 10 + (body[i] - '0');
    // Stopping here keeps value far from overflowing 64 bits however many digits follow. The limit
    // is deliberately wider than an int, as the sign is not applied yet.
    if (value > 1LL << 32) return std::nullopt;
  }
  if (negative) value = -value;
  // Tested after the sign is applied, since the range is not symmetric: "-2147483648" is accepted
  // and "2147483648" refused.
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

// What a number text means: refused, accepted with this value, or beyond the range of doubles,
// where a value too large must be refused and one too small is accepted as it underflows.
struct ReferenceNumber {
  // The two range flags are set only when syntaxOk is true, and never both. The value counts only
  // when the syntax is good and neither flag is set.
  bool syntaxOk = false;
  bool overflow = false;
  bool underflow = false;
  double value = 0.0;
};

// Scans the syntax by hand, then leaves the value to from_chars. That function reports too large
// and too small with the same error, so the scan also keeps track of the magnitude to tell them
// apart.
ReferenceNumber ReferenceNumberOf(const std::string& text) {
  std::string body = Trim(text);
  ReferenceNumber result;
  std::size_t i = 0;
  if (i < body.size() && (body[i] == '+' || body[i] == '-')) ++i;
  // The power of ten of the first digit that is not 0, counted before the exponent.
  long long firstPower = 0;
  // For a number that is not zero, firstPower ends as the p for which the digits, before the
  // exponent, lie in [10^(p-1), 10^p): "123.4" gives 3 and "0.004" gives -2.
  bool seenNonZero = false;
  std::size_t digits = 0;
  for (; i < body.size() && IsDigit(body[i]); ++i, ++digits) {
    if (body[i] != '0') seenNonZero = true;
    if (seenNonZero) ++firstPower;
  }
  if (i < body.size() && body[i] == '.') {
    ++i;
    for (; i < body.size() && IsDigit(body[i]); ++i, ++digits) {
      // Zeros after the point lower the power only until the first other digit, in either part of
      // the number; "1.001" keeps the power 1.
      if (!seenNonZero && body[i] == '0') --firstPower;
      if (body[i] != '0') seenNonZero = true;
    }
  }
  // The count covers both sides of the point, so "5." and ".5" pass while "." and "+" are refused.
  if (digits == 0) return result;
  long long exponent = 0;
  if (i < body.size() && (body[i] == 'e' || body[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < body.size() && (body[i] == '+' || body[i] == '-')) negative = body[i++] == '-';
    std::size_t exponentDigits = 0;
    // The cap keeps a long run of exponent digits from overflowing 64 bits, and is still far
    // beyond any exponent a double can have.
    for (; i < body.size() && IsDigit(body[i]); ++i, ++exponentDigits)
      exponent = std::min(exponent * 10 + (body[i] - '0'), 1LL << 40);
    // "1e" and "1e+" must be refused here, because from_chars would stop before the "e" and read a
    // valid 1.
    if (exponentDigits == 0) return result;
    if (negative) exponent = -exponent;
  }
  // Something follows the number, as in "1x" or "1 2". Words such as "inf" and "nan", which
  // from_chars would read, have already failed for want of digits.
  if (i != body.size()) return result;
  result.syntaxOk = true;
  // from_chars takes no '+'; it rounds correctly, like the C library.
  const std::size_t start = body[0] == '+' ? 1 : 0;
  const auto [end, error] = std::from_chars(body.data() + start, body.data() + body.size(), result.value);
  // "1e400" has the power 1 + 400 = 401 and overflows; "1e-400" has 1 - 400 = -399 and underflows.
  // The value stays 0 in both cases.
  if (error == std::errc::result_out_of_range) {
    (firstPower + exponent > 0 ? result.overflow : result.underflow) = true;
    return result;
  }
  Expect(error == std::errc() && end == body.data() + body.size(), "the reference reads every number of the syntax");
  return result;
}

// Compares bits, so that 0.0 and -0.0 differ: a lost minus sign counts as an error.
bool SameDouble(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

void CheckInteger(const std::string& text) {
  const std::optional<int> parsed = ParseDialogInteger(text);
  const std::optional<int> expected = ReferenceInteger(text);
  Expect(parsed.has_value() == expected.has_value(), "an integer text is accepted exactly when its syntax is");
  if (parsed) Expect(*parsed == *expected, "an accepted integer has the value written");
}

void CheckNumber(const std::string& text) {
  const std::optional<double> parsed = ParseDialogNumber(text);
  const ReferenceNumber expected = ReferenceNumberOf(text);
  if (!expected.syntaxOk) {
    Expect(!parsed, "a text that is not a decimal number is refused");
    return;
  }
  if (expected.overflow) {
    Expect(!parsed, "a number beyond the range of doubles is refused");
    return;
  }
  // The reference has no exact value here, so any result below the smallest normal double passes,
  // zero and subnormal values included.
  if (expected.underflow) {
    Expect(parsed && std::fabs(*parsed) < DBL_MIN, "a number too small for a double is accepted as it underflows");
    return;
  }
  Expect(parsed.has_value(), "a decimal number in range is accepted");
  Expect(SameDouble(*parsed, expected.value), "an accepted number has the value written, correctly rounded");
  // Beyond parsing, the formatter must write enough digits for the same bits to come back.
  const std::optional<double> shown = ParseDialogNumber(FormatDialogNumber(*parsed));
  Expect(shown && SameDouble(*shown, *parsed), "a number shown in the dialog reads back as the same value");
}

// Takes NaN and the infinities too; the dialog may show them in some form, but the parser must not
// accept that form as a number.
void CheckFormat(double value) {
  const std::string text = FormatDialogNumber(value);
  const std::optional<double> back = ParseDialogNumber(text);
  if (std::isfinite(value)) {
    Expect(back && SameDouble(*back, value), "every finite number shows in a form that reads back exactly");
  } else {
    Expect(!back, "a number that is not finite does not read back");
  }
}

using FakeControls = ValueControls;

class FakeWindow : public CWnd {
 public:
  bool OnCmdMsg(unsigned, CommandAction) override { return false; }
};

// Drives every dialog that opens with fuzzed input and checks each OK against firstInvalid: the
// control whose value the dialog must refuse first, or 0 when it must accept.
class FuzzWindowSystem : public WindowSystem {
 public:
  // Keeps a reference, so the provider must outlive this object. RunDialog draws from the same
  // provider as RunDialogs, and each value taken shifts what later calls get.
  explicit FuzzWindowSystem(FuzzedDataProvider& input) : input_(input) {}

  // The default accepts whatever is set, which suits the dialogs that have radio groups alone. A
  // dialog with text boxes needs its own rule in place before DoModal.
  std::function<int(const FakeControls&)> firstInvalid = [](const FakeControls&) { return 0; };
  FakeControls opened;    // the controls as the dialog showed them on opening
  FakeControls accepted;  // the controls at the OK that closed the dialog
  int result = 0;         // how the last dialog ended
  int messages = 0;

  // Plays the user for one modal dialog: up to six rounds, each changing some controls and
  // pressing one button, until the dialog ends. What a round leaves alone stays for the next, so a
  // refused OK can be followed by one with a single box changed.
  int RunDialog(CDialog& dialog) override {
    const DialogTemplate& layout = dialog.Template();
    FakeControls controls;
    dialog.Open(controls);
    // A copy taken before anything is typed, so that the caller can check what the dialog itself
    // put into its controls.
    opened = controls;
    for (int round = 0; round < 6 && !dialog.HasEnded(); ++round) {
      for (const DialogControlTemplate& control : layout.controls) {
        if (control.HoldsText() && input_.ConsumeBool())
          controls.SetText(control.id, input_.ConsumeRandomLengthString(24));
        // A group is set once, through its first button. Index -1 leaves no button checked, so a
        // group of seven draws from -1 to 6.
        if (control.kind == ControlKind::AutoRadio && control.startsGroup && input_.ConsumeBool()) {
          const int last = static_cast<int>(layout.RadioGroup(control.id).size()) - 1;
          controls.SetRadioIndex(control.id, input_.ConsumeIntegralInRange(-1, last));
        }
      }
      switch (input_.ConsumeIntegralInRange(0, 3)) {
        case 0: PressOk(dialog, controls); break;
        case 1: dialog.PressButton(IDCANCEL); break;
        case 2: dialog.Cancel(); break;
        // Starts at 3 to leave out IDOK (1) and IDCANCEL (2): an OK pressed here would miss the
        // checks of PressOk. The range takes in the control ids too. Some of these presses may
        // leave the dialog open, and the rounds then go on.
        default: dialog.PressButton(input_.ConsumeIntegralInRange(3, 1100)); break;
      }
    }
    // Six rounds may pass without an end, for instance when each OK was refused.
    if (!dialog.HasEnded()) dialog.Cancel();
    Expect(dialog.HasEnded(), "cancel closes a dialog");
    Expect(dialog.Result() == IDOK || dialog.Result() == IDCANCEL, "a dialog ends with OK or cancel");
    result = dialog.Result();
    return result;
  }

  // Called while PressOk is inside PressButton(IDOK); it records the refusal, and PressOk then
  // judges whether it was due and named the right box.
  void ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) override {
    (void)dialog;
    Expect(!message.empty(), "a refusal says what is wanted");
    refusedControl_ = controlId;
    ++refusals_;
  }
  int ShowMessageBox(const MessageBoxRequest& request) override {
    Expect(!request.text.empty(), "a message box has a text");
    ++messages;
    return IDOK;
  }
  void SetCursor(SystemCursor) override {}
  std::optional<std::string> RunFileChooser(FileChooserMode, const std::string&) override {
    fuzzing::Fail("no file chooser opens here");
  }
  unsigned TrackPopupMenu(const MenuItem&, CPoint) override { fuzzing::Fail("no popup menu opens here"); }
  bool PrintPicture(const std::string&, const ClientPicture&) override { fuzzing::Fail("nothing is printed here"); }

 private:
  // Asks the reference before pressing OK, then compares what the dialog did with that answer. A
  // refusal leaves the dialog open for the next round.
  void PressOk(CDialog& dialog, const FakeControls& controls) {
    const int invalid = firstInvalid(controls);
    const int refusalsBefore = refusals_;
    dialog.PressButton(IDOK);
    if (invalid == 0) {
      Expect(dialog.HasEnded() && dialog.Result() == IDOK, "OK with good values closes the dialog");
      Expect(refusals_ == refusalsBefore, "good values are not refused");
      // Set at a successful OK alone; after a cancel it still holds default controls, so callers
      // look at the result first.
      accepted = controls;
    } else {
      Expect(!dialog.HasEnded(), "OK with a bad value keeps the dialog open");
      // The count runs over the whole dialog, so it is compared with its value before this press.
      // Exactly one more means that the exchange stopped at the first bad box, even when several
      // are bad.
      Expect(refusals_ == refusalsBefore + 1, "a bad value is refused with one message");
      Expect(refusedControl_ == invalid, "the refusal names the first bad box in exchange order");
    }
  }

  FuzzedDataProvider& input_;
  int refusals_ = 0;
  int refusedControl_ = 0;
};

// 0 when the box holds an integer within [low, high], else the box.
int RangeFailure(const FakeControls& controls, int box, int low, int high) {
  const std::optional<int> value = ReferenceInteger(controls.GetText(box));
  return value && *value >= low && *value <= high ? 0 : box;
}

// Runs one dialog per input. In each case the starting values are set and remembered before the
// dialog runs, because it overwrites the members on OK.
void RunDialogs(FuzzedDataProvider& input) {
  FuzzWindowSystem windows(input);
  InstallWindowSystem(&windows);
  switch (input.ConsumeIntegralInRange(0, 6)) {
    case 0: {
      C_Insert_n dialog;
      // ConsumeFloatingPoint gives finite values only, which the check that the shown n reads back
      // relies on; CheckFormat covers the others.
      dialog.m_n = input.ConsumeBool() ? input.ConsumeFloatingPoint<double>() : 0.0;
      const double initial = dialog.m_n;
      windows.firstInvalid = [](const FakeControls& c) {
        const ReferenceNumber n = ReferenceNumberOf(c.GetText(1000));
        // An underflowing text counts as good, so "1e-400" must close the dialog; its result is
        // then checked by size, not by bits.
        return n.syntaxOk && !n.overflow ? 0 : 1000;
      };
      const int result = dialog.DoModal();
      Expect(windows.opened.GetText(1000) == FormatDialogNumber(initial), "the n box shows n on opening");
      const ReferenceNumber shown = ReferenceNumberOf(windows.opened.GetText(1000));
      Expect(shown.syntaxOk && SameDouble(shown.value, initial), "the n shown reads back as n");
      if (result == IDOK) {
        const ReferenceNumber typed = ReferenceNumberOf(windows.accepted.GetText(1000));
        Expect(typed.underflow ? std::fabs(dialog.m_n) < DBL_MIN : SameDouble(dialog.m_n, typed.value),
               "OK gives the n typed");
      } else {
        Expect(SameDouble(dialog.m_n, initial), "cancel keeps n as it opened");
      }
      break;
    }
    case 1: {
      Slice_Num_Dlg dialog;
      // Any int, even one outside 1..255: opening must show it unchanged, and the range applies
      // only when OK is pressed.
      dialog.m_sliceCount = input.ConsumeIntegral<int>();
      const int initial = dialog.m_sliceCount;
      windows.firstInvalid = [](const FakeControls& c) { return RangeFailure(c, 1000, 1, 255); };
      const int result = dialog.DoModal();
      Expect(windows.opened.GetText(1000) == std::to_string(initial), "the box shows the count on opening");
      if (result == IDOK) {
        // The reference surely has a value here, since RangeFailure found this same text good at
        // the OK.
        Expect(dialog.m_sliceCount == *ReferenceInteger(windows.accepted.GetText(1000)), "OK gives the count typed");
      } else {
        Expect(dialog.m_sliceCount == initial, "cancel keeps the count as it opened");
      }
      break;
    }
    case 2: {
      Slice_Size_Val_Dlg dialog;
      dialog.m_sliceSize = input.ConsumeIntegral<int>();
      dialog.m_sliceValue = input.ConsumeIntegral<int>();
      const int initialSize = dialog.m_sliceSize;
      const int initialValue = dialog.m_sliceValue;
      windows.firstInvalid = [](const FakeControls& c) {
        // Box 1001, the value, comes before box 1000, the size, in exchange order. With size 300
        // and value -1 both are bad, and the refusal must name 1001.
        const int value = RangeFailure(c, 1001, 0, 256);
        return value != 0 ? value : RangeFailure(c, 1000, 0, 256);
      };
      const int result = dialog.DoModal();
      Expect(windows.opened.GetText(1000) == std::to_string(initialSize) &&
                 windows.opened.GetText(1001) == std::to_string(initialValue),
             "the boxes show size and value on opening");
      if (result == IDOK) {
        Expect(dialog.m_sliceSize == *ReferenceInteger(windows.accepted.GetText(1000)) &&
                   dialog.m_sliceValue == *ReferenceInteger(windows.accepted.GetText(1001)),
               "OK gives the size and value typed");
      } else {
        Expect(dialog.m_sliceSize == initialSize && dialog.m_sliceValue == initialValue,
               "cancel keeps size and value as they opened");
      }
      break;
    }
    case 3: {
      choose_channel_dlg dialog;
      // -1 opens the dialog with no band checked. No rule is set for firstInvalid, so OK must be
      // accepted even then.
      dialog.m_channel = input.ConsumeIntegralInRange(-1, 6);
      const int initial = dialog.m_channel;
      const int result = dialog.DoModal();
      Expect(windows.opened.GetRadioIndex(1001) == initial, "the band choice shows m_channel on opening");
      Expect(dialog.m_channel == (result == IDOK ? windows.accepted.GetRadioIndex(1001) : initial),
             "the band choice gives the button checked at OK, or what it opened with");
      break;
    }
    case 4: {
      Color_Channels dialog;
      // The id of the first button in each colour's group, by which the whole group is read and
      // set.
      const int ids[3] = {1002, 1009, 1016};
      int* members[3] = {&dialog.m_red, &dialog.m_green, &dialog.m_blue};
      int initial[3];
      // Sets the member and remembers it in one step, before DoModal can change it.
      for (int i = 0; i < 3; ++i) initial[i] = *members[i] = input.ConsumeIntegralInRange(-1, 6);
      const int result = dialog.DoModal();
      for (int i = 0; i < 3; ++i) {
        Expect(windows.opened.GetRadioIndex(ids[i]) == initial[i], "each colour group shows its member on opening");
        Expect(*members[i] == (result == IDOK ? windows.accepted.GetRadioIndex(ids[i]) : initial[i]),
               "each colour gives the button checked at OK, or what it opened with");
      }
      break;
    }
    case 5: {
      const BandChoice choice = ChooseBand();
      Expect(choice.band >= 0 && choice.band <= kBandCount, "the chosen band is 0..7");
      // Holds in one direction only: OK with no button checked gives ok with band 0, as -1 + 1 =
      // 0.
      Expect(choice.ok || choice.band == 0, "a cancelled choice has no band");
      if (choice.ok) Expect(choice.band == windows.accepted.GetRadioIndex(1001) + 1, "the band is the button checked");
      break;
    }
    default: {
      FakeWindow view;
      const int band = ChooseBandToRead(view);
      // ChooseBandToRead returns 0 both for a cancel and for OK with nothing checked, so the way
      // the dialog ended is taken from the window system.
      const bool ok = windows.result == IDOK;
      const int checked = windows.accepted.GetRadioIndex(1001);
      Expect(band == (ok ? checked + 1 : 0), "the band to read is the button checked, or none");
      // A cancel must stay silent, and so must an OK with a band checked.
      Expect(windows.messages == (ok && checked == -1 ? 1 : 0), "OK with no band checked tells the user once");
      break;
    }
  }
  // The installed window system is a local object, so it must be taken out before it is destroyed
  // on return.
  InstallWindowSystem(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzzing::QuietOutput();
  return 0;
}

// FuzzedDataProvider takes integers from the end of the data and strings from the front, so the
// selector sits in the last byte and a text to parse stands readable at the start of the input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider input(data, size);
  switch (input.ConsumeIntegralInRange(0, 4)) {
    case 0: CheckInteger(input.ConsumeRemainingBytesAsString()); break;
    case 1: CheckNumber(input.ConsumeRemainingBytesAsString()); break;
    case 2: {
      // Raw bits rather than ConsumeFloatingPoint, so that NaN, the infinities and subnormal
      // values come up as well.
      std::uint64_t bits = input.ConsumeIntegral<std::uint64_t>();
      double value = 0.0;
      std::memcpy(&value, &bits, sizeof value);
      CheckFormat(value);
      break;
    }
    case 3: {
      const int value = input.ConsumeIntegral<int>();
      // An empty optional never equals an int, so a refused text fails this check just as a wrong
      // value does.
      Expect(ParseDialogInteger(std::to_string(value)) == value, "every integer shown reads back");
      break;
    }
    default: RunDialogs(input); break;
  }
  return 0;
}
