// The view's widget turning real Qt input into the view's inspection events: the pointer's moves
// and leaving, the wheel a notch at a time, the zoom, pan, Home and P keys, the middle button's
// drag; each told to the recording around its handler; the left and right buttons as before; in
// device pixels at every scale.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/qt/qt_accelerator_keys.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/resources.h"
#include "platform/session_recording.h"
#include "res/resource_ids.h"
#include "tests/qt/child_process.h"
#include "tests/qt/window_test_support.h"

namespace zandrel::testing {
namespace {

using Kind = InspectionEvent::Kind;

// The widget on the offscreen platform at scale 1: its client area is its size in pixels.
class InspectionInputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    widget_.resize(401, 303);  // odd sizes: the quarter and the centre round down
    widget_.show();
    QObject::connect(&widget_, &QtViewWidget::HandlerFinished, [this] { ++finished_; });
  }

  void Mouse(QEvent::Type type, QPointF at, Qt::MouseButton button = Qt::NoButton, Qt::MouseButtons buttons = Qt::NoButton,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, widget_.mapToGlobal(at), button, buttons, modifiers);
    QCoreApplication::sendEvent(&widget_, &event);
  }
  void Move(QPointF at, Qt::MouseButtons buttons = Qt::NoButton) { Mouse(QEvent::MouseMove, at, Qt::NoButton, buttons); }
  void Leave() {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&widget_, &leave);
  }
  void Wheel(QPointF at, int angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier, bool inverted = false) {
    QWheelEvent wheel(at, widget_.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers, Qt::NoScrollPhase,
                      inverted);
    QCoreApplication::sendEvent(&widget_, &wheel);
  }
  // Whether the key was taken by the widget.
  bool Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QCoreApplication::sendEvent(&widget_, &press);
    return press.isAccepted();
  }
  std::vector<std::string> TakeLog() { return std::exchange(view_.log, {}); }

  InspectedView view_;
  QtViewWidget widget_{view_};
  int finished_ = 0;
};

TEST_F(InspectionInputTest, PointerMovesAndLeaves) {
  Move({10, 20});
  Move({10.4, 20.9});  // the same device pixel: no move
  Move({11, 20});
  Move({300, 5}, Qt::LeftButton);  // a button held, without a middle drag, moves all the same
  Leave();
  Move({300, 5});  // back where it left: a move again
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Move (10, 20) by (0, 0)", "Move (11, 20) by (0, 0)",
                                                 "Move (300, 5) by (0, 0)", "Leave (0, 0) by (0, 0)",
                                                 "Move (300, 5) by (0, 0)"}));
  EXPECT_EQ(finished_, 5) << "each event ends as a handler does";
  EXPECT_TRUE(widget_.hasMouseTracking());
}

struct WheelCase {
  const char* name;
  std::vector<int> angles;
  Qt::KeyboardModifiers modifiers;
  bool inverted;
  std::vector<std::string> expected;
};

TEST_F(InspectionInputTest, TheWheelZoomsANotchAtATimeAtThePointer) {
  const WheelCase cases[] = {
      {"notch away", {120}, Qt::NoModifier, false, {"ZoomIn (40, 50) by (0, 0)"}},
      {"notch toward", {-120}, Qt::NoModifier, false, {"ZoomOut (40, 50) by (0, 0)"}},
      {"two notches", {240}, Qt::NoModifier, false, {"ZoomIn (40, 50) by (0, 0)", "ZoomIn (40, 50) by (0, 0)"}},
      {"fine steps add up", {60, 30, 30}, Qt::NoModifier, false, {"ZoomIn (40, 50) by (0, 0)"}},
      {"fine steps short of a notch", {-40, -40}, Qt::NoModifier, false, {}},
      {"and the rest of it", {-40}, Qt::NoModifier, false, {"ZoomOut (40, 50) by (0, 0)"}},
      {"with Ctrl", {120}, Qt::ControlModifier, false, {"ZoomIn (40, 50) by (0, 0)"}},
      {"inverted by the system", {120}, Qt::NoModifier, true, {"ZoomOut (40, 50) by (0, 0)"}},
  };
  for (const WheelCase& test : cases) {
    for (int angle : test.angles) Wheel({40, 50}, angle, test.modifiers, test.inverted);
    EXPECT_EQ(TakeLog(), test.expected) << test.name;
  }
}

