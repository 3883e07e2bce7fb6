// The parameter dialogs through their data exchange: what they show on opening, what OK
// accepts and refuses, in which order, and the shared band choice. Also the text parsers.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <random>
#include <sstream>
#include <vector>

#include "app/zandrel_view.h"
#include "dialogs/c_insert_n.h"
#include "dialogs/choose_band.h"
#include "dialogs/choose_channel_dlg.h"
#include "dialogs/color_channels.h"
#include "dialogs/slice_num_dlg.h"
#include "dialogs/slice_size_val_dlg.h"
#include "platform/dialog.h"
#include "platform/value_controls.h"
#include "platform/window_system.h"
#include "tests/session_support.h"

namespace zandrel {
namespace {

// One go at the dialog: type texts, check radio buttons (group start, index), then press.
struct Attempt {
  // Typed over the controls by control id before the press. A control not listed keeps the text it
  // already had, so a later attempt names just the boxes it changes.
  std::vector<std::pair<int, std::string>> texts;
  // Keyed by the id of the group's first button; the index counts from 0, and -1 stands for no
  // button checked, as dialog 132 opens.
  std::vector<std::pair<int, int>> radios;
  int press = IDOK;  // IDOK, IDCANCEL (the Cancel button) or kEsc
};
// Differs from IDOK and IDCANCEL, so RunDialog can tell Esc, which calls Cancel directly, from a
// press of the Cancel button, which goes through PressButton.
constexpr int kEsc = 0;

// With no argument this presses OK on the controls as they stand, which shows what an untouched
// dialog yields.
Attempt Ok(std::vector<std::pair<int, std::string>> texts = {}) { return {std::move(texts), {}, IDOK}; }
Attempt Esc() { return {{}, {}, kEsc}; }

struct Refusal {
  int dialogId;
  std::string message;
  int controlId;
  // Compares dialog, message and control together, so two vectors of refusals are equal just when
  // the same boxes were refused with the same words in the same order.
  friend bool operator==(const Refusal&, const Refusal&) = default;
};
// Lets a failed comparison print the refusals in readable form instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const Refusal& r) {
  return out << "{" << r.dialogId << ", \"" << r.message << "\", " << r.controlId << "}";
}

using FakeControls = ValueControls;

// Plays the attempts into each dialog that opens; records what the dialogs show and refuse.
class ScriptedWindowSystem : public WindowSystem {
 public:
  // Installs itself for as long as it lives, so a test creates it before running a dialog and
  // needs no further set-up.
  explicit ScriptedWindowSystem(std::vector<Attempt> attempts) : attempts_(attempts.begin(), attempts.end()) {
    InstallWindowSystem(this);
  }
  // Uninstalls first, then fails the test if attempts remain: a dialog that ended sooner than the
  // case planned leaves some in the queue.
  ~ScriptedWindowSystem() override {
    InstallWindowSystem(nullptr);
    EXPECT_TRUE(attempts_.empty()) << attempts_.size() << " attempts left over";
  }

