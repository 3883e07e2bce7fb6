// The session recorder and the inspection: the lines it writes for the view's inspection input
// and its commands, the pointer's moves kept to the last one before what follows, and the text
// reading back as the same events.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "res/resource_ids.h"
#include "session/session_recorder.h"
#include "session/session_script.h"

namespace zandrel::testing {
namespace {

using Kind = InspectionEvent::Kind;

// What the window tells the recorder, step by step, and the check mark of Keep Aspect Ratio that
// the frame shows once each handler has returned.
class Window {
 public:
  // Keeps references to both, so the recorder and the flag must outlive this object. The flag has
  // to be the one the recorder's query reads.
  explicit Window(SessionRecorder& recorder, bool& keepAspect) : recorder_(recorder), keepAspect_(keepAspect) {}

  // Each call is a complete event, begun and ended, and returns the window so that steps can be
  // chained.
  Window& Inspect(Kind kind, CPoint point = {}, int dx = 0, int dy = 0) {
    recorder_.BeginInspection({kind, point, dx, dy});
    recorder_.EndEvent();
    return *this;
  }
  Window& Menu(unsigned command, bool aspectAfter = false) {
    recorder_.BeginMenuCommand(command);
    // Changes between begin and end, as a real handler would do it. The first aspect case expects
    // "aspect on" from a flag that was off, so an answer taken at the begin would be wrong. Any
    // call without aspectAfter also turns the flag off.
    keepAspect_ = aspectAfter;
    recorder_.EndEvent();
    return *this;
  }
  // Leaves the flag alone, so Ctrl+K in the aspect case records whatever state the last menu step
  // set.
  Window& Key(const std::string& key, unsigned command) {
    recorder_.BeginKey(key, command);
    recorder_.EndEvent();
    return *this;
  }
  Window& Click(CPoint point) {
    recorder_.BeginClick(point);
    recorder_.EndEvent();
    return *this;
  }
  // A resize is a single notice with no EndEvent to match it.
  Window& Resize(int width, int height) {
    recorder_.ClientResized(width, height);
    return *this;
  }