struct KeyCase {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::optional<std::string> expected;  // nothing: the key is not the view's
};

TEST_F(InspectionInputTest, KeysZoomAtTheCentrePanByAQuarterAndPin) {
  // The client area is 401 x 303: its centre (200, 151), its quarters 100 and 75.
  const KeyCase cases[] = {
      {Qt::Key_Plus, Qt::NoModifier, "ZoomIn (200, 151) by (0, 0)"},
      {Qt::Key_Plus, Qt::ShiftModifier, "ZoomIn (200, 151) by (0, 0)"},
      {Qt::Key_Plus, Qt::KeypadModifier, "ZoomIn (200, 151) by (0, 0)"},
      {Qt::Key_Equal, Qt::NoModifier, "ZoomIn (200, 151) by (0, 0)"},
      {Qt::Key_Minus, Qt::NoModifier, "ZoomOut (200, 151) by (0, 0)"},
      {Qt::Key_Minus, Qt::KeypadModifier, "ZoomOut (200, 151) by (0, 0)"},
      {Qt::Key_Right, Qt::NoModifier, "Pan (0, 0) by (-100, 0)"},
      {Qt::Key_Left, Qt::NoModifier, "Pan (0, 0) by (100, 0)"},
      {Qt::Key_Down, Qt::NoModifier, "Pan (0, 0) by (0, -75)"},
      {Qt::Key_Up, Qt::KeypadModifier, "Pan (0, 0) by (0, 75)"},
      {Qt::Key_Home, Qt::NoModifier, "Home (0, 0) by (0, 0)"},
      {Qt::Key_P, Qt::NoModifier, "Pin (200, 151) by (0, 0)"},  // the pointer has not been in the view
      {Qt::Key_Plus, Qt::ControlModifier, std::nullopt},
      {Qt::Key_Left, Qt::AltModifier, std::nullopt},
      {Qt::Key_P, Qt::ControlModifier, std::nullopt},
      {Qt::Key_Home, Qt::MetaModifier, std::nullopt},
      {Qt::Key_A, Qt::NoModifier, std::nullopt},
      {Qt::Key_Space, Qt::NoModifier, std::nullopt},
  };
  for (const KeyCase& test : cases) {
    const std::string name = QKeySequence(QKeyCombination(test.modifiers, test.key)).toString().toStdString();
    const bool taken = Key(test.key, test.modifiers);
    EXPECT_EQ(taken, test.expected.has_value()) << name;
    EXPECT_EQ(TakeLog(), test.expected ? std::vector<std::string>{*test.expected} : std::vector<std::string>{}) << name;
  }
  // P pins where the pointer was last, also once it has left for the profile's Pin button.
  Move({30, 40});
  Leave();
  TakeLog();
  Key(Qt::Key_P);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{"Pin (30, 40) by (0, 0)"});
  EXPECT_EQ(widget_.PinPoint(), (CPoint{30, 40}));
}