  std::optional<std::string> RunFileChooser(FileChooserMode, const std::string&) override { return std::nullopt; }
  // Stands in for the user. The dialog fills the controls, the attempts are played until it ends,
  // and its result goes back to the caller of DoModal.
  int RunDialog(CDialog& dialog) override {
    FakeControls controls;
    dialog.Open(controls);
    // Copied before the first attempt types anything, so these hold the opening state. Each
    // further dialog overwrites them, leaving those of the last one opened.
    shownTexts = controls.texts;
    shownRadios = controls.radios;
    // A refused OK leaves the dialog open, so one dialog may use several attempts: a slice count
    // of "0" is refused, and the next attempt types "1" and ends it.
    while (!dialog.HasEnded()) {
      // With nothing left to play the loop could not end by itself, so the test is marked failed
      // and the dialog cancelled to let the run finish.
      if (attempts_.empty()) {
        ADD_FAILURE() << "dialog " << dialog.Template().id << " is still open with no attempt left";
        dialog.Cancel();
        break;
      }
      const Attempt attempt = attempts_.front();
      attempts_.pop_front();
      // The controls persist between attempts. In SliceValueMinusOneRefused the first attempt
      // types size 5 and value -1, the second just value 3, and the accepted size is still 5.
      for (const auto& [id, text] : attempt.texts) controls.texts[id] = text;
      for (const auto& [first, index] : attempt.radios) controls.radios[first] = index;
      if (attempt.press == kEsc) {
        dialog.Cancel();
      } else {
        dialog.PressButton(attempt.press);
      }
    }
    return dialog.Result();
  }
  // Records the refusal and leaves the dialog alone; the loop in RunDialog goes on to the next
  // attempt.
  void ReportValidationFailure(CDialog& dialog, const std::string& message, int controlId) override {
    refusals.push_back({dialog.Template().id, message, controlId});
  }
  // Answers OK at once and keeps the request, so a test can check the text, the style and whether
  // the box had an owner.
  int ShowMessageBox(const MessageBoxRequest& request) override {
    boxes.push_back(request);
    return IDOK;
  }
  void SetCursor(SystemCursor) override { ADD_FAILURE() << "a dialog changed the cursor"; }
  unsigned TrackPopupMenu(const MenuItem&, CPoint) override { return 0; }
  bool PrintPicture(const std::string&, const ClientPicture&) override { return false; }

  std::map<int, std::string> shownTexts;
  std::map<int, int> shownRadios;
  std::vector<Refusal> refusals;
  std::vector<MessageBoxRequest> boxes;