 private:
  SessionRecorder& recorder_;
  bool& keepAspect_;
};

struct RecordCase {
  const char* name;
  // Drives the window; recorded is the exact text expected after Finish.
  std::function<void(Window&)> steps;
  std::string recorded;
};

// GoogleTest finds this by argument lookup and prints the case name instead of the raw bytes of
// the struct.
void PrintTo(const RecordCase& test, std::ostream* out) { *out << test.name; }

const RecordCase kCases[] = {
    {"EachInputItsLine",
     [](Window& w) {
       // The pan is given the point 9, 9, which must not reach its line: only the two distances
       // are written. The extreme values check that the full int range is kept.
       w.Inspect(Kind::ZoomIn, {500, 400}).Inspect(Kind::ZoomOut, {-3, INT_MAX}).Inspect(Kind::Pan, {9, 9}, 251, -201);
       w.Inspect(Kind::Home).Inspect(Kind::Pin, {7, 8}).Inspect(Kind::Pan, {}, INT_MIN, INT_MAX);
     },
     "zoom in 500 400\nzoom out -3 2147483647\npan 251 -201\nhome\npin 7 8\npan -2147483648 2147483647\n"},
    {"MovesKeepTheLastBeforeTheNextEvent",
     [](Window& w) {
       // Three moves shrink to the last one, 3 4, written just ahead of the click.
       w.Inspect(Kind::Move, {1, 1}).Inspect(Kind::Move, {2, 2}).Inspect(Kind::Move, {3, 4}).Click({3, 4});
       // Only moves are merged; two equal zooms in a row stay two lines.
       w.Inspect(Kind::Move, {5, 6}).Inspect(Kind::ZoomIn, {5, 6}).Inspect(Kind::ZoomIn, {5, 6});
     },
     "move 3 4\nclick 3 4\nmove 5 6\nzoom in 5 6\nzoom in 5 6\n"},
    {"TheLastMoveIsWrittenAtTheEnd",
     [](Window& w) { w.Inspect(Kind::Move, {1, 1}).Inspect(Kind::Move, {-1, 2147483647}); }, "move -1 2147483647\n"},
    {"ALeaveDropsAPendingMove",
     [](Window& w) {
       // The leave comes before the command, so the move is gone by the time something could have
       // written it.
       w.Inspect(Kind::Move, {1, 1}).Inspect(Kind::Leave).Menu(ID_SHOW_PIC1);
       w.Inspect(Kind::Move, {2, 2}).Inspect(Kind::Leave).Inspect(Kind::Leave);
     },
     "command \"Disp B/W > Show Pic no1\"\n"},
    {"AMoveAfterALeaveCounts",
     [](Window& w) { w.Inspect(Kind::Move, {1, 1}).Inspect(Kind::Leave).Inspect(Kind::Move, {1, 1}).Inspect(Kind::Home); },
     "move 1 1\nhome\n"},
    // The profile's Pin button: the pointer left the view for it, and the pin stands where it was.
    {"APinWhereThePointerLeftKeepsItsMove",
     [](Window& w) {
       // A pin at the very point of the dropped move brings that move back, ahead of the pin.
       w.Inspect(Kind::Move, {9, 8}).Inspect(Kind::Leave).Inspect(Kind::Pin, {9, 8});
       // The pin is at 5 5 and the move was at 4 4, so the move stays dropped.
       w.Inspect(Kind::Move, {4, 4}).Inspect(Kind::Leave).Inspect(Kind::Pin, {5, 5});
       // A command between the leave and the pin ends the chance to restore the move, even though
       // the points agree.
       w.Inspect(Kind::Move, {6, 6}).Inspect(Kind::Leave).Menu(ID_SHOW_PIC2).Inspect(Kind::Pin, {6, 6});
     },
     "move 9 8\npin 9 8\npin 5 5\ncommand \"Disp B/W > Show Pic no2\"\npin 6 6\n"},
    // A move before a resize pointed into the client area as it was.
    {"AMoveGoesBeforeAResizeAfterIt",
     [](Window& w) {
       // Resizes in a row keep only the last, 710 530, while the move made at 640 480 is written
       // before it.
       w.Resize(640, 480).Inspect(Kind::Move, {10, 10}).Resize(700, 520).Resize(710, 530).Click({1, 1});
       // Resizing to the size already recorded writes nothing and does not settle the pending move
       // either, so 2 2 is replaced by 3 3. The final real resize does settle it.
       w.Inspect(Kind::Move, {2, 2}).Resize(710, 530).Inspect(Kind::Move, {3, 3}).Resize(720, 540);
     },
     "size 640 480\nmove 10 10\nsize 710 530\nclick 1 1\nmove 3 3\nsize 720 540\n"},
    {"KeepAspectIsWrittenAsTheStateItEndsIn",
     [](Window& w) { w.Menu(ID_VIEW_KEEP_ASPECT, true).Menu(ID_VIEW_KEEP_ASPECT, false).Key("Ctrl+K", ID_VIEW_KEEP_ASPECT); },
     "aspect on\naspect off\naspect off\n"},
    {"StretchAndCopyHaveWordsOfTheirOwn",
     [](Window& w) {
       // The menu item and both shortcuts for copying come out as the same word, while a key
       // without a word of its own, such as Ctrl+O, keeps its key line.
       w.Menu(ID_VIEW_RESTRETCH).Menu(ID_EDIT_COPY).Key("Ctrl+C", ID_EDIT_COPY).Key("Ctrl+Insert", ID_EDIT_COPY);
       w.Key("Ctrl+O", ID_FILE_OPEN);
     },
     "restretch\ncopy\ncopy\ncopy\nkey Ctrl+O\n"},
};

class InspectionRecord : public ::testing::TestWithParam<RecordCase> {};

TEST_P(InspectionRecord, WritesTheLinesThatReadBackAsTheEvents) {
  std::string written;
  bool keepAspect = false;
  std::vector<unsigned> asked;
  // The first callback collects the text, the second answers for a command's check mark and logs
  // which command was asked about.
  SessionRecorder recorder(
      [&](const std::string& lines) {
        written += lines;
        return true;
      },
      [&](unsigned command) {
        asked.push_back(command);
        return keepAspect;
      });
  Window window(recorder, keepAspect);
  GetParam().steps(window);
  // Pending input is written only now, as when a case ends in a move, so the text must not be
  // compared earlier.
  recorder.Finish();
  EXPECT_EQ(written, GetParam().recorded);
  // Passes as well when nothing was asked, which suits the cases without the aspect command.
  for (unsigned command : asked) EXPECT_EQ(command, ID_VIEW_KEEP_ASPECT) << "only the kept aspect ratio is asked for";
  const ParsedScript parsed = ParseSessionScript(written);
  EXPECT_FALSE(parsed.error) << parsed.error->message;
}

INSTANTIATE_TEST_SUITE_P(Recorder, InspectionRecord, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// The written lines read back as the same inspection events, field for field.
TEST(InspectionRecorder, LinesReadBackAsTheSameEvents) {
  // No two moves are neighbours, since the recorder would merge them, and there is no leave, since
  // it has no line. One event therefore gives one line, and the closing move relies on Finish.
  const std::vector<InspectionEvent> events = {
      {Kind::Move, {INT_MIN, -1}, 0, 0}, {Kind::ZoomIn, {1, 2}, 0, 0},     {Kind::ZoomOut, {INT_MAX, INT_MIN}, 0, 0},
      {Kind::Pan, {0, 0}, -7, 9},        {Kind::Home, {0, 0}, 0, 0},       {Kind::Pin, {1003, 803}, 0, 0},
      {Kind::Move, {4, 5}, 0, 0},
  };
  std::string written;
  SessionRecorder recorder([&](const std::string& lines) {
    written += lines;
    return true;
  }, [](unsigned) { return false; });
  for (const InspectionEvent& event : events) {
    recorder.BeginInspection(event);
    recorder.EndEvent();
  }
  recorder.Finish();
  const ParsedScript parsed = ParseSessionScript(written);
  ASSERT_FALSE(parsed.error) << parsed.error->message;
  // Equal sizes are required before the loop indexes both lists with the same i.
  ASSERT_EQ(parsed.lines.size(), events.size()) << written;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const ScriptLine& line = parsed.lines[i];
    // The inspection fields mean something only on a line of this kind, so a mismatch stops the
    // test.
    ASSERT_EQ(line.kind, ScriptLine::Kind::Inspect) << i;
    EXPECT_EQ(line.inspection.kind, events[i].kind) << i;
    // For events other than a pan this checks that the distances read back as zero.
    EXPECT_EQ(line.inspection.dx, events[i].dx) << i;
    EXPECT_EQ(line.inspection.dy, events[i].dy) << i;
    // The pan and home lines carry no point, so there is nothing to compare for them.
    if (events[i].kind != Kind::Pan && events[i].kind != Kind::Home) {
      EXPECT_EQ(line.inspection.point, events[i].point) << i;
    }
  }
}

// A leave or move told while another event's handler runs (a modal window opening over the view
// sends a leave) neither ends that event early nor loses its answers.
TEST(InspectionRecorder, ALeaveInsideAnEventLeavesItWhole) {
  std::string written;
  SessionRecorder recorder([&](const std::string& lines) {
    written += lines;
    // The check mark is reported as set throughout, hence "aspect on" below.
    return true;
  }, [](unsigned) { return true; });
  // This move is pending when the command begins. It must survive the leave that arrives inside
  // the command, unlike a leave that comes first.
  recorder.BeginInspection({Kind::Move, {3, 3}, 0, 0});
  recorder.EndEvent();
  recorder.BeginMenuCommand(ID_FILE_OPEN_SCENE);
  recorder.BeginInspection({Kind::Leave, {}, 0, 0});
  // Closes the leave only; the open command is still in progress and takes the file chosen next.
  recorder.EndEvent();
  recorder.FileChosen(std::string("/scenes/a.tif"));
  recorder.EndEvent();
  recorder.BeginMenuCommand(ID_VIEW_KEEP_ASPECT);
  recorder.BeginInspection({Kind::Move, {8, 8}, 0, 0});
  // The first of these two ends belongs to the move, the second to the aspect command around it.
  recorder.EndEvent();
  recorder.EndEvent();
  recorder.Finish();
  // The chosen file stands before the command that asked for it, because a script gives answers
  // ahead of the event. The move 8 8 follows "aspect on", since it was told while that command was
  // still running.
  EXPECT_EQ(written, "move 3 3\nfile /scenes/a.tif\ncommand \"File > Open Scene...\"\naspect on\nmove 8 8\n");
}

}  // namespace
}  // namespace zandrel::testing