// The accelerators stay the shortcut map's: none of their keys is one of the view's.
TEST_F(InspectionInputTest, NoAcceleratorKeyIsTheViews) {
  const auto accelerators = LoadAccelerators(IDR_MAINFRAME);
  ASSERT_FALSE(accelerators.empty());
  for (const Accelerator& accelerator : accelerators) {
    const std::optional<QtKeyChord> chord = ParseAcceleratorKey(accelerator.key);
    ASSERT_TRUE(chord) << accelerator.key;
    EXPECT_FALSE(Key(chord->key, chord->modifiers)) << accelerator.key;
  }
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(InspectionInputTest, AMiddleDragIsOnePanAtItsRelease) {
  Move({5, 5});
  Mouse(QEvent::MouseButtonPress, {10, 20}, Qt::MiddleButton, Qt::MiddleButton);
  Move({30, 30}, Qt::MiddleButton);
  Move({-900, 4000}, Qt::MiddleButton);  // outside the view: the drag goes on
  Move({50, 5}, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, {50, 5}, Qt::MiddleButton, Qt::NoButton);
  Move({50, 5});
  // A middle click is a pan of nothing, still one event, so that a replay sends what a script says.
  Mouse(QEvent::MouseButtonPress, {7, 7}, Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, {7, 7}, Qt::MiddleButton, Qt::NoButton);
  // A drag whose release went to another window has ended by the next move without the button.
  Mouse(QEvent::MouseButtonPress, {1, 1}, Qt::MiddleButton, Qt::MiddleButton);
  Move({2, 2});
  Mouse(QEvent::MouseButtonRelease, {9, 9}, Qt::MiddleButton, Qt::NoButton);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Move (5, 5) by (0, 0)", "Pan (0, 0) by (40, -15)",
                                                 "Move (50, 5) by (0, 0)", "Pan (0, 0) by (0, 0)",
                                                 "Move (2, 2) by (0, 0)"}));
}

// The drag's way is worked out without overflow, however far the replay sends its end.
TEST_F(InspectionInputTest, AFarDragEndsAtTheLargestPan) {
  Mouse(QEvent::MouseButtonPress, {200, 151}, Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, {200.0 + 2147483647.0, 151.0 - 2147483648.0}, Qt::MiddleButton, Qt::NoButton);
  Mouse(QEvent::MouseButtonPress, {0, 0}, Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, {1e300, -1e300}, Qt::MiddleButton, Qt::NoButton);
  Move({-1e300, 1e300});
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Pan (0, 0) by (2147483647, -2147483648)",
                                                 "Pan (0, 0) by (2147483647, -2147483648)",
                                                 "Move (-2147483648, 2147483647) by (0, 0)"}));
}

TEST_F(InspectionInputTest, LeftAndRightReleasesStayAsTheyWere) {
  Mouse(QEvent::MouseButtonPress, {12, 34}, Qt::LeftButton, Qt::LeftButton);
  Mouse(QEvent::MouseButtonRelease, {12, 34}, Qt::LeftButton, Qt::NoButton);
  Mouse(QEvent::MouseButtonPress, {56, 78}, Qt::RightButton, Qt::RightButton);
  Mouse(QEvent::MouseButtonRelease, {56, 78}, Qt::RightButton, Qt::NoButton);
  const QPoint screen = widget_.mapToGlobal(QPoint(56, 78));
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"click 12 34", "popup " + std::to_string(screen.x()) + " " +
                                                                    std::to_string(screen.y())}));
}

// A recording that keeps what it is told, in the same log as the view's handlers.
class LoggingRecording : public IgnoringRecording {
 public:
  explicit LoggingRecording(std::vector<std::string>& log) : log_(log) {}
  void BeginMenuCommand(unsigned command) override { log_.push_back("begin command " + std::to_string(command)); }
  void BeginKey(const std::string& key, unsigned) override { log_.push_back("begin key " + key); }
  void BeginPopup(CPoint) override { log_.push_back("begin popup"); }
  void BeginClick(CPoint) override { log_.push_back("begin click"); }
  void BeginDrop(const FileDrop&) override { log_.push_back("begin drop"); }
  void BeginInspection(const InspectionEvent& event) override { log_.push_back("begin " + Describe(event)); }
  void EndEvent() override { log_.push_back("end"); }

 private:
  std::vector<std::string>& log_;
};

