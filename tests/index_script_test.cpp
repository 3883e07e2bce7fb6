// The script's words for the physical values: `index NAME|EXPR [scale=LOW,HIGH]` and
// `mask LIST on|off` are their dialog's answer and their command in one line, `physical on|off`
// turns View > Physical Values to the state asked, `dump index FILE.tif` writes the index; and the
// recorder writes them so where the user's answers read back the same.
#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "dialogs/mask_dlg.h"
#include "kernels/quality_flags.h"
#include "dialogs/spectral_index_dlg.h"
#include "platform/value_controls.h"
#include "res/resource_ids.h"
#include "session/session_recorder.h"
#include "session/session_script.h"

namespace zandrel {
namespace {

using Kind = ScriptLine::Kind;

// For a line that is refused only errorPart is checked; kind and command then merely fill their
// places. For a good line errorPart is not read.
struct ParseCase {
  const char* line;
  bool good;
  Kind kind;
  unsigned command;
  std::vector<std::pair<int, std::string>> texts;
  std::vector<int> radios;
  const char* errorPart;
};

// An omitted scale is answered as -1,1, so the dialog's answer always has both texts. Quotes
// decide what is expression and what is option: "scale=3" in quotes is an expression, while a bare
// scale=0,1 leaves none and is refused. The control numbers are written out, so renumbering a
// control shows up here.
const ParseCase kParseCases[] = {
    {"index NDVI", true, Kind::AnsweredCommand, ID_SPECTRAL_INDEX, {{1050, "NDVI"}, {1051, "-1,1"}}, {}, ""},
    {"index (B5 - B4) / (B5 + B4)", true, Kind::AnsweredCommand, ID_SPECTRAL_INDEX,
     {{1050, "(B5 - B4) / (B5 + B4)"}, {1051, "-1,1"}}, {}, ""},
    {"index \"B10 - 273.15\" scale=-20,40", true, Kind::AnsweredCommand, ID_SPECTRAL_INDEX,
     {{1050, "B10 - 273.15"}, {1051, "-20,40"}}, {}, ""},
    {"index \"scale=3\"", true, Kind::AnsweredCommand, ID_SPECTRAL_INDEX, {{1050, "scale=3"}, {1051, "-1,1"}}, {}, ""},
    {"index", false, Kind::State, 0, {}, {}, "expected index NAME|EXPR"},
    {"index scale=0,1", false, Kind::State, 0, {}, {}, "expected index NAME|EXPR"},
    {"index NDVI scale=1,0", false, Kind::State, 0, {}, {}, "LOW must be below its HIGH"},
    {"index NDVI scale=a,b", false, Kind::State, 0, {}, {}, "two numbers"},
    {"mask default on", true, Kind::AnsweredCommand, ID_VIEW_MASK, {{1052, "default"}}, {1053}, ""},
    {"mask fill,cloud,oif off", true, Kind::AnsweredCommand, ID_VIEW_MASK, {{1052, "fill,cloud,oif"}}, {1054}, ""},
    {"mask cloud,haze on", false, Kind::State, 0, {}, {}, "'haze' is not a mask flag"},
    {"mask default maybe", false, Kind::State, 0, {}, {}, "expected mask LIST on or mask LIST off"},
    {"mask on", false, Kind::State, 0, {}, {}, "expected mask LIST on or mask LIST off"},
    {"physical on", true, Kind::Setting, ID_VIEW_PHYSICAL_VALUES, {}, {}, ""},
    {"physical off", true, Kind::Setting, ID_VIEW_PHYSICAL_VALUES, {}, {}, ""},
    {"physical", false, Kind::State, 0, {}, {}, "expected physical on or physical off"},
    {"dump index ndvi.tif", true, Kind::DumpIndex, 0, {}, {}, ""},
    {"dump index ndvi.TIFF", true, Kind::DumpIndex, 0, {}, {}, ""},
    {"dump index ndvi.raw", false, Kind::State, 0, {}, {}, "an index is dumped as a GeoTIFF"},
};

TEST(IndexScript, LinesReadAsTheirAnswersAndCommands) {
  for (const ParseCase& test : kParseCases) {
    const ParsedScript parsed = ParseSessionScript(test.line);
    if (!test.good) {
      // Must stop the test on failure, because the next line reads the message through the error.
      ASSERT_TRUE(parsed.error) << test.line;
      EXPECT_NE(parsed.error->message.find(test.errorPart), std::string::npos) << test.line << ": " << parsed.error->message;
      continue;
    }
    ASSERT_FALSE(parsed.error) << test.line << ": " << parsed.error->message;
    ASSERT_EQ(parsed.lines.size(), 1u);
    const ScriptLine& line = parsed.lines.front();
    EXPECT_EQ(line.kind, test.kind) << test.line;
    EXPECT_EQ(line.command, test.command) << test.line;
    if (test.kind == Kind::Setting) {
      EXPECT_EQ(line.settingOn, std::string(test.line) == "physical on");
    }
    if (test.kind == Kind::DumpIndex) {
      // A search from position 0 that answers 0 means the name begins with "ndvi.", which holds
      // for both spellings of the extension.
      EXPECT_EQ(line.file.rfind("ndvi.", 0), 0u);
    }
    // The remaining kinds carry no dialog answer to look at.
    if (test.kind != Kind::AnsweredCommand) continue;
    const auto* answer = std::get_if<DialogAnswer>(&line.answer.value);
    ASSERT_NE(answer, nullptr);
    EXPECT_TRUE(answer->ok);
    EXPECT_EQ(answer->dialogId, test.command == ID_SPECTRAL_INDEX ? IDD_SPECTRAL_INDEX : IDD_MASK);
    EXPECT_EQ(answer->texts, test.texts) << test.line;
    EXPECT_EQ(answer->radios, test.radios) << test.line;
  }
}

// Stands in for the program around the recorder: written_ gathers what it records, and
// physicalChecked_ plays the menu's check mark. The tests make the calls in the program's order,
// from the start of the command through the dialog's button and end to EndEvent.
class IndexRecorder : public ::testing::Test {
 protected:
  std::string written_;
  bool physicalChecked_ = false;
  // Declared after the two members its callbacks use, so it is destroyed before them.
  SessionRecorder recorder_{[this](const std::string& lines) {
                              written_ += lines;
                              return true;
                            },
                            [this](unsigned command) { return command == ID_VIEW_PHYSICAL_VALUES && physicalChecked_; }};