 private:
  std::deque<Attempt> attempts_;
};

std::string Number(double value) {
  std::ostringstream out;
  out << value;
  return out.str();
}

// Builds dialog id with its initial values, runs it, and describes its members afterwards.
std::string RunDialogById(int id, int& result) {
  // Each case builds a new dialog, so after a cancel the description shows the values it was
  // constructed with. The wording must match the members strings in kDialogCases exactly.
  switch (id) {
    case 132: {
      choose_channel_dlg dialog;
      result = dialog.DoModal();
      return "m_channel=" + std::to_string(dialog.m_channel);
    }
    case 133: {
      Slice_Size_Val_Dlg dialog;
      result = dialog.DoModal();
      return "m_sliceValue=" + std::to_string(dialog.m_sliceValue) + " m_sliceSize=" + std::to_string(dialog.m_sliceSize);
    }
    case 134: {
      Slice_Num_Dlg dialog;
      result = dialog.DoModal();
      return "m_sliceCount=" + std::to_string(dialog.m_sliceCount);
    }
    case 136: {
      C_Insert_n dialog;
      result = dialog.DoModal();
      return "m_n=" + Number(dialog.m_n);
    }
    case 138: {
      Color_Channels dialog;
      result = dialog.DoModal();
      return "m_red=" + std::to_string(dialog.m_red) + " m_green=" + std::to_string(dialog.m_green) +
             " m_blue=" + std::to_string(dialog.m_blue);
    }
  }
  // An id without a case fails the test and leaves result as the caller set it.
  ADD_FAILURE() << "no dialog " << id;
  return {};
}

// Expected when the text cannot be read as an int at all; a readable number outside the limits
// gets one of the range messages below.
const std::string kInteger = "Please enter an integer.";
const std::string kNumber = "Please enter a number.";
const std::string kSlices = "Please enter an integer between 1 and 255.";
// Serves both boxes of dialog 133: size and value each accept 0 and 256 and refuse -1 and 257.
const std::string kSlice = "Please enter an integer between 0 and 256.";

struct DialogCase {
  const char* name;
  int dialogId;
  // Must be used up exactly: one too few fails in RunDialog, one too many in the window system's
  // destructor.
  std::vector<Attempt> attempts;
  int result;
  std::string members;
  std::vector<Refusal> refusals;
};

// The value box 1001 is checked before the size box 1000. In SliceBothInvalidValueFirst, size -1
// and value 257 are refused on 1001; with value 1 the refusal moves to 1000; with size 2 the
// dialog ends. Esc after a refusal must give back the opening values, even for a box that passed:
// SliceSize257RefusedThenEsc typed a valid 9 and still expects value 0. The count 4294967297 would
// be 1 if cut to 32 bits, an acceptable count, so it must be refused as no integer.
const DialogCase kDialogCases[] = {
    {"BandOkWithNoneSelected", 132, {Ok()}, IDOK, "m_channel=-1", {}},
    {"BandThird", 132, {{{}, {{1001, 2}}, IDOK}}, IDOK, "m_channel=2", {}},
    {"BandSeventh", 132, {{{}, {{1001, 6}}, IDOK}}, IDOK, "m_channel=6", {}},
    {"BandEsc", 132, {Esc()}, IDCANCEL, "m_channel=-1", {}},
    {"BandEscAfterChoosing", 132, {{{}, {{1001, 4}}, kEsc}}, IDCANCEL, "m_channel=-1", {}},

    {"SlicesZeroRefusedOneAccepted", 134, {Ok({{1000, "0"}}), Ok({{1000, "1"}})}, IDOK, "m_sliceCount=1",
     {{134, kSlices, 1000}}},
    {"Slices256Refused255Accepted", 134, {Ok({{1000, "256"}}), Ok({{1000, "255"}})}, IDOK, "m_sliceCount=255",
     {{134, kSlices, 1000}}},
    {"SlicesRefusedThenEscKeepsTheOpeningValue", 134, {Ok({{1000, "300"}}), Esc()}, IDCANCEL, "m_sliceCount=0",
     {{134, kSlices, 1000}}},
    {"SlicesEmptyAndLettersAskForAnInteger", 134,
     {Ok({{1000, ""}}), Ok({{1000, "abc"}}), Ok({{1000, "12a"}}), Ok({{1000, "2.0"}}), Ok({{1000, " +7 "}})}, IDOK,
     "m_sliceCount=7", {{134, kInteger, 1000}, {134, kInteger, 1000}, {134, kInteger, 1000}, {134, kInteger, 1000}}},
    {"SlicesBeyond32BitsAskForAnInteger", 134, {Ok({{1000, "4294967297"}}), Ok({{1000, "2147483648"}}), Esc()},
     IDCANCEL, "m_sliceCount=0", {{134, kInteger, 1000}, {134, kInteger, 1000}}},

    {"SliceZeroAnd256Accepted", 133, {Ok({{1000, "0"}, {1001, "256"}})}, IDOK, "m_sliceValue=256 m_sliceSize=0", {}},
    {"Slice256AndZeroAccepted", 133, {Ok({{1000, "256"}, {1001, "0"}})}, IDOK, "m_sliceValue=0 m_sliceSize=256", {}},
    {"SliceValueMinusOneRefused", 133, {Ok({{1000, "5"}, {1001, "-1"}}), Ok({{1001, "3"}})}, IDOK,
     "m_sliceValue=3 m_sliceSize=5", {{133, kSlice, 1001}}},
    {"SliceSize257RefusedThenEsc", 133, {Ok({{1000, "257"}, {1001, "9"}}), Esc()}, IDCANCEL,
     "m_sliceValue=0 m_sliceSize=0", {{133, kSlice, 1000}}},
    {"SliceBothInvalidValueFirst", 133,
     {Ok({{1000, "-1"}, {1001, "257"}}), Ok({{1001, "1"}}), Ok({{1000, "2"}})}, IDOK, "m_sliceValue=1 m_sliceSize=2",
     {{133, kSlice, 1001}, {133, kSlice, 1000}}},
    {"SliceLettersInValueFirst", 133, {Ok({{1000, "999"}, {1001, "x"}}), Esc()}, IDCANCEL,
     "m_sliceValue=0 m_sliceSize=0", {{133, kInteger, 1001}}},

    {"NTwoAndAHalf", 136, {Ok({{1000, "2.5"}})}, IDOK, "m_n=2.5", {}},
    {"NMinusOne", 136, {Ok({{1000, "-1"}})}, IDOK, "m_n=-1", {}},
    {"NZeroAsOpened", 136, {Ok()}, IDOK, "m_n=0", {}},
    {"NExponent", 136, {Ok({{1000, " 1e3 "}})}, IDOK, "m_n=1000", {}},
    {"NNotANumberRefused", 136,
     {Ok({{1000, "nan"}}), Ok({{1000, "inf"}}), Ok({{1000, "1e999"}}), Ok({{1000, ""}}), Ok({{1000, "2,5"}}), Esc()},
     IDCANCEL, "m_n=0",
     {{136, kNumber, 1000}, {136, kNumber, 1000}, {136, kNumber, 1000}, {136, kNumber, 1000}, {136, kNumber, 1000}}},

    {"ColoursConfirmedAtOnce", 138, {Ok()}, IDOK, "m_red=0 m_green=0 m_blue=0", {}},
    {"ColoursChosen", 138, {{{}, {{1002, 2}, {1009, 6}, {1016, 4}}, IDOK}}, IDOK, "m_red=2 m_green=6 m_blue=4", {}},
    {"ColoursCancelButton", 138, {{{}, {{1002, 3}}, IDCANCEL}}, IDCANCEL, "m_red=0 m_green=0 m_blue=0", {}},
    {"ColoursEsc", 138, {Esc()}, IDCANCEL, "m_red=0 m_green=0 m_blue=0", {}},
};

// Names a case by its name when GoogleTest prints the parameter, in place of a dump of its bytes.
std::ostream& operator<<(std::ostream& out, const DialogCase& c) { return out << c.name; }

class DialogTest : public ::testing::TestWithParam<DialogCase> {};

TEST_P(DialogTest, ExchangesAndValidatesInOrder) {
  const DialogCase& c = GetParam();
  std::vector<Refusal> refusals;
  int result = 0;
  std::string members;
  {
    // The inner scope ends the window system before the checks, so its test for leftover attempts
    // has run by then; the refusals are copied out first because they go with it.
    ScriptedWindowSystem windowSystem(c.attempts);
    members = RunDialogById(c.dialogId, result);
    refusals = windowSystem.refusals;
  }
  EXPECT_EQ(result, c.result);
  EXPECT_EQ(members, c.members);
  EXPECT_EQ(refusals, c.refusals);
}

// The case name becomes part of the test name, so it must be unique in the table and hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Dialogs, DialogTest, ::testing::ValuesIn(kDialogCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct OpeningCase {
  int dialogId;
  std::map<int, std::string> texts;
  std::map<int, int> radios;
};

