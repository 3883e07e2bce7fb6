// The inspection's script events: the lines they are written in (good and bad), the writing of
// them back, the headless backend carrying them out on a view, and `aspect` turning the setting
// over only when it is not as asked.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/zandrel_app.h"
#include "app/zandrel_view.h"
#include "platform/headless/headless_session.h"
#include "platform/window.h"
#include "res/resource_ids.h"
#include "document/zandrel_doc.h"
#include "session/session_runner.h"
#include "session/session_script.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

using Kind = InspectionEvent::Kind;
using LineKind = ScriptLine::Kind;

// The switch has no default, so a compiler that warns about unhandled enumerators will point here
// when a kind is added.
std::string KindName(Kind kind) {
  switch (kind) {
    case Kind::Move: return "Move";
    case Kind::Leave: return "Leave";
    case Kind::ZoomIn: return "ZoomIn";
    case Kind::ZoomOut: return "ZoomOut";
    case Kind::Pan: return "Pan";
    case Kind::Home: return "Home";
    case Kind::Pin: return "Pin";
    case Kind::Unpin: return "Unpin";
    case Kind::Window: return "Window";
  }
  // A value outside the cases above ends here, so the function returns a string on every path and
  // a failure message can still be built.
  return "?";
}

// An inspection event as text, for messages and comparisons.
std::string Describe(const InspectionEvent& event) {
  // All five fields go into the text, so comparing two descriptions compares whole events, and a
  // mismatch can be read in the failure message. A move to 812, 344 becomes "Move (812, 344) by
  // (0, 0)". Fields that a kind has no use for take part too, so expected events must hold the
  // same values there.
  return KindName(event.kind) + " (" + std::to_string(event.point.x) + ", " + std::to_string(event.point.y) + ") by (" +
         std::to_string(event.dx) + ", " + std::to_string(event.dy) + ")";
}

