// Command routing: view, then document, then frame, then application; the first with a handler
// takes the command, and a command without one does nothing. Then the program's own routes:
// File Open, the accelerators without handlers, File New, the popup menu.
#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/zandrel_view.h"
#include "platform/window.h"
#include "document/zandrel_doc.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

std::vector<std::string> g_handled;

// Answers whether id is among ids, for a query and a run alike, but records the name only for a
// run. A query that leaves an entry in the list therefore means that something was executed.
bool Handle(const char* who, std::initializer_list<unsigned> ids, unsigned id, CommandAction action) {
  if (std::find(ids.begin(), ids.end(), id) == ids.end()) return false;
  if (action == CommandAction::Run) g_handled.push_back(who);
  return true;
}

class TestView : public CView {
 protected:
  // Neighbouring targets share one id: 2 is claimed by view and document, 3 by document and frame,
  // 4 by frame and application. Asking them in the wrong order gives a different taker for a
  // shared id.
  bool OnViewCommand(unsigned id, CommandAction action) override { return Handle("view", {1, 2}, id, action); }
};
class TestDocument : public CDocument {
 protected:
  bool OnDocumentCommand(unsigned id, CommandAction action) override {
    return Handle("document", {2, 3}, id, action);
  }
};
class TestFrame : public CFrameWnd {
 protected:
  bool OnFrameCommand(unsigned id, CommandAction action) override { return Handle("frame", {3, 4}, id, action); }
};
class TestApp : public CWinApp {
 public:
  bool InitInstance() override { return true; }
  // Ids other than 4 and 5 go on to the base class, so id 6 counts as unhandled only if the base
  // refuses it too.
  bool OnCmdMsg(unsigned id, CommandAction action) override {
    return Handle("application", {4, 5}, id, action) || CWinApp::OnCmdMsg(id, action);
  }
};

TEST(Routing, FirstTargetWithAHandlerTakesTheCommand) {
  // The application is not handed to the frame, yet id 5 must reach it, so it has to be alive
  // while the cases run.
  TestApp app;
  TestDocument document;
  TestView view;
  TestFrame frame;
  view.AttachDocument(&document);
  frame.SetActiveView(&view);
  const struct {
    unsigned id;
    const char* taker;  // nullptr: nobody
  } cases[] = {{1, "view"}, {2, "view"}, {3, "document"}, {4, "frame"}, {5, "application"}, {6, nullptr}};
  for (const auto& c : cases) {
    g_handled.clear();
    // The query comes before the run, while the list is still empty; after the run an entry would
    // no longer tell which of the two made it.
    EXPECT_EQ(frame.OnCmdMsg(c.id, CommandAction::Query), c.taker != nullptr) << c.id;
    EXPECT_TRUE(g_handled.empty()) << "a query ran command " << c.id;
    EXPECT_EQ(frame.OnCmdMsg(c.id, CommandAction::Run), c.taker != nullptr) << c.id;
    // The whole list is compared, so a second target that also runs the command fails the test: id
    // 2 must give "view" alone, and id 6 an empty list.
    const std::vector<std::string> expected = c.taker ? std::vector<std::string>{c.taker} : std::vector<std::string>{};
    EXPECT_EQ(g_handled, expected) << c.id;
  }
  g_handled.clear();
}

TEST(Routing, FileOpenReachesLoadBands) {
  InProcessSession session;
  // The same command as a key, as a number and as a menu path; the cancelled file answer is given
  // anew before each one.
  for (const char* event : {"key Ctrl+O", "command 57601", "command \"File > Open...\""}) {
    const SessionRun run = session.Run(std::string("file cancel\n") + event + "\n");
    ASSERT_EQ(run.exitStatus, 0) << event << ": " << run.err;
    EXPECT_EQ(run.OutLines(), (std::vector<std::string>{
                                  "message \"You Have not Loaded All 7 Files\\n               try again\" "
                                  "caption=\"Error\" icon=none"}))
        << event;
  }
}

