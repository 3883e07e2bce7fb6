// The inspection's events over the demonstration scene, played headless (`--script`) and in the
// real window (`--replay`): the same printed lines and pictures. Recorded in the window
// (`--record` while replaying), they are written in the recorder's words, the pointer's moves
// kept to the last before each event, and the record replays as its own session does.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "tests/qt/window_test_support.h"
#include "tests/scene_rasters.h"

namespace zandrel::testing {
namespace {

// The profile's dock comes and goes in the middle: the window makes room for it, and the view
// keeps its client area and its picture.
const std::string kInspection =
    "move 300 200\nmove 310 210\nzoom in 310 210\npan -251 0\nzoom out 310 210\nhome\n"
    "command \"View > Spectral Profile\"\nscreenshot docked.ppm\nmove 500 400\npin 500 400\naspect on\nrestretch\n"
    "aspect off\ncopy\nkey Ctrl+C\ncommand \"View > Spectral Profile\"\n";
// What the recorder writes for them.
const std::string kRecorded =
    "move 310 210\nzoom in 310 210\npan -251 0\nzoom out 310 210\nhome\ncommand \"View > Spectral Profile\"\n"
    "move 500 400\npin 500 400\naspect on\nrestretch\naspect off\ncopy\ncopy\ncommand \"View > Spectral Profile\"\n";
const std::string kEnding = "state\nscreenshot shot.ppm\n";

struct Outcome {
  SessionRun run;
  std::vector<std::uint8_t> docked;  // the screenshot with the dock shown in the window
  std::vector<std::uint8_t> shot;
};

Outcome Take(const TempFolder& folder, SessionRun run) {
  Outcome outcome{std::move(run), ReadFile(folder / "docked.ppm"), ReadFile(folder / "shot.ppm")};
  std::filesystem::remove(folder / "shot.ppm");
  std::filesystem::remove(folder / "docked.ppm");
  return outcome;
}

void ExpectSame(const Outcome& expected, const Outcome& actual, const std::string& what) {
  EXPECT_EQ(actual.run.exitStatus, 0) << what << ": " << actual.run.err;
  EXPECT_EQ(actual.run.OutLines(), expected.run.OutLines()) << what;
  EXPECT_FALSE(actual.shot.empty()) << what;
  EXPECT_TRUE(actual.shot == expected.shot) << what << ": the picture differs";
  EXPECT_TRUE(actual.docked.empty() || actual.docked == expected.docked) << what << ": the picture beside the dock differs";
}

TEST(InspectionReplay, WindowAndHeadlessPrintTheSameAndTheRecordReplaysTheSame) {
  TempFolder folder;
  IsolateEnvironment(folder);
  const Outcome headless = Take(folder, RunSession(folder, kInspection + kEnding, {"--demo"}));
  ASSERT_EQ(headless.run.exitStatus, 0) << headless.run.err;
  ASSERT_FALSE(headless.run.OutLines().empty());
  EXPECT_EQ(headless.run.OutLines().back().rfind("state ", 0), 0u);

  const Outcome window = Take(folder, RunReplay(folder, kInspection + kEnding, {"--demo", "--record", "out.txt"}));
  ExpectSame(headless, window, "the window's replay");
  EXPECT_FALSE(window.docked.empty());

  const std::string out = ReadText(folder.Path() / "out.txt");
  const std::string started = "# Started with --demo: replay it with the same\n";
  const std::size_t body = out.find(started);
  ASSERT_NE(body, std::string::npos) << out;
  EXPECT_EQ(out.substr(body + started.size()), kRecorded);
  // The record keeps only the last of the two first moves: its session prints all but the first
  // move's readout, and draws the same.
  Outcome recorded = Take(folder, RunSession(folder, kRecorded + kEnding, {"--demo"}));
  std::vector<std::string> dropped = headless.run.OutLines();
  ASSERT_FALSE(dropped.empty());
  EXPECT_EQ(dropped.front().rfind("pixel ", 0), 0u);
  dropped.erase(dropped.begin());
  EXPECT_EQ(recorded.run.OutLines(), dropped);
  EXPECT_TRUE(recorded.shot == headless.shot);
  ExpectSame(recorded, Take(folder, RunSession(folder, out + kEnding, {"--demo"})), "--script of the record");
  ExpectSame(recorded, Take(folder, RunReplay(folder, out + kEnding, {"--demo"})), "--replay of the record");
}

// Over a scene: pins made, one removed through the profile dock's list and Remove, all through
// Clear, a saved view's window, the pixel information dock and Copy; the window and the headless
// session print the same, the record writes each in its own words and replays the same.
TEST(InspectionReplay, PinsRemovedAWindowAndThePixelDockOverAScene) {
  TempFolder folder;
  IsolateEnvironment(folder);
  RasterLayout layout;
  layout.width = 800, layout.height = 700, layout.bands = 7, layout.type = GDT_UInt16;
  layout.value = [](int b, int x, int y) { return static_cast<double>((x * 11 + y * 5 + b * 400) % 5000 + 200); };
  WriteRaster(folder / "scene.tif", layout);
  const std::string script =
      "scene scene.tif\ncommand \"View > Spectral Profile\"\nmove 500 400\npin 500 400\nmove 300 300\npin 300 300\n"
      "unpin 1\nmove 200 200\npin 200 200\nunpin all\nmove 600 500\npin 600 500\nwindow 100,100,300\n"
      "command \"View > Pixel Information\"\nmove 400 400\ncopy\nunpin 7\ncommand \"View > Pixel Information\"\n"
      "command \"View > Spectral Profile\"\n";
  // A pin's P key goes where the pointer is: a replay moves it there first, as the record says.
  const std::string kRecordedOver =
      "command \"View > Spectral Profile\"\nmove 500 400\npin 500 400\nmove 300 300\npin 300 300\nunpin 1\n"
      "move 200 200\npin 200 200\nunpin all\nmove 600 500\npin 600 500\nwindow 100,100,300\n"
      "command \"View > Pixel Information\"\nmove 400 400\ncopy\nunpin 7\ncommand \"View > Pixel Information\"\n"
      "command \"View > Spectral Profile\"\n";
  const Outcome headless = Take(folder, RunSession(folder, script + kEnding));
  ASSERT_EQ(headless.run.exitStatus, 0) << headless.run.err;
  std::vector<std::string> profile;
  for (const std::string& line : headless.run.OutLines())
    if (line.starts_with("profile ")) profile.push_back(line.substr(0, line.find(' ', 8)));
  EXPECT_EQ(profile, (std::vector<std::string>{"profile pinned=1", "profile pinned=2", "profile pinned=1", "profile pinned=2",
                                               "profile pinned=0", "profile pinned=1", "profile pinned=1"}));
  const Outcome window = Take(folder, RunReplay(folder, script + kEnding, {"--record", "out.txt"}));
  ExpectSame(headless, window, "the window's replay");
  const std::string out = ReadText(folder.Path() / "out.txt");
  const std::size_t body = out.find("command \"View > Spectral Profile\"");
  ASSERT_NE(body, std::string::npos) << out;
  EXPECT_NE(out.find("\nscene "), std::string::npos) << out;
  EXPECT_EQ(out.substr(body), kRecordedOver);
  ExpectSame(headless, Take(folder, RunSession(folder, out + kEnding)), "--script of the record");
  ExpectSame(headless, Take(folder, RunReplay(folder, out + kEnding)), "--replay of the record");
}

// A window records the settings it starts with that a replay, as a script, starts without: the
// kept aspect ratio and the kept picture, each on unless the settings file turns it off.
struct StartCase {
  const char* name;
  std::string settings;  // the settings file's text
  std::string recorded;  // the record's lines after its header
};

void PrintTo(const StartCase& test, std::ostream* out) { *out << test.name; }

class InspectionRecordStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(InspectionRecordStart, AWindowRecordsTheSettingsItStartsWithFirst) {
  const StartCase& test = GetParam();
  TempFolder folder;
  IsolateEnvironment(folder);
  const std::filesystem::path settings = folder.Path() / "config/Local AppWizard-Generated Applications";
  std::filesystem::create_directories(settings);
  if (!test.settings.empty()) std::ofstream(settings / "Zandrel.conf") << test.settings;
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
    ::execl(ZANDREL_BINARY, ZANDREL_BINARY, "--demo", "--record", "out.txt", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The window runs until it is stopped: wait for the record's header, then for the window to
  // have started (the record is written once it has), a little longer.
  const std::string header = "# Started with --demo: replay it with the same\n";
  std::string out;
  for (int wait = 0; wait < 300 && out.find(header) == std::string::npos; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    out = std::filesystem::exists(folder.Path() / "out.txt") ? ReadText(folder.Path() / "out.txt") : "";
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  out = ReadText(folder.Path() / "out.txt");
  ::kill(child, SIGTERM);
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::size_t at = out.find(header);
  ASSERT_NE(at, std::string::npos) << out;
  EXPECT_EQ(out.substr(at + header.size()), test.recorded);
}

const StartCase kStartCases[] = {
    {"ByDefault", "", "aspect on\nkeep on\n"},
    {"AspectKeptPictureNot", "[View]\nKeepAspectRatio=1\nKeepPicture=0\n", "aspect on\n"},
    {"NeitherKept", "[View]\nKeepAspectRatio=0\nKeepPicture=0\n", ""},
};

INSTANTIATE_TEST_SUITE_P(Settings, InspectionRecordStart, ::testing::ValuesIn(kStartCases),
                         [](const ::testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::testing