// One row of the table: a script line and what it should parse to. The event is compared for
// Inspect rows and settingOn for Setting rows, but command is compared for every row, so its
// default of 0 is itself an expectation for Inspect rows.
struct GoodLine {
  std::string text;
  LineKind kind;
  InspectionEvent event;  // Inspect
  unsigned command = 0;   // Command, Setting
  bool settingOn = false;  // Setting
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GoodLine. Without it a failing row would be shown as raw bytes instead of its script text.
void PrintTo(const GoodLine& line, std::ostream* out) { *out << line.text; }

// The rows also show how events share their fields. A pan leaves the point at 0, 0 and uses dx and
// dy. An unpin puts the pin's number in dx, with 0 meaning all of them. A window puts its corner
// in the point and its size in dx. Coordinates are tried at both ends of the int range, and one
// row has tabs and spaces around its words.
const GoodLine kGoodLines[] = {
    {"move 812 344", LineKind::Inspect, {Kind::Move, {812, 344}, 0, 0}},
    {"move -1 -7", LineKind::Inspect, {Kind::Move, {-1, -7}, 0, 0}},
    {"  move\t2147483647 -2147483648  ", LineKind::Inspect, {Kind::Move, {INT_MAX, INT_MIN}, 0, 0}},
    {"zoom in 500 400", LineKind::Inspect, {Kind::ZoomIn, {500, 400}, 0, 0}},
    {"zoom out 0 0", LineKind::Inspect, {Kind::ZoomOut, {0, 0}, 0, 0}},
    {"zoom in -2147483648 2147483647", LineKind::Inspect, {Kind::ZoomIn, {INT_MIN, INT_MAX}, 0, 0}},
    {"pan 251 -201", LineKind::Inspect, {Kind::Pan, {0, 0}, 251, -201}},
    {"pan -2147483648 2147483647", LineKind::Inspect, {Kind::Pan, {0, 0}, INT_MIN, INT_MAX}},
    {"home", LineKind::Inspect, {Kind::Home, {0, 0}, 0, 0}},
    {"pin 3 4", LineKind::Inspect, {Kind::Pin, {3, 4}, 0, 0}},
    {"pin 2147483647 2147483647", LineKind::Inspect, {Kind::Pin, {INT_MAX, INT_MAX}, 0, 0}},
    {"aspect on", LineKind::Setting, {}, ID_VIEW_KEEP_ASPECT, true},
    {"aspect off", LineKind::Setting, {}, ID_VIEW_KEEP_ASPECT, false},
    {"restretch", LineKind::Command, {}, ID_VIEW_RESTRETCH},
    {"copy", LineKind::Command, {}, ID_EDIT_COPY},
    {"unpin 3", LineKind::Inspect, {Kind::Unpin, {0, 0}, 3, 0}},
    {"unpin all", LineKind::Inspect, {Kind::Unpin, {0, 0}, 0, 0}},
    {"window 100,20,512", LineKind::Inspect, {Kind::Window, {100, 20}, 512, 0}},
    {"window 0,0,2147483647", LineKind::Inspect, {Kind::Window, {0, 0}, INT_MAX, 0}},
};

class GoodLines : public ::testing::TestWithParam<GoodLine> {};

TEST_P(GoodLines, ReadAsTheirEvent) {
  const GoodLine& expected = GetParam();
  // The line number 7 has no link to the text; it is passed in to check that the parser hands it
  // on in the event.
  const ParsedLine parsed = ParseScriptLine(expected.text, 7);
  // These two are ASSERTs because the event is dereferenced below; going on without one would be
  // undefined behaviour.
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  ASSERT_TRUE(parsed.event);
  const ScriptLine& line = *parsed.event;
  EXPECT_EQ(line.line, 7);
  EXPECT_EQ(line.kind, expected.kind);
  EXPECT_EQ(line.command, expected.command);
  if (expected.kind == LineKind::Inspect) {
    EXPECT_EQ(Describe(line.inspection), Describe(expected.event));
  }
  // For the other kinds the flag is left unchecked, since their rows say nothing about it.
  if (expected.kind == LineKind::Setting) {
    EXPECT_EQ(line.settingOn, expected.settingOn);
  }
}

INSTANTIATE_TEST_SUITE_P(InspectionScript, GoodLines, ::testing::ValuesIn(kGoodLines));

// One malformed line and a piece of its message. The piece is searched for as a substring, so a
// row can give just the words that matter, such as "below 2^31".
struct BadLine {
  std::string text;
  const char* what;  // a part of the message that names the fault
};

void PrintTo(const BadLine& line, std::ostream* out) { *out << line.text; }

// Besides wrong word counts, the rows fix some finer rules: 2147483648 and -2147483649 lie one
// step outside the int range and are refused, a plus sign is not part of an integer, a quoted
// "in", "on" or "all" does not count as the keyword, and keywords are case-sensitive. A leave
// exists as an event kind but has no word in the script language.
const BadLine kBadLines[] = {
    {"move", "expected move X Y"},
    {"move 1", "expected move X Y"},
    {"move 1 2 3", "expected move X Y"},
    {"move x 2", "X must be an integer, not 'x'"},
    {"move 1 2.5", "Y must be an integer, not '2.5'"},
    {"move 2147483648 0", "X must be an integer"},
    {"move 0 -2147483649", "Y must be an integer"},
    {"move \"\" 1", "X must be an integer, not ''"},
    {"zoom 1 2", "expected zoom in X Y or zoom out X Y"},
    {"zoom in 1", "expected zoom in X Y or zoom out X Y"},
    {"zoom up 1 2", "expected zoom in X Y or zoom out X Y"},
    {"zoom \"in\" 1 2", "expected zoom in X Y or zoom out X Y"},
    {"zoom out 1 y", "Y must be an integer, not 'y'"},
    {"zoom in 1 2 3", "expected zoom in X Y or zoom out X Y"},
    {"pan 1", "expected pan DX DY"},
    {"pan 1 2 3", "expected pan DX DY"},
    {"pan one 2", "DX must be an integer, not 'one'"},
    {"pan 1 99999999999", "DY must be an integer"},
    {"home 1", "home takes nothing after it"},
    {"pin", "expected pin X Y"},
    {"pin 1 +2", "Y must be an integer, not '+2'"},
    {"aspect", "expected aspect on or aspect off"},
    {"aspect yes", "expected aspect on or aspect off"},
    {"aspect \"on\"", "expected aspect on or aspect off"},
    {"aspect on off", "expected aspect on or aspect off"},
    {"restretch now", "restretch takes nothing after it"},
    {"copy all", "copy takes nothing after it"},
    {"unpin", "expected unpin K or unpin all"},
    {"unpin 0", "a pin's number is 1 or more"},
    {"unpin \"all\"", "K must be an integer, not 'all'"},
    {"unpin 1 2", "expected unpin K or unpin all"},
    {"window 1,2", "the window must be X,Y,SIZE"},
    {"window 1 2 3", "expected window X,Y,SIZE"},
    {"window 0,0,0", "SIZE of 1 or more"},
    {"window 0,0,2147483648", "below 2^31"},
    {"Move 1 2", "unknown event or answer 'Move'"},
    {"leave", "unknown event or answer 'leave'"},
};

class BadLines : public ::testing::TestWithParam<BadLine> {};

// The script stops at the line before anything runs: exit status 2, FILE:LINE: and what is wrong.
TEST_P(BadLines, AreScriptErrors) {
  const BadLine& bad = GetParam();
  // The number 3 matches the place the bad line takes in the session script below, after "state"
  // and "move 1 1", so both halves of the test speak of the same line.
  const ParsedLine parsed = ParseScriptLine(bad.text, 3);
  ASSERT_TRUE(parsed.error) << bad.text;
  // A parse gives an error or an event, not both.
  EXPECT_FALSE(parsed.event);
  EXPECT_NE(parsed.error->message.find(bad.what), std::string::npos) << parsed.error->message;
  TempFolder folder;
  // Good lines stand on both sides of the bad one. Had the script been carried out line by line,
  // those in front would have run before the fault was met.
  const SessionRun run = RunSession(folder, "state\nmove 1 1\n" + bad.text + "\nstate\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.out, "") << "a malformed line stops the script before anything runs";
  EXPECT_NE(run.err.find("session.txt:3: "), std::string::npos) << run.err;
  EXPECT_NE(run.err.find(bad.what), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(InspectionScript, BadLines, ::testing::ValuesIn(kBadLines));

// What a script can hold of the inspection is written back as a line that reads as the same event;
// a leave has no line.
TEST(InspectionScript, WrittenLinesReadBackAsTheirEvents) {
  // The extremes of int are included because a sign or a digit lost in writing would show there,
  // and unpin appears in both its forms, by number and for all.
  const std::vector<InspectionEvent> events = {
      {Kind::Move, {0, 0}, 0, 0},          {Kind::Move, {INT_MIN, INT_MAX}, 0, 0}, {Kind::ZoomIn, {-5, 17}, 0, 0},
      {Kind::ZoomOut, {INT_MAX, -1}, 0, 0}, {Kind::Pan, {0, 0}, INT_MIN, INT_MAX},  {Kind::Pan, {0, 0}, -251, 0},
      {Kind::Home, {0, 0}, 0, 0},          {Kind::Pin, {1003, 803}, 0, 0},     {Kind::Unpin, {0, 0}, 2, 0},
      {Kind::Unpin, {0, 0}, 0, 0},         {Kind::Window, {7, 9}, 300, 0},
  };
  for (const InspectionEvent& event : events) {
    const std::string line = InspectionLine(event);
    const ParsedLine parsed = ParseScriptLine(line, 1);
    // Both are checked before the event is dereferenced on the next lines.
    ASSERT_TRUE(parsed.event && !parsed.error) << line;
    EXPECT_EQ(parsed.event->kind, LineKind::Inspect) << line;
    EXPECT_EQ(Describe(parsed.event->inspection), Describe(event)) << line;
  }
  // The exact text is fixed here as well, because a round trip alone would also pass if writer and
  // parser agreed on some other spelling.
  EXPECT_EQ(InspectionLine({Kind::ZoomOut, {7, -8}, 0, 0}), "zoom out 7 -8");
  // The point 9, 9 is not written, as a pan line has room for its two distances alone. That is why
  // the pans in the round trip above have their point at 0, 0.
  EXPECT_EQ(InspectionLine({Kind::Pan, {9, 9}, 3, -4}), "pan 3 -4");
  EXPECT_EQ(InspectionLine({Kind::Leave, {1, 2}, 0, 0}), "");
}

// A view that keeps what reaches it and answers with reports, in an application of its own.
class FakeInspectedView : public CView {
 public:
  void OnInspect(const InspectionEvent& event) override {
    // Recorded before anything else, so the test can compare what arrived with what was sent, in
    // order.
    events.push_back(event);
    // A handler that invalidates its view: the backend repaints it once the event is over.
    InvalidateRect(nullptr, true);
    InspectionReport report;
    report.position = "plane 1,2";
    // Home gets an empty line on purpose, to show that the backend then prints nothing, not even a
    // line break. The position and clipboard texts are filled in for every event so that the test
    // would notice if they were printed.
    report.line = event.kind == Kind::Home ? std::string() : "seen " + Describe(event);
    report.clipboard = "copied";
    // The report goes to whichever window system is installed, so the test must install its
    // session before it sends an event.
    TheWindowSystem().ShowInspection(report);
  }
  bool IsCommandChecked(unsigned id) const override { return id == ID_VIEW_KEEP_ASPECT && keepAspect; }

  std::vector<InspectionEvent> events;
  bool keepAspect = false;

 protected:
  bool OnViewCommand(unsigned, CommandAction) override { return false; }
};

class FakeDocument : public CDocument {
 protected:
  bool OnDocumentCommand(unsigned, CommandAction) override { return false; }
};

class FakeFrame : public CFrameWnd {};

class FakeApp : public CWinApp {
 public:
  // The template's three factories make the fakes, so the application code that opens a document
  // builds this test's view instead of a real one.
  bool InitInstance() override {
    AddDocTemplate({IDR_MAINFRAME, "", [] { return std::unique_ptr<CDocument>(new FakeDocument); },
                    [] { return std::unique_ptr<CFrameWnd>(new FakeFrame); },
                    [] { return std::unique_ptr<CView>(new FakeInspectedView); }});
    return ProcessShellCommand();
  }
  // The cast is unchecked. It holds because the template above makes no other kind of view, and it
  // may be used only once InitInstance has succeeded.
  FakeInspectedView& InspectedView() const { return *static_cast<FakeInspectedView*>(View()); }
};

// The headless backend gives each event to the view, prints the line of its report (and nothing
// of the panes or the clipboard, which it has nowhere to show), then repaints what it invalidated.
TEST(InspectionHeadless, EventsReachTheViewAndItsLinesArePrinted) {
  FakeApp app;
  HeadlessSession session(app);
  InstallWindowSystem(&session);
  ASSERT_TRUE(app.InitInstance());
  FakeInspectedView& view = app.InspectedView();
  // Clears any repaint still pending from start-up; otherwise the first event could seem to cause
  // a repaint that was already due.
  view.RepaintInvalidated();
  const std::vector<InspectionEvent> sent = {
      {Kind::Move, {10, 20}, 0, 0}, {Kind::ZoomIn, {INT_MAX, INT_MIN}, 0, 0}, {Kind::Home, {0, 0}, 0, 0},
      {Kind::Pan, {0, 0}, -251, 201}, {Kind::Pin, {3, 4}, 0, 0},
  };
  ::testing::internal::CaptureStdout();
  for (const InspectionEvent& event : sent) {
    // The picture is painted over before each event, so finding the background colour at its first
    // pixel afterwards proves that a repaint took place during Inspect.
    view.Picture().Fill(view.Picture().Rect(), 0x123456);
    session.Inspect(event);
    EXPECT_EQ(view.Picture().Row(0)[0], kBackgroundColour) << "repainted after " << Describe(event);
  }
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // The sizes must agree before the loop below uses one index for both lists.
  ASSERT_EQ(view.events.size(), sent.size());
  std::string expected;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(Describe(view.events[i]), Describe(sent[i]));
    // Five events are sent but four lines are expected, because the report for Home carries an
    // empty line.
    if (sent[i].kind != Kind::Home) expected += "seen " + Describe(sent[i]) + "\n";
  }
  EXPECT_EQ(printed, expected);

  // The dock has no window here, so the session just has to remember whether it was asked to show
  // it, starting with hidden.
  EXPECT_FALSE(session.ProfileShown());
  session.ShowProfileDock(true);
  EXPECT_TRUE(session.ProfileShown());
  session.ShowProfileDock(false);
  EXPECT_FALSE(session.ProfileShown());
  app.ExitInstance();
  // The session is a local object, so it is taken out of the global place before it is destroyed.
  // The application is closed first, while its window system is still installed.
  InstallWindowSystem(nullptr);
}

// A driver that counts the commands a script sends through it.
class CountingDriver : public SessionDriver {
 public:
  // Holds a reference and owns nothing, so the wrapped driver must outlive this one.
  explicit CountingDriver(SessionDriver& driver) : driver_(driver) {}
  void Resize(int width, int height) override { driver_.Resize(width, height); }
  void Expose(const CRect& rect) override { driver_.Expose(rect); }
  // Noted first and then passed on, so the command still takes effect on the view. Key and Popup
  // also carry a command, but they are forwarded without being noted here.
  void Command(unsigned id) override {
    commands.push_back(id);
    driver_.Command(id);
  }
  void Key(const std::string& key, unsigned command) override { driver_.Key(key, command); }
  void Popup(CPoint client, unsigned command) override { driver_.Popup(client, command); }
  void Click(CPoint client) override { driver_.Click(client); }
  void DropFiles(const FileDrop& drop) override { driver_.DropFiles(drop); }
  void Inspect(const InspectionEvent& event) override {
    inspected.push_back(event);
    driver_.Inspect(event);
  }
  ClientPicture Screenshot() override { return driver_.Screenshot(); }
  SessionAnswers& Answers() override { return driver_.Answers(); }

  // Neither list is ever cleared, so the counts in the test below are totals over all the scripts
  // run so far.
  std::vector<unsigned> commands;
  std::vector<InspectionEvent> inspected;

 private:
  SessionDriver& driver_;
};

// `aspect on` and `aspect off` run the command only when the view's check mark differs from the
// state asked for; `restretch` and `copy` are their commands; the other events go to Inspect.
TEST(InspectionRunner, EventsGoToTheDriverAndAspectOnlyWhenItChangesSomething) {
  CZandrelApp app;
  HeadlessSession session(app);
  InstallWindowSystem(&session);
  ASSERT_TRUE(app.InitInstance());
  auto& document = *static_cast<CZandrelDoc*>(app.Document());
  auto& view = *static_cast<CZandrelView*>(app.View());
  CountingDriver driver(session);
  // Each call parses a fresh script but uses the same driver, document and view, so the setting
  // left by one run is the starting point of the next.
  const auto run = [&](const std::string& text) {
    return RunSessionScript(ParseSessionScript(text), "aspect.txt", driver, document, view);
  };
  // Whatever the setting is at first, the first `aspect` says which way it goes.
  const bool initially = view.IsCommandChecked(ID_VIEW_KEEP_ASPECT);
  const std::string first = initially ? "aspect off\n" : "aspect on\n";
  const std::string second = initially ? "aspect on\n" : "aspect off\n";
  ASSERT_EQ(run(first), 0);
  EXPECT_EQ(driver.commands, std::vector<unsigned>{ID_VIEW_KEEP_ASPECT});
  EXPECT_NE(view.IsCommandChecked(ID_VIEW_KEEP_ASPECT), initially);
  // Asks twice for the state that the previous run already reached, so the total stays at one
  // command.
  ASSERT_EQ(run(first + first), 0);
  EXPECT_EQ(driver.commands.size(), 1u) << "already as asked: nothing runs";
  // The first line turns the setting back, which runs the command; the repeat at the end finds it
  // already so and runs nothing. With restretch and copy that adds three commands to the one
  // before, making four.
  ASSERT_EQ(run(second + "restretch\ncopy\n" + second), 0);
  EXPECT_EQ(driver.commands, (std::vector<unsigned>{ID_VIEW_KEEP_ASPECT, ID_VIEW_KEEP_ASPECT, ID_VIEW_RESTRETCH,
                                                   ID_EDIT_COPY}));
  EXPECT_EQ(view.IsCommandChecked(ID_VIEW_KEEP_ASPECT), initially);
  EXPECT_TRUE(driver.inspected.empty());
  ASSERT_EQ(run("move 1 2\nzoom in 3 4\nzoom out 5 6\npan 7 8\nhome\npin 9 10\n"), 0);
  const std::vector<InspectionEvent> expected = {
      {Kind::Move, {1, 2}, 0, 0}, {Kind::ZoomIn, {3, 4}, 0, 0}, {Kind::ZoomOut, {5, 6}, 0, 0},
      {Kind::Pan, {0, 0}, 7, 8},  {Kind::Home, {0, 0}, 0, 0},   {Kind::Pin, {9, 10}, 0, 0},
  };
  ASSERT_EQ(driver.inspected.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(Describe(driver.inspected[i]), Describe(expected[i]));
  // Still the four from before: the six inspection events added no command.
  EXPECT_EQ(driver.commands.size(), 4u);
  app.ExitInstance();
  InstallWindowSystem(nullptr);
}

}  // namespace
}  // namespace zandrel::testing