// The accelerators whose commands have no handler on the routing path do nothing at all.
TEST(Routing, CommandsWithoutHandlersDoNothing) {
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  std::fill(document.m_band[0].begin(), document.m_band[0].end(), 77);
  ASSERT_EQ(session.Run("command 32773\n").exitStatus, 0);
  const ClientPicture before = session.View().Picture();
  const char* keys[] = {"Ctrl+C", "Ctrl+Insert", "Ctrl+X", "Shift+Delete", "Ctrl+V",
                        "Shift+Insert", "Ctrl+Z", "Alt+Backspace", "F6", "Shift+F6"};
  // All keys and the state line go into one run, so the state line must be its only output: a key
  // that printed anything would add a line.
  std::string script;
  for (const char* key : keys) script += std::string("key ") + key + "\n";
  const SessionRun run = session.Run(script + "state\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{
                                "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 "
                                "loaded=0000000 allLoaded=0 fileName=\"\""}));
  EXPECT_TRUE(session.View().Picture().Pixels() == before.Pixels());
  for (unsigned id : {ID_EDIT_CUT, ID_EDIT_PASTE, ID_EDIT_UNDO, ID_NEXT_PANE, ID_PREV_PANE})
    EXPECT_FALSE(session.View().OnCmdMsg(id, CommandAction::Query)) << id;
  // Copy copies the readout of the place under the pointer: with none, it copies nothing.
  EXPECT_TRUE(session.View().OnCmdMsg(ID_EDIT_COPY, CommandAction::Query));
}

// File New clears the three wait flags and nothing else of the document, and blanks the view.
TEST(Routing, FileNewClearsTheWaitFlagsOnly) {
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  // Each plane gets its own value, 30 for the first up to 36 for the seventh, so planes that were
  // cleared or exchanged are noticed below.
  for (int k = 0; k < kBandCount; ++k) std::fill(document.m_band[k].begin(), document.m_band[k].end(), 30 + k);
  std::fill(document.m_result.begin(), document.m_result.end(), 99);
  document.m_lastOp = OP_POW_N;
  document.m_selBand = 6;
  document.m_waitRadMin = 1;
  document.m_waitMin = 1;
  document.m_waitMax = 1;
  const std::uint8_t loaded[kBandCount] = {1, 0, 1, 0, 1, 0, 1};
  std::copy(loaded, loaded + kBandCount, document.m_loaded);
  document.m_fileName = "some band.raw";
  session.View().m_pickedMin = 12;
  session.View().m_pickedMax = 200;
  // Played in a run of its own, so that its output stays out of the lines compared after Ctrl+N.
  ASSERT_EQ(session.Run("command 32776\n").exitStatus, 0);
  const SessionRun run = session.Run("key Ctrl+N\nstate\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{
                                "state lastOp=6 selBand=6 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=12 pickedMax=200 "
                                "loaded=1010101 allLoaded=0 fileName=\"some band.raw\""}));
  // The state line prints no samples, so the planes are checked directly.
  for (int k = 0; k < kBandCount; ++k)
    EXPECT_TRUE(std::all_of(document.m_band[k].begin(), document.m_band[k].end(),
                            [k](std::uint8_t v) { return v == 30 + k; }));
  EXPECT_TRUE(std::all_of(document.m_result.begin(), document.m_result.end(), [](std::uint8_t v) { return v == 99; }));
  for (COLORREF pixel : session.View().Picture().Pixels()) ASSERT_EQ(pixel, kBackgroundColour);
}

// A popup choice is the same command as the menu bar's.
TEST(Routing, PopupChoiceRunsTheCommand) {
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  // A ramp of a different slope for each band, so that a picture of the wrong band differs. The
  // cast wraps it at 256: for k = 3, sample 1365 gives 8190 >> 5 = 255 and sample 1366 gives 8196
  // >> 5 = 256, stored as 0.
  for (int k = 0; k < kBandCount; ++k)
    for (std::size_t i = 0; i < kPlaneSamples; ++i) document.m_band[k][i] = static_cast<std::uint8_t>(i * (k + 3) >> 5);
  ASSERT_EQ(session.Run("command 32776\n").exitStatus, 0);
  // A copy, because the next run draws into the same view.
  const ClientPicture fromMenu = session.View().Picture();
  SessionRun run = session.Run("command 32788\npopup 10 10 \"Disp B/W > Show Pic no4\"\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{"cursor wait", "cursor arrow"}));
  EXPECT_TRUE(session.View().Picture().Pixels() == fromMenu.Pixels());
}

}  // namespace
}  // namespace zandrel::testing