TEST(DialogOpening, MembersAreWrittenIntoTheControls) {
  const OpeningCase cases[] = {
      {132, {}, {{1001, -1}}},
      {133, {{1000, "0"}, {1001, "0"}}, {}},
      {134, {{1000, "0"}}, {}},
      {136, {{1000, "0"}}, {}},
      {138, {}, {{1002, 0}, {1009, 0}, {1016, 0}}},
  };
  // One Esc is enough, as the opening state is captured before it. The maps are compared whole, so
  // a control missing or added fails as well as a wrong value.
  for (const OpeningCase& c : cases) {
    ScriptedWindowSystem windowSystem({Esc()});
    int result = 0;
    RunDialogById(c.dialogId, result);
    EXPECT_EQ(windowSystem.shownTexts, c.texts) << "dialog " << c.dialogId;
    EXPECT_EQ(windowSystem.shownRadios, c.radios) << "dialog " << c.dialogId;
  }
}

TEST(DialogOpening, PresetSliceValuesShowAndSurviveARefusalAndCancel) {
  // The two attempts fail differently: 300 is an integer above 256, while "xyz" is no integer.
  // Neither 300 nor the sizes 12 and 13 may remain in the members after Esc.
  ScriptedWindowSystem windowSystem({Ok({{1000, "12"}, {1001, "300"}}), Ok({{1000, "13"}, {1001, "xyz"}}), Esc()});
  Slice_Size_Val_Dlg dialog;
  dialog.m_sliceSize = 10;
  dialog.m_sliceValue = 200;
  EXPECT_EQ(dialog.DoModal(), IDCANCEL);
  const std::map<int, std::string> shown = {{1000, "10"}, {1001, "200"}};
  EXPECT_EQ(windowSystem.shownTexts, shown);
  EXPECT_EQ(dialog.m_sliceSize, 10);
  EXPECT_EQ(dialog.m_sliceValue, 200);
}