TEST_F(InspectionInputTest, EachEventIsToldToTheRecordingAroundItsHandler) {
  LoggingRecording recording(view_.log);
  InstallSessionRecording(&recording);
  Move({3, 4});
  Wheel({3, 4}, 120);
  Key(Qt::Key_Home);
  Mouse(QEvent::MouseButtonPress, {3, 4}, Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, {1, 9}, Qt::MiddleButton, Qt::NoButton);
  Leave();
  InstallSessionRecording(nullptr);
  std::vector<std::string> expected;
  for (const std::string event : {"Move (3, 4) by (0, 0)", "ZoomIn (3, 4) by (0, 0)", "Home (0, 0) by (0, 0)",
                                  "Pan (0, 0) by (-2, 5)", "Leave (0, 0) by (0, 0)"})
    expected.insert(expected.end(), {"begin " + event, event, "end"});
  EXPECT_EQ(TakeLog(), expected);
}

// While a replay runs, only its own input reaches the view: the real pointer resting where the
// window shows would move over it and leave it.
TEST_F(InspectionInputTest, DuringAReplayOnlyTheReplaysInputCounts) {
  widget_.SetReplaying(true);
  Move({3, 4});
  Leave();
  Wheel({3, 4}, 120);
  Key(Qt::Key_Home);
  Mouse(QEvent::MouseButtonPress, {3, 4}, Qt::MiddleButton, Qt::MiddleButton);
  Mouse(QEvent::MouseButtonRelease, {5, 4}, Qt::MiddleButton, Qt::NoButton);
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
  {
    const QtViewWidget::ReplayInput replayed(widget_);
    Move({3, 4});
    Key(Qt::Key_Home);
  }
  Move({9, 9});
  widget_.SetReplaying(false);
  Move({9, 9});
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Move (3, 4) by (0, 0)", "Home (0, 0) by (0, 0)", "Move (9, 9) by (0, 0)"}));
  EXPECT_EQ(widget_.InspectionCount(), 3u);
}

// At a screen's scale the pointer, the drag and the keys are in device pixels, as clicks are.
[[maybe_unused]] const bool kInspectionAtScale = RegisterChildTest("InspectionInDevicePixels", [] {
  const double scale = std::atof(std::getenv("QT_SCALE_FACTOR"));
  InspectedView view;
  QtViewWidget widget(view);
  widget.resize(200, 100);
  widget.show();
  ASSERT_DOUBLE_EQ(widget.devicePixelRatioF(), scale);
  const int width = view.Picture().Width(), height = view.Picture().Height();
  const auto local = [&](double x, double y) { return QPointF(x / scale, y / scale); };
  const auto send = [&](QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
  };
  send(QEvent::MouseMove, local(61, 33), Qt::NoButton, Qt::NoButton);
  send(QEvent::MouseButtonPress, local(10, 10), Qt::MiddleButton, Qt::MiddleButton);
  send(QEvent::MouseButtonRelease, local(71, -5), Qt::MiddleButton, Qt::NoButton);
  QWheelEvent wheel(local(97, 13), widget.mapToGlobal(local(97, 13)), QPoint(), QPoint(0, -120), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(&widget, &wheel);
  for (Qt::Key key : {Qt::Key_Right, Qt::Key_Plus, Qt::Key_P}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &press);
  }
  const std::vector<std::string> expected = {
      "Move (61, 33) by (0, 0)",
      "Pan (0, 0) by (61, -15)",
      "ZoomOut (97, 13) by (0, 0)",
      "Pan (0, 0) by (" + std::to_string(-(width / 4)) + ", 0)",
      "ZoomIn (" + std::to_string(width / 2) + ", " + std::to_string(height / 2) + ") by (0, 0)",
      "Pin (61, 33) by (0, 0)",
  };
  EXPECT_EQ(view.log, expected) << "at scale " << scale;
});

TEST(InspectionInput, InDevicePixelsAtEveryScale) {
  for (const char* scale : {"1.25", "1.75", "2"}) {
    const ChildRun run = RunChildTest("InspectionInDevicePixels", "offscreen", {{"QT_SCALE_FACTOR", scale}});
    EXPECT_EQ(run.exitStatus, 0) << "at scale " << scale << ":\n" << run.output;
  }
}

}  // namespace
}  // namespace zandrel::testing
