// List boxes and combo boxes through the data exchange and the headless backend: the rows and
// entries a dialog sets are held as given, a combo's text is exchanged as an edit box's, and a
// script's dialog answer types into it; OK, cancel and a refused value that keeps it open.
#include <gtest/gtest.h>

#include <iostream>
#include <sstream>

#include "platform/dialog.h"
#include "platform/headless/headless_session.h"
#include "platform/value_controls.h"
#include "tests/support/list_combo_dialog.h"

namespace zandrel::testing {
namespace {

TEST(DialogTemplates, ComboBoxesHoldTextAndListBoxesDoNot) {
  const struct {
    ControlKind kind;
    bool holdsText;
  } cases[] = {
      {ControlKind::Edit, true},         {ControlKind::ComboBox, true},    {ControlKind::ListBox, false},
      {ControlKind::Static, false},      {ControlKind::AutoRadio, false},  {ControlKind::GroupBox, false},
      {ControlKind::PushButton, false},  {ControlKind::DefPushButton, false},
  };
  for (const auto& c : cases) {
    const DialogControlTemplate control{c.kind, 1000, "", 0, 0, 10, 10};
    EXPECT_EQ(control.HoldsText(), c.holdsText) << static_cast<int>(c.kind);
  }
}

// A text is exchanged as it stands, blanks and all; nothing is refused.
TEST(DataExchange, StringTextIsTakenVerbatim) {
  for (const std::string text : {"", " padded\t", "a=b \"quoted\"", "\xC3\xA9t\xC3\xA9", "12"}) {
    SCOPED_TRACE(text);
    ValueControls controls;
    std::string value = "before";
    CDataExchange load(controls, false);
    DDX_Text(&load, 1001, value);
    EXPECT_EQ(controls.texts.at(1001), "before");
    controls.texts[1001] = text;
    CDataExchange save(controls, true);
    DDX_Text(&save, 1001, value);
    EXPECT_FALSE(save.Failed());
    EXPECT_EQ(value, text);
    // A range check after it refers to the box exchanged last.
    EXPECT_EQ(save.LastEditControl(), 1001);
  }
}

// A string exchange after a refusal reads nothing, as the other exchanges.
TEST(DataExchange, StringTextAfterARefusalIsNotRead) {
  ValueControls controls;
  controls.texts = {{1000, "x"}, {1001, "typed"}};
  CDataExchange save(controls, true);
  int number = 0;
  std::string text = "kept";
  DDX_Text(&save, 1000, number);
  DDX_Text(&save, 1001, text);
  EXPECT_TRUE(save.Failed());
  EXPECT_EQ(save.FailedControl(), 1000);
  EXPECT_EQ(text, "kept");
}

class BareApp : public CWinApp {
 public:
  bool InitInstance() override { return true; }
};

// The headless backend with its answers queued; the lines it prints are captured.
class HeadlessDialogTest : public ::testing::Test {
 protected:
  HeadlessDialogTest() : session_(app_) {
    InstallWindowSystem(&session_);
    oldOut_ = std::cout.rdbuf(printed_.rdbuf());
  }
  ~HeadlessDialogTest() override {
    std::cout.rdbuf(oldOut_);
    InstallWindowSystem(nullptr);
  }

  void Answer(DialogAnswer answer) {
    answer.dialogId = kListComboDialog;
    session_.Answers().Push({++line_, "dialog", answer});
  }
  std::string Printed() const { return printed_.str(); }
  bool AnswersLeft() { return !session_.Answers().Empty(); }

 private:
  BareApp app_;
  HeadlessSession session_;
  std::ostringstream printed_;
  std::streambuf* oldOut_ = nullptr;
  int line_ = 0;
};

struct HeadlessCase {
  const char* name;
  std::vector<DialogAnswer> answers;
  int result;
  std::string file;
  int plane;
  std::string printed;
};

TEST_F(HeadlessDialogTest, AnswersTypeIntoTheComboAsIntoAnEditBox) {
  const std::string refusedFile = "refused dialog 9001 \"Please enter a file name.\"\n";
  const HeadlessCase cases[] = {
      {"typed text", {{0, {{kFileCombo, "other.tif"}, {kPlaneEdit, "3"}}, {}, true}}, IDOK, "other.tif", 3, ""},
      {"a suggested entry", {{0, {{kFileCombo, "scene_B3.tif"}}, {}, true}}, IDOK, "scene_B3.tif", 1, ""},
      {"the text shown at opening", {{0, {{kPlaneEdit, "7"}}, {}, true}}, IDOK, "start.tif", 7, ""},
      {"blanks and quotes kept", {{0, {{kFileCombo, " a \"b\" "}}, {}, true}}, IDOK, " a \"b\" ", 1, ""},
      {"cancel", {{0, {{kFileCombo, "ignored.tif"}}, {}, false}}, IDCANCEL, "start.tif", 1, ""},
      {"empty text refused, then taken",
       {{0, {{kFileCombo, ""}}, {}, true}, {0, {{kFileCombo, "b.tif"}, {kPlaneEdit, "2"}}, {}, true}},
       IDOK, "b.tif", 2, refusedFile},
      {"refused, then cancelled", {{0, {{kFileCombo, ""}}, {}, true}, {0, {}, {}, false}}, IDCANCEL, "", 1,
       refusedFile},
      {"plane out of range, then taken",
       {{0, {{kPlaneEdit, "8"}}, {}, true}, {0, {{kPlaneEdit, "6"}}, {}, true}},
       IDOK, "start.tif", 6, "refused dialog 9001 \"Please enter an integer between 1 and 7.\"\n"},
  };
  std::size_t printedBefore = 0;
  for (const HeadlessCase& c : cases) {
    SCOPED_TRACE(c.name);
    for (const DialogAnswer& answer : c.answers) Answer(answer);
    ListComboDialog dialog;
    EXPECT_EQ(dialog.DoModal(), c.result);
    EXPECT_EQ(dialog.m_file, c.file);
    EXPECT_EQ(dialog.m_plane, c.plane);
    EXPECT_EQ(Printed().substr(printedBefore), c.printed);
    printedBefore = Printed().size();
    EXPECT_FALSE(AnswersLeft());
    // Each OK found the rows and entries the dialog set on opening, as given.
    if (c.answers.front().ok) {
      EXPECT_EQ(dialog.rowsAtOk, kRows);
      EXPECT_EQ(dialog.suggestionsAtOk, kSuggestions);
    }
  }
}

// Setting the entries again replaces them, and leaves the combo's text alone.
TEST(ValueControlsTest, ListsAndEntriesAreReplacedAndKeptApart) {
  ValueControls controls;
  controls.SetText(kFileCombo, "typed");
  controls.SetComboItems(kFileCombo, {"a", "b"});
  controls.SetComboItems(kFileCombo, {"c"});
  controls.SetListItems(kRowsList, {"1\t2"});
  EXPECT_EQ(controls.GetComboItems(kFileCombo), std::vector<std::string>{"c"});
  EXPECT_EQ(controls.GetText(kFileCombo), "typed");
  EXPECT_EQ(controls.GetListItems(kRowsList), std::vector<std::string>{"1\t2"});
  EXPECT_EQ(controls.GetListItems(kFileCombo), std::vector<std::string>{});
  EXPECT_EQ(controls.GetComboItems(kRowsList), std::vector<std::string>{});
}

}  // namespace
}  // namespace zandrel::testing
