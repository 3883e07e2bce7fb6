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
::testing::AssertionResult ScreenShows(const OwnDisplay& display, const Picture& picture) {
  const auto end = std::chrono::steady_clock::now() + kShowTimeout;
  std::optional<Picture> window;
  do {
    window = display.ReadTopWindow();
    if (window && FindShown(*window, picture)) return ::testing::AssertionSuccess();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  } while (std::chrono::steady_clock::now() < end);
  if (!window) return ::testing::AssertionFailure() << "no window shows on " << display.Name();
  return ::testing::AssertionFailure() << DescribeDifference(*window, picture);
}

// Plays the steps in the window, one at a time, and reads the screen after each.
void PlayOnScreen(const ScreenCase& test, const TempFolder& folder, const std::vector<Picture>& expected) {
  OwnDisplay display(kScreenWidth, kScreenHeight);
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  PipedSession window(folder, {"--demo", "--replay", "-", "--exit"},
                      {{"DISPLAY", display.Name()}, {"QT_QPA_PLATFORM", "xcb"}, {"QT_SCALE_FACTOR", test.scale}});
  for (std::size_t i = 0; i < test.steps.size(); ++i) {
    SCOPED_TRACE("after step " + std::to_string(i) + ": " + test.steps[i]);
    window.Send(test.steps[i] + "screenshot " + ShotName(true, i) + "\nstate\n");
    std::string line;
    do line = window.Receive();
    while (!line.empty() && line.rfind("state ", 0) != 0);
    ASSERT_FALSE(line.empty()) << "the replay stopped";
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

INSTANTIATE_TEST_SUITE_P(Sessions, ScreenTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ScreenCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::testing

#endif  // ZANDREL_WITH_XKB