TEST(DialogOpening, NShowsItsShortestForm) {
  ScriptedWindowSystem windowSystem({Esc()});
  C_Insert_n dialog;
  // 0.1 has no exact double, so printing with too many digits would show something like
  // 0.10000000000000001.
  dialog.m_n = 0.1;
  dialog.DoModal();
  EXPECT_EQ(windowSystem.shownTexts.at(1000), "0.1");
}

struct BandChoiceCase {
  const char* name;
  Attempt attempt;
  // True with band 0 means OK was pressed with nothing selected; false means the dialog was
  // cancelled.
  bool ok;
  // Counts from 1, while the radio index counts from 0: index 6 is band 7. 0 stands for no band.
  int band;
  bool told;  // ChooseBandToRead shows the no-band message
};

TEST(ChooseBand, GivesTheBandOrNoneAndTellsWhenNoneWasChosen) {
  const BandChoiceCase cases[] = {
      {"first", {{}, {{1001, 0}}, IDOK}, true, 1, false},
      {"seventh", {{}, {{1001, 6}}, IDOK}, true, 7, false},
      {"none selected", Ok(), true, 0, true},
      {"Esc", Esc(), false, 0, false},
      {"Esc after choosing", {{}, {{1001, 3}}, kEsc}, false, 0, false},
  };
  for (const BandChoiceCase& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // Lives in its own block because its destructor uninstalls the window system; it has to be
      // gone before the second one below installs itself.
      ScriptedWindowSystem windowSystem({c.attempt});
      const BandChoice choice = ChooseBand();
      EXPECT_EQ(choice.ok, c.ok);
      EXPECT_EQ(choice.band, c.band);
      // ChooseBand itself stays silent in every case; the message belongs to ChooseBandToRead.
      EXPECT_TRUE(windowSystem.boxes.empty());
    }
    ScriptedWindowSystem windowSystem({c.attempt});
    CZandrelView view;
    // Gives 0 both for Esc and for OK with nothing selected, so the message box is what tells the
    // two apart.
    EXPECT_EQ(ChooseBandToRead(view), c.band);
    if (!c.told) {
      EXPECT_TRUE(windowSystem.boxes.empty());
      continue;
    }
    // Stops the test here if no box was shown, since the lines below index the first one.
    ASSERT_EQ(windowSystem.boxes.size(), 1u);
    EXPECT_EQ(windowSystem.boxes[0].text, kNoBandChosenMessage);
    EXPECT_EQ(windowSystem.boxes[0].style, MB_OK | MB_ICONWARNING);
    EXPECT_TRUE(windowSystem.boxes[0].owned);
  }
}

// The band choice of a real operation in a session: no band tells the user, Esc says nothing,
// and neither changes the document.
TEST(ChooseBand, InASessionScript) {
  testing::TempFolder folder;
  // Each command 32814 takes one queued band answer: "none" must print the warning and "cancel"
  // nothing, so a single message precedes the state line.
  const testing::SessionRun run =
      testing::RunSession(folder, "band none\ncommand 32814\nband cancel\ncommand 32814\nstate\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> expected = {
      "message \"No band was chosen, so nothing was changed.\" caption=\"Zandrel\" icon=warning",
      "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=0000000 "
      "allLoaded=0 fileName=\"\"",
  };
  EXPECT_EQ(run.OutLines(), expected);
}

struct IntegerCase {
  const char* text;
  // nullopt means the text must be refused.
  std::optional<int> value;
};

