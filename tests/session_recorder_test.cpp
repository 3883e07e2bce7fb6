// The session recorder on its own: the lines it writes for what it is told, their order and
// grouping, the quoting of texts, and the start-up errors of `--record`.
#include <gtest/gtest.h>

#include <cctype>
#include <map>

#include "dialogs/c_insert_n.h"
#include "dialogs/choose_channel_dlg.h"
#include "dialogs/color_channels.h"
#include "dialogs/slice_num_dlg.h"
#include "dialogs/slice_size_val_dlg.h"
#include "platform/cmd_target.h"
#include "platform/value_controls.h"
#include "platform/window_system.h"
#include "res/resource_ids.h"
#include "session/session_recorder.h"
#include "session/session_script.h"
#include "tests/session_support.h"
#include "tests/support/list_combo_dialog.h"

namespace zandrel::testing {
namespace {

using FakeControls = ValueControls;

// A recorder whose groups are kept one string each.
class RecorderTest : public ::testing::Test {
 protected:
  // Joins the groups in the order written, for tests that compare the text or parse it as one
  // script.
  std::string Written() const {
    std::string all;
    for (const std::string& group : groups_) all += group;
    return all;
  }

  // One entry for each call of the recorder's write function. Declared before recorder_, so it
  // exists before the recorder and outlives it.
  std::vector<std::string> groups_;
  SessionRecorder recorder_{[this](const std::string& lines) {
    groups_.push_back(lines);
    return true;
  }};
};

TEST_F(RecorderTest, AnswersGoBeforeTheEventThatAskedForThem) {
  // The event opens here, but its line is written last: a script must queue the answers before the
  // command whose dialogs take them.
  recorder_.BeginMenuCommand(ID_DIV_N_HISTOGRAM);
  C_Insert_n n;
  FakeControls nControls;
  n.Open(nControls);
  // Controls are keyed by their id; 1000 is the edit box that appears as 1000=abc in the expected
  // line.
  nControls.texts[1000] = "abc";
  recorder_.DialogButton(n, nControls, IDOK);
  // A refusal keeps the attempt and turns this dialog's answers into the long form, so the
  // accepted 2 is also written as dialog 136 and not as n 2.
  recorder_.DialogRefused(n);
  nControls.texts[1000] = "2";
  recorder_.DialogButton(n, nControls, IDOK);
  n.PressButton(IDOK);
  recorder_.DialogEnded(n);
  choose_channel_dlg band;
  FakeControls bandControls;
  band.Open(bandControls);
  // A radio group is keyed by its first button and holds an index from 0, so 2 becomes band 3.
  bandControls.radios[1001] = 2;
  recorder_.DialogButton(band, bandControls, IDOK);
  band.PressButton(IDOK);
  recorder_.DialogEnded(band);
  EXPECT_TRUE(groups_.empty()) << "nothing is written before the event ends";
  recorder_.EndEvent();

  recorder_.BeginKey("Ctrl+O", ID_FILE_OPEN);
  recorder_.FileChosen("/data/band 1.raw");
  // No path stands for a cancelled file dialog and is written as file cancel.
  recorder_.FileChosen(std::nullopt);
  recorder_.EndEvent();
  recorder_.BeginClick({300, -4});
  recorder_.EndEvent();

  const std::vector<std::string> expected = {
      "dialog 136 1000=abc ok\ndialog 136 1000=2 ok\nband 3\ncommand \"Image Processing > y=f(x) > y=(x)/n > Histogram\"\n",
      "file \"/data/band 1.raw\"\nfile cancel\nkey Ctrl+O\n",
      "click 300 -4\n",
  };
  // Compares the groups and not just the text, so each event must arrive as one write with its
  // answers inside.
  EXPECT_EQ(groups_, expected);
  EXPECT_FALSE(ParseSessionScript(Written()).error);
}

// One OK press of a dialog, then a cancel; in the short form unless a refusal happened or the
// short form cannot say it.
struct AnswerCase {
  const char* name;
  int dialogId;
  std::map<int, std::string> texts;
  // The first button's id of each group, with the index of the checked one from 0, or -1 for none.
  std::map<int, int> radios;
  bool refused;
  // What must stand before the command line, which the test adds itself.
  std::string lines;
};

void PrintTo(const AnswerCase& test, std::ostream* out) { *out << test.name; }

// The ids are those the long form prints. Any id not listed gives the colour channel dialog, so a
// new kind of dialog needs its own case here.
std::unique_ptr<CDialog> MakeDialog(int id) {
  switch (id) {
    case 132: return std::make_unique<choose_channel_dlg>();
    case 133: return std::make_unique<Slice_Size_Val_Dlg>();
    case 134: return std::make_unique<Slice_Num_Dlg>();
    case 136: return std::make_unique<C_Insert_n>();
    default: return std::make_unique<Color_Channels>();
  }
}

// Takes the recorder from the fixture and adds only the parameter, which is why it uses the
// interface class and not TestWithParam.
class RecorderAnswerTest : public RecorderTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(RecorderAnswerTest, WritesTheAttemptThenTheCancel) {
  const AnswerCase& test = GetParam();
  const std::unique_ptr<CDialog> dialog = MakeDialog(test.dialogId);
  FakeControls controls;
  dialog->Open(controls);
  // Filled in after Open, so the values of the case are the ones present when OK is recorded.
  for (const auto& [id, text] : test.texts) controls.texts[id] = text;
  for (const auto& [first, index] : test.radios) controls.radios[first] = index;
  recorder_.BeginMenuCommand(ID_SHOW_PIC1);
  // OK is only reported to the recorder and the dialog stays open, so the cancel below is a second
  // answer from the same dialog.
  recorder_.DialogButton(*dialog, controls, IDOK);
  if (test.refused) recorder_.DialogRefused(*dialog);
  recorder_.DialogButton(*dialog, controls, IDCANCEL);
  dialog->PressButton(IDCANCEL);
  recorder_.DialogEnded(*dialog);
  recorder_.EndEvent();
  EXPECT_EQ(Written(), test.lines + "command \"Disp B/W > Show Pic no1\"\n");
  const ParsedScript parsed = ParseSessionScript(Written());
  EXPECT_FALSE(parsed.error) << parsed.error->message;
}

// The short form counts from 1, the long one names the button: index 2 gives band 3, while a
// refused index 6 gives 1001+6 = 1007. With no blue channel checked, the three-number short form
// does not fit, so only 1004 and 1010 are named; the cancel stays short because nothing was
// refused.
const AnswerCase kAnswerCases[] = {
    {"Band", 132, {}, {{1001, 2}}, false, "band 3\nband cancel\n"},
    {"BandNone", 132, {}, {}, false, "band none\nband cancel\n"},
    {"BandRefused", 132, {}, {{1001, 6}}, true, "dialog 132 1007 ok\ndialog 132 cancel\n"},
    {"N", 136, {{1000, "2.5"}}, {}, false, "n 2.5\nn cancel\n"},
    {"NEmpty", 136, {{1000, ""}}, {}, false, "n \"\"\nn cancel\n"},
    {"NTheWordCancel", 136, {{1000, "cancel"}}, {}, false, "n \"cancel\"\nn cancel\n"},
    {"NRefusedQuotes", 136, {{1000, "a \"b\""}}, {}, true, "dialog 136 1000=\"a \\\"b\\\"\" ok\ndialog 136 cancel\n"},
    {"SlicesBlanks", 134, {{1000, " 3 "}}, {}, false, "slices \" 3 \"\nslices cancel\n"},
    {"Slice", 133, {{1000, "100"}, {1001, "5"}}, {}, false, "slice 100 5\nslice cancel\n"},
    {"SliceRefused", 133, {{1000, "300"}, {1001, "x\\y"}}, {}, true,
     "dialog 133 1000=300 1001=\"x\\\\y\" ok\ndialog 133 cancel\n"},
    {"Channels", 138, {}, {{1002, 2}, {1009, 1}, {1016, 0}}, false, "channels 3 2 1\nchannels cancel\n"},
    {"ChannelsBlueUnchecked", 138, {}, {{1002, 2}, {1009, 1}, {1016, -1}}, false,
     "dialog 138 1004 1010 ok\nchannels cancel\n"},
};

INSTANTIATE_TEST_SUITE_P(Dialogs, RecorderAnswerTest, ::testing::ValuesIn(kAnswerCases),
                         [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.name); });

TEST(ScriptWord, QuotesWhatTheReaderWouldSplitOrTakeAsAWord) {
  // Reserved words are quoted only as spelled in lower case, so Cancel stays bare. Inside quotes,
  // a line feed becomes a backslash and n, which keeps the word on one line, while tab and
  // carriage return stay as they are.
  const std::pair<std::string, std::string> cases[] = {
      {"2.5", "2.5"},           {"/a/b.raw", "/a/b.raw"}, {"Cancel", "Cancel"},     {"#1", "#1"},
      {"", "\"\""},             {"a b", "\"a b\""},       {"t\tab", "\"t\tab\""},   {"cr\r", "\"cr\r\""},
      {"q\"", "\"q\\\"\""},     {"b\\", "\"b\\\\\""},     {"l\nf", "\"l\\nf\""},    {"cancel", "\"cancel\""},
      {"none", "\"none\""},     {"ok", "\"ok\""},
  };
  for (const auto& [text, word] : cases) {
    EXPECT_EQ(ScriptWord(text), word);
    std::string error;
    // The x takes the place of the event name, so the word under test is the second token and must
    // come back as the original text.
    const auto tokens = TokenizeScriptLine("x " + ScriptWord(text), error);
    ASSERT_TRUE(tokens && tokens->size() == 2) << word;
    EXPECT_EQ((*tokens)[1].text, text) << word;
  }
}

TEST_F(RecorderTest, ResizesFoldIntoTheSizeBeforeTheNextEvent) {
  // Sizes are held until the next event and the last one wins, so 640 x 480 leaves no line.
  recorder_.ClientResized(640, 480);
  recorder_.ClientResized(700, 520);
  recorder_.BeginClick({1, 2});
  recorder_.EndEvent();
  recorder_.ClientResized(10, 10);
  recorder_.ClientResized(700, 520);  // back where the script is: nothing to say
  recorder_.BeginClick({3, 4});
  recorder_.EndEvent();
  recorder_.ClientResized(0, 9000);  // a script's sizes are 1 to 8192
  recorder_.BeginMenuCommand(ID_RESET_WINDOW);
  recorder_.ClientResized(480, 300);  // while a modal window was open
  recorder_.FileChosen(std::nullopt);
  recorder_.ClientResized(500, 400);  // after it closed, before the command ended
  // Sizes that arrive during an event also fold into the last, 500 x 400, but are written in that
  // event's group, ahead of its answers. The size from before the event, brought into range, is a
  // group of its own.
  recorder_.EndEvent();
  recorder_.ClientResized(1004, 804);
  // No event follows the last resize, so finishing has to write it.
  recorder_.Finish();
  const std::vector<std::string> expected = {
      "size 700 520\n", "click 1 2\n", "click 3 4\n", "size 1 8192\n",
      "size 500 400\nfile cancel\ncommand \"Reset Window > ResetWindow\"\n", "size 1004 804\n",
  };
  EXPECT_EQ(groups_, expected);
}

TEST_F(RecorderTest, PopupsDismissedOrChosen) {
  recorder_.BeginPopup({7, 8});
  // Zero means that nothing was chosen. Like the popup below that ends without a choice, it leaves
  // no line.
  recorder_.PopupChosen(0);
  recorder_.EndEvent();
  recorder_.BeginPopup({-1, -1});
  recorder_.EndEvent();
  recorder_.BeginPopup({3, 4});
  recorder_.PopupChosen(ID_SHOW_PIC4);
  recorder_.PopupChosen(ID_SHOW_PIC5);  // only the popup's own choice counts
  recorder_.EndEvent();
  recorder_.BeginPopup({5, 6});
  recorder_.PopupChosen(ID_RESET_WINDOW);
  recorder_.EndEvent();
  // The words after the point are the path inside the popup, so ResetWindow stands without the
  // menu name that a menu command carries.
  EXPECT_EQ(Written(), "popup 3 4 \"Disp B/W > Show Pic no4\"\npopup 5 6 \"ResetWindow\"\n");
  EXPECT_FALSE(ParseSessionScript(Written()).error);
}

TEST_F(RecorderTest, CommandsWithoutAPathOrKeyGoByNumber) {
  recorder_.BeginMenuCommand(ID_FILE_NEW);  // in the accelerator table only
  recorder_.EndEvent();
  recorder_.BeginKey("Ctrl+Q", ID_APP_EXIT);  // no such key in the table
  recorder_.EndEvent();
  // A key absent from the accelerator table falls back to the command's menu path, and a command
  // without a menu path falls back to its number.
  EXPECT_EQ(Written(), "command 57600\ncommand \"File > Exit\"\n");
}

TEST_F(RecorderTest, DialogsClosedWithoutAButtonAndPrintersCancel) {
  recorder_.BeginKey("Ctrl+P", ID_FILE_PRINT);
  // The line feed in the printer name must become a blank. Otherwise the comment would end there
  // and laser would be read as an event.
  recorder_.PrintedOnPrinter("office\nlaser");
  recorder_.EndEvent();
  recorder_.BeginMenuCommand(ID_SLICE_CALCULATIONS);
  Slice_Num_Dlg slices;
  FakeControls controls;
  slices.Open(controls);
  controls.texts[1000] = "4";
  recorder_.DialogButton(slices, controls, IDOK);
  recorder_.DialogRefused(slices);
  // No button is reported for this close, so the recorder adds the cancel when the dialog ends, in
  // the long form because of the earlier refusal.
  slices.Cancel();  // the window went away
  recorder_.DialogEnded(slices);
  recorder_.EndEvent();
  // An answer outside any event, and an event that never ended, are left out.
  recorder_.FileChosen("/lost.raw");
  recorder_.BeginMenuCommand(ID_SHOW_PIC1);
  recorder_.Finish();
  EXPECT_EQ(Written(),
            "# printed on office laser; a script prints to a file only, so the replay cancels\nfile cancel\n"
            "key Ctrl+P\ndialog 134 1000=4 ok\ndialog 134 cancel\ncommand \"Image Processing > Density Slicing > "
            "Calculations\"\n");
}

TEST_F(RecorderTest, HeaderSaysWhenAndWithWhatItWasRecorded) {
  EXPECT_TRUE(recorder_.Start("2024-05-01T09:30:00Z", {}));
  // Arguments add a second comment line, quoted like script words, so the blank in the file name
  // stays readable.
  EXPECT_TRUE(recorder_.Start("2024-05-01T09:30:00Z", {"--demo", "my scene.dat"}));
  const std::vector<std::string> expected = {
      std::string("# Recorded 2024-05-01T09:30:00Z with zandrel ") + ZANDREL_VERSION + "\n",
      std::string("# Recorded 2024-05-01T09:30:00Z with zandrel ") + ZANDREL_VERSION +
          "\n# Started with --demo \"my scene.dat\": replay it with the same\n",
  };
  EXPECT_EQ(groups_, expected);
  const std::string now = UtcTimeNow();
  const std::string pattern = "dddd-dd-ddTdd:dd:ddZ";
  // Checked first because the loop uses one index for both strings; a d in the pattern stands for
  // any digit.
  ASSERT_EQ(now.size(), pattern.size()) << now;
  for (std::size_t i = 0; i < now.size(); ++i)
    EXPECT_TRUE(pattern[i] == 'd' ? std::isdigit(static_cast<unsigned char>(now[i])) != 0 : now[i] == pattern[i]) << now;
}

TEST(SessionRecorder, StopsOfferingLinesAfterAFailedWrite) {
  int calls = 0;
  SessionRecorder recorder([&](const std::string&) {
    ++calls;
    // Only the first write fails. Later ones would succeed, so a count of 1 shows that the
    // recorder stopped calling, not that the calls kept failing.
    return calls > 1;
  });
  EXPECT_FALSE(recorder.Start("2024-05-01T09:30:00Z", {}));
  recorder.BeginClick({1, 1});
  recorder.EndEvent();
  EXPECT_EQ(calls, 1);
}

// `--record` that cannot write its file stops at start with the reason.
struct RecordErrorCase {
  const char* name;
  std::vector<std::string> args;
  // A fragment searched for in standard error, so text may follow it.
  const char* message;
};

void PrintTo(const RecordErrorCase& test, std::ostream* out) { *out << test.name; }

class RecordErrorTest : public ::testing::TestWithParam<RecordErrorCase> {};

TEST_P(RecordErrorTest, ExitsWithStatus2AndSaysWhy) {
  TempFolder folder;
  // Made for every case, though only one names it: opening a folder for writing has to fail.
  std::filesystem::create_directories(folder.Path() / "a folder");
  const SessionRun run = RunProgram(folder, GetParam().args);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
}

// /dev/full can be opened but refuses every write, so this case shows that a failed write is
// noticed at start and not only a failed open.
const RecordErrorCase kRecordErrors[] = {
    {"MissingFolder", {"--record", "no/such/out.txt"},
     "zandrel: cannot write the session record no/such/out.txt: No such file or directory"},
    {"AFolder", {"--record", "a folder"}, "zandrel: cannot write the session record a folder: Is a directory"},
    {"FullDevice", {"--record", "/dev/full"}, "zandrel: cannot write the session record /dev/full: No space left"},
    {"NoFileName", {"--record"}, "zandrel: --record needs a value"},
    {"WithScript", {"--script", "-", "--record", "out.txt"}, "--record records the window"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, RecordErrorTest, ::testing::ValuesIn(kRecordErrors),
                         [](const ::testing::TestParamInfo<RecordErrorCase>& info) { return std::string(info.param.name); });

// A combo box is recorded as an edit box: its text in every attempt, list boxes not at all.
TEST_F(RecorderTest, ComboTextIsRecordedAsAnEditBox) {
  recorder_.BeginMenuCommand(ID_DIV_N_HISTOGRAM);
  ListComboDialog dialog;
  FakeControls controls;
  dialog.Open(controls);
  // The empty text must still be written, as 1001="". The 1002=1 beside it is not set by the test,
  // so it comes from opening the dialog.
  controls.texts[kFileCombo] = "";
  recorder_.DialogButton(dialog, controls, IDOK);
  recorder_.DialogRefused(dialog);
  controls.texts[kFileCombo] = "scene B2.tif";
  controls.texts[kPlaneEdit] = "4";
  recorder_.DialogButton(dialog, controls, IDOK);
  dialog.PressButton(IDOK);
  recorder_.DialogEnded(dialog);
  recorder_.EndEvent();
  EXPECT_EQ(Written(), "dialog 9001 1001=\"\" 1002=1 ok\ndialog 9001 1001=\"scene B2.tif\" 1002=4 ok\n"
                       "command \"Image Processing > y=f(x) > y=(x)/n > Histogram\"\n");
}

}  // namespace
}  // namespace zandrel::testing