  // The dialog pressed OK with these values (after a refused attempt when refusedFirst).
  template <typename Dialog>
  void Answer(Dialog& dialog, ValueControls& controls, bool refusedFirst) {
    dialog.Open(controls);
    if (refusedFirst) {
      recorder_.DialogButton(dialog, controls, IDOK);
      recorder_.DialogRefused(dialog);
    }
    // The recorder is handed the controls before the dialog acts on the button, so it sees the
    // values as they stood when OK was pressed.
    recorder_.DialogButton(dialog, controls, IDOK);
    dialog.PressButton(IDOK);
    recorder_.DialogEnded(dialog);
  }
};

TEST_F(IndexRecorder, WritesTheOwnLinesWhereTheyReadBackTheSame) {
  // An expression with spaces is written in quotes, and the scale is left out when it is -1,1. The
  // space in "250, 330" would be lost in the short form, so there the dialog's answer and the
  // command are written as two lines.
  const struct {
    std::string expression, scale;
    std::string line;
  } cases[] = {
      {"NDVI", "-1,1", "index NDVI\n"},
      {"(B5 - B4) / (B5 + B4)", "-1,1", "index \"(B5 - B4) / (B5 + B4)\"\n"},
      {"B10", "250,330", "index B10 scale=250,330\n"},
      // A scale the line cannot give as typed: the dialog's own answer.
      {"B10", "250, 330", "dialog 150 1050=B10 1051=\"250, 330\" ok\ncommand \"Image Processing > Spectral Index...\"\n"},
      {"scale=3", "-1,1", "index \"scale=3\"\n"},
  };
  // OK on the dialog's own values.
  recorder_.BeginMenuCommand(ID_SPECTRAL_INDEX);
  // Nothing is typed here, so the line shows what the dialog itself opens with: NDVI on -1,1.
  CSpectralIndexDlg dialog;
  ValueControls controls;
  Answer(dialog, controls, false);
  recorder_.EndEvent();
  EXPECT_EQ(written_, "index NDVI\n");
  for (const auto& test : cases) {
    // Both the recorder and written_ serve all the cases, so the text is cleared to leave only
    // this case's lines.
    written_.clear();
    recorder_.BeginMenuCommand(ID_SPECTRAL_INDEX);
    CSpectralIndexDlg typed;
    ValueControls typedControls;
    typed.Open(typedControls);
    // Typed after Open, which fills the controls with the dialog's own values.
    typedControls.texts[IDC_INDEX_EXPRESSION] = test.expression;
    typedControls.texts[IDC_INDEX_SCALE] = test.scale;
    recorder_.DialogButton(typed, typedControls, IDOK);
    typed.PressButton(IDOK);
    recorder_.DialogEnded(typed);
    recorder_.EndEvent();
    EXPECT_EQ(written_, test.line) << test.expression;
    const ParsedScript parsed = ParseSessionScript(written_);
    ASSERT_FALSE(parsed.error) << written_;
    const auto* answer = std::get_if<DialogAnswer>(&parsed.lines.front().answer.value);
    // The short form reads back as one line that holds answer and command together; the long form
    // gives the answer first and the command on a second line.
    EXPECT_EQ(parsed.lines.front().kind, parsed.lines.size() == 1 ? Kind::AnsweredCommand : Kind::Answer);
    ASSERT_NE(answer, nullptr);
    // The texts must return exactly as typed, down to the space after the comma; this is what
    // decides between the two forms.
    EXPECT_EQ(answer->texts, (std::vector<std::pair<int, std::string>>{{IDC_INDEX_EXPRESSION, test.expression},
                                                                        {IDC_INDEX_SCALE, test.scale}}));
  }
}

TEST_F(IndexRecorder, RefusalsAndCancelsKeepTheDialogsLines) {
  recorder_.BeginMenuCommand(ID_SPECTRAL_INDEX);
  CSpectralIndexDlg dialog;
  ValueControls controls;
  dialog.Open(controls);
  controls.texts[IDC_INDEX_EXPRESSION] = "NDVI";
  // Refused because the low end is not below the high one. The dialog stays open, so DialogRefused
  // follows the button and PressButton is not called until the corrected scale.
  controls.texts[IDC_INDEX_SCALE] = "1,0";
  recorder_.DialogButton(dialog, controls, IDOK);
  recorder_.DialogRefused(dialog);
  controls.texts[IDC_INDEX_SCALE] = "0,1";
  recorder_.DialogButton(dialog, controls, IDOK);
  dialog.PressButton(IDOK);
  recorder_.DialogEnded(dialog);
  recorder_.EndEvent();
  // One index line can hold only one answer, so after a refusal both attempts are kept as dialog
  // lines, in order, with the command last.
  EXPECT_EQ(written_, "dialog 150 1050=NDVI 1051=1,0 ok\ndialog 150 1050=NDVI 1051=0,1 ok\n"
                      "command \"Image Processing > Spectral Index...\"\n");
  written_.clear();
  recorder_.BeginMenuCommand(ID_VIEW_MASK);
  CMaskDlg mask(MaskList{kDefaultMaskFlags, false});
  ValueControls maskControls;
  mask.Open(maskControls);
  // A cancelled dialog has no values to give, so its line records only the cancel, and the mask
  // short form, which needs on or off, cannot stand for it.
  recorder_.DialogButton(mask, maskControls, IDCANCEL);
  mask.PressButton(IDCANCEL);
  recorder_.DialogEnded(mask);
  recorder_.EndEvent();
  EXPECT_EQ(written_, "dialog 151 cancel\ncommand \"View > Mask...\"\n");
  EXPECT_FALSE(ParseSessionScript(written_).error);
}

TEST_F(IndexRecorder, MaskAndPhysicalValuesWriteTheStateTheyEndIn) {
  recorder_.BeginMenuCommand(ID_VIEW_MASK);
  CMaskDlg mask(MaskList{kDefaultMaskFlags, false});
  ValueControls controls;
  mask.Open(controls);
  controls.texts[IDC_MASK_FLAGS] = "cloud,shadow,oif";
  // The number is the button chosen within the group that starts at IDC_MASK_ON, counted from 0,
  // so 1 is the second.
  controls.radios[IDC_MASK_ON] = 1;  // off
  recorder_.DialogButton(mask, controls, IDOK);
  mask.PressButton(IDOK);
  recorder_.DialogEnded(mask);
  recorder_.EndEvent();
  recorder_.BeginMenuCommand(ID_VIEW_PHYSICAL_VALUES);
  // The state changes between the start and the end of the event, as when the command runs. The
  // line must give the state it ends in, so the check mark has to be read after the change.
  physicalChecked_ = true;
  recorder_.EndEvent();
  // The same command given by key is recorded as the same physical line and not as a key press, so
  // a replay does not depend on the state it starts from.
  recorder_.BeginKey("Alt+V", ID_VIEW_PHYSICAL_VALUES);
  physicalChecked_ = false;
  recorder_.EndEvent();
  EXPECT_EQ(written_, "mask cloud,shadow,oif off\nphysical on\nphysical off\n");
  EXPECT_FALSE(ParseSessionScript(written_).error);
}

}  // namespace
}  // namespace zandrel