TEST(DialogParsers, Integers) {
  // The limits are those of a 32-bit int, tried on both sides. 4294967296 would wrap to 0 if cut
  // to 32 bits, so it must be refused. The lowest value is written as -2147483647 - 1 because the
  // literal 2147483648 does not fit an int. Blanks may surround the number but not split it, and
  // one sign at most may stand directly before the digits.
  const IntegerCase cases[] = {
      {"0", 0},
      {"42", 42},
      {"  42 ", 42},
      {"\t-7\t", -7},
      {"+5", 5},
      {"-0", 0},
      {"007", 7},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"4294967296", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"1 2", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"-+1", std::nullopt},
      {"++1", std::nullopt},
      {"--1", std::nullopt},
      {"+ 1", std::nullopt},
      {"0x10", std::nullopt},
      {"1.0", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const IntegerCase& c : cases) EXPECT_EQ(ParseDialogInteger(c.text), c.value) << '"' << c.text << '"';
}

struct NumberCase {
  const char* text;
  std::optional<double> value;
};

TEST(DialogParsers, Numbers) {
  // The C library's strtod would read "nan", "inf" and the hexadecimal "0x1p3", but the dialog
  // must refuse them. Digits may be missing on one side of the point, as in "3." and ".5", but not
  // on both. A comma is not a decimal point.
  const NumberCase cases[] = {
      {"0", 0.0},
      {"2.5", 2.5},
      {"-1", -1.0},
      {" 3. ", 3.0},
      {".5", 0.5},
      {"+2.5", 2.5},
      {"1e3", 1000.0},
      {"1E-3", 0.001},
      {"-2.5e+2", -250.0},
      {"0.1", 0.1},
      {"1e308", 1e308},
      {"1e-999", 0.0},  // too small to hold: it reads as 0, a finite number
      {"1e999", std::nullopt},
      {"-1e999", std::nullopt},
      {"nan", std::nullopt},
      {"NaN", std::nullopt},
      {"inf", std::nullopt},
      {"-infinity", std::nullopt},
      {"", std::nullopt},
      {" ", std::nullopt},
      {".", std::nullopt},
      {"-", std::nullopt},
      {"e5", std::nullopt},
      {"1e", std::nullopt},
      {"1e+", std::nullopt},
      {"0x1p3", std::nullopt},
      {"1,5", std::nullopt},
      {"2.5.1", std::nullopt},
      {"1 2", std::nullopt},
      {"--1", std::nullopt},
  };
  // Compared exactly, without a tolerance: "0.1" must give the same double as the literal 0.1.
  for (const NumberCase& c : cases) EXPECT_EQ(ParseDialogNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(DialogParsers, NumbersShowInTheShortestFormThatReadsBack) {
  // One third needs sixteen digits to read back as the same double, while 0.1 needs one; the form
  // is as long as the value requires.
  const std::pair<double, const char*> cases[] = {
      {0.0, "0"}, {2.5, "2.5"}, {-1.0, "-1"}, {0.1, "0.1"}, {1000.0, "1000"}, {1e20, "1e+20"}, {1.0 / 3, "0.3333333333333333"},
  };
  for (const auto& [value, text] : cases) EXPECT_EQ(FormatDialogNumber(value), text);

  // The fixed seed gives the same values on each run, so a failure can be repeated.
  std::mt19937_64 random(17);
  for (int i = 0; i < 10000; ++i) {
    // Random bit patterns spread over all exponents and both signs, reaching very small and very
    // large numbers that a uniform range would hardly touch. Infinities and NaNs are drawn again,
    // as the parser refuses their texts.
    double value;
    do {
      const std::uint64_t bits = random();
      std::memcpy(&value, &bits, sizeof value);
    } while (!std::isfinite(value));
    const std::optional<double> back = ParseDialogNumber(FormatDialogNumber(value));
    // Must come before the value is read through *back, and it ends the test at the first failure
    // rather than reporting up to 10000.
    ASSERT_TRUE(back.has_value()) << FormatDialogNumber(value);
    // Equality is exact, so losing even the last bit on the way through text fails; only the sign
    // of a zero would go unnoticed, as -0.0 equals 0.0.
    ASSERT_EQ(*back, value) << FormatDialogNumber(value);
  }
}

}  // namespace
}  // namespace zandrel
