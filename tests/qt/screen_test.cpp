// What the window shows on the screen, read back from the X server, against the headless
// screenshot of the same script: after each step of a session of sizes, pictures, plots and
// repaints, the view shows pixel for pixel what the headless client area holds. The window runs
// on an X server of the test's own and is driven line by line through a pipe.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <thread>

#include "tests/qt/own_display.h"
#include "tests/qt/window_test_support.h"
#include "tests/support/piped_session.h"

// The screen is read through xcb, which the build finds with the keyboard's XKB library.
#if ZANDREL_WITH_XKB

namespace zandrel::testing {
namespace {

// Large enough for a 1200 x 900 client area with the bars around it at scale 2.
constexpr int kScreenWidth = 1600;
constexpr int kScreenHeight = 1400;
// How long the window may take to show a step on the screen: a guard against a hang, not a
// measure of speed.
constexpr auto kShowTimeout = std::chrono::seconds(5);

struct ScreenCase {
  const char* name;
  const char* scale;               // QT_SCALE_FACTOR of the window
  std::vector<std::string> steps;  // script lines; the screen is read after each step
};

void PrintTo(const ScreenCase& test, std::ostream* out) { *out << test.name << " at " << test.scale; }

std::string ShotName(bool inWindow, std::size_t step) {
  return std::string(inWindow ? "window-" : "script-") + std::to_string(step) + ".ppm";
}

// The headless screenshots after each step.
std::vector<Picture> HeadlessShots(const TempFolder& folder, const ScreenCase& test) {
  std::string script;
  for (std::size_t i = 0; i < test.steps.size(); ++i) script += test.steps[i] + "screenshot " + ShotName(false, i) + "\n";
  const SessionRun run = RunSession(folder, script, {"--demo"});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::vector<Picture> shots;
  for (std::size_t i = 0; i < test.steps.size(); ++i) shots.push_back(ReadPpm(folder / ShotName(false, i)));
  return shots;
}

// Reads the screen until the window shows the picture; false, with what it shows instead,
// when it does not within the time.
::testing::AssertionResult ScreenShows(const OwnDisplay& display, const Picture& picture, Placement* where = nullptr) {
  const auto end = std::chrono::steady_clock::now() + kShowTimeout;
  std::optional<Picture> window;
  do {
    window = display.ReadTopWindow();
    const std::optional<Placement> placement = window ? FindShown(*window, picture) : std::nullopt;
    if (placement) {
      if (where != nullptr) *where = *placement;
      return ::testing::AssertionSuccess();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  if (!window) return ::testing::AssertionFailure() << "no window shows on " << display.Name();
  return ::testing::AssertionFailure() << DescribeDifference(*window, picture);
}

// The window replaying what it is sent, on the display.
PipedSession StartWindow(const TempFolder& folder, const OwnDisplay& display, const char* scale, bool exit = true) {
  std::vector<std::string> arguments{"--demo", "--replay", "-"};
  if (exit) arguments.push_back("--exit");
  return PipedSession(folder, arguments,
                      {{"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}, {"QT_SCALE_FACTOR", scale}});
}

// Sends the lines, then a state line, and waits until the window has printed that state.
::testing::AssertionResult Play(PipedSession& window, const std::string& lines) {
  window.Send(lines + "state\n");
  std::string line;
  do line = window.Receive();
  while (!line.empty() && line.rfind("state ", 0) != 0);
  if (line.empty()) return ::testing::AssertionFailure() << "the replay stopped";
  return ::testing::AssertionSuccess();
}

// Plays the steps in the window, one at a time, and reads the screen after each.
void PlayOnScreen(const ScreenCase& test, const TempFolder& folder, const std::vector<Picture>& expected) {
  OwnDisplay display(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  PipedSession window = StartWindow(folder, display, test.scale);
  for (std::size_t i = 0; i < test.steps.size(); ++i) {
    SCOPED_TRACE("after step " + std::to_string(i) + ": " + test.steps[i]);
    ASSERT_TRUE(Play(window, test.steps[i] + "screenshot " + ShotName(true, i) + "\n"));
    EXPECT_TRUE(ScreenShows(display, expected[i]));
    const Picture own = ReadPpm(folder / ShotName(true, i));
    EXPECT_TRUE(own.width == expected[i].width && own.height == expected[i].height && own.pixels == expected[i].pixels)
        << "the window's own screenshot differs";
  }
  EXPECT_EQ(window.Finish(), 0);
}

class ScreenTest : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(ScreenTest, ShowsWhatTheHeadlessSessionHolds) {
  // A window that dies must fail the test, not end it with a broken pipe.
  ::signal(SIGPIPE, SIG_IGN);
  const ScreenCase& test = GetParam();
  TempFolder folder;
  IsolateEnvironment(folder);
  const std::vector<Picture> expected = HeadlessShots(folder, test);
  ASSERT_EQ(expected.size(), test.steps.size());
  PlayOnScreen(test, folder, expected);
}

// Sizes, then pictures drawn over the whole client area and plots drawn over a part of it,
// repaints and a reset.
const std::vector<std::string> kResizedSession = {
    "size 840 630\ncommand \"Disp B/W > Show Pic no1\"\n",
    "size 800 600\ncommand \"Disp B/W > Show Pic no1\"\n",
    "size 1200 900\ncommand \"Disp B/W > Show Pic no2\"\n",
    "command \"Hist > Show Pic 2 Histogram\"\n",
    "size 840 630\ncommand \"Disp B/W > Show Pic no3\"\ncommand \"Hist > Show Pic 1 Histogram\"\n",
    "expose 100 10 300 20\n",
    "size 800 600\nchannels 4 3 2\ncommand \"Disp Color > Choose Channels\"\n",
    "command \"Reset Window > ResetWindow\"\nsize 1200 900\ncommand \"Disp B/W > Show Pic no7\"\n",
};

// Plots over pictures at a fractional scale, where a changed part's edges fall inside logical
// pixels: the repaint must reach every device pixel the plot changed.
const std::vector<std::string> kPlotsOverPictures = {
    "size 840 630\ncommand \"Disp B/W > Show Pic no1\"\n",
    "command \"Hist > Show Pic 1 Histogram\"\n",
    "command \"Disp B/W > Show Pic no4\"\ncommand \"Hist > Show Pic 2 Histogram\"\n",
    "size 1004 804\ncommand \"Disp B/W > Show Pic no3\"\ncommand \"Hist > Show Pic 3 Histogram\"\n",
    "expose 101 13 297 19\n",
};

const ScreenCase kCases[] = {
    {"ResizedSession", "1", kResizedSession},
    {"ResizedSessionAtScale2", "2", kResizedSession},
    {"PlotsOverPicturesAtScale1_25", "1.25", kPlotsOverPictures},
    {"PlotsOverPicturesAtScale1_5", "1.5", kPlotsOverPictures},
};

// View > Keep Picture on: after each resize the screen shows the picture again at the new size (a
// plot over it too), as the headless session does; turned off, a resize leaves the background.
const std::vector<std::string> kKeptThenNot = {
    "keep on\ncommand \"Disp B/W > Show Pic no1\"\n",
    "size 840 630\n",
    "command \"Hist > Show Pic 2 Histogram\"\nsize 1200 900\n",
    "keep off\nsize 800 600\n",
};

bool Blank(const Picture& picture) {
  for (std::uint32_t pixel : picture.pixels)
    if (pixel != picture.pixels.front()) return false;
  return true;
}

TEST(ScreenKeepPicture, ThePictureComesBackAfterAResizeOnlyWhileKept) {
  ::signal(SIGPIPE, SIG_IGN);
  for (const char* scale : {"1", "2"}) {
    SCOPED_TRACE(std::string("at scale ") + scale);
    TempFolder folder;
    IsolateEnvironment(folder);
    const ScreenCase test{"KeptThenNot", scale, kKeptThenNot};
    const std::vector<Picture> expected = HeadlessShots(folder, test);
    ASSERT_EQ(expected.size(), 4u);
    EXPECT_FALSE(Blank(expected[1])) << "kept: drawn again at 840 x 630";
    EXPECT_EQ(expected[1].width, 840);
    EXPECT_FALSE(Blank(expected[2]));
    EXPECT_TRUE(Blank(expected[3])) << "not kept: the background";
    PlayOnScreen(test, folder, expected);
  }
}

// A client area larger than the screen: the part off the screen shows once the window moves to
// bring it on, as a window manager moves it.
TEST(ScreenMove, ShowsThePartThatComesOntoTheScreen) {
  ::signal(SIGPIPE, SIG_IGN);
  TempFolder folder;
  IsolateEnvironment(folder);
  const ScreenCase test{"LargerThanTheScreen", "1", {"size 2000 1600\ncommand \"Disp B/W > Show Pic no1\"\n"}};
  const Picture expected = HeadlessShots(folder, test).at(0);
  OwnDisplay display(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // The script ends before the move: the window then waits for events, as it does for a
  // user's, and is closed by the test.
  PipedSession window = StartWindow(folder, display, test.scale, false);
  ASSERT_TRUE(Play(window, test.steps[0]));
  window.CloseInput();
  // At first the window's top-left is the screen's: its bars, then the view's top-left part.
  Placement view;
  ASSERT_TRUE(ScreenShows(display, Crop(expected, 0, 0, kScreenWidth, kScreenHeight - 200), &view));
  ASSERT_EQ(view.x, 0);
  // Moved up and left, the screen shows a part of the view that was off it, and nothing else.
  const Placement moved{-400, -150};
  ASSERT_TRUE(display.MoveTopWindow(moved.x, moved.y));
  EXPECT_TRUE(ScreenShows(display, Crop(expected, -moved.x, -moved.y - view.y, kScreenWidth, kScreenHeight)));
}

INSTANTIATE_TEST_SUITE_P(Sessions, ScreenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::testing

#endif  // ZANDREL_WITH_XKB
