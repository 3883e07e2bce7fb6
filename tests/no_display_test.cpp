// Starting the window with no display to show it on: one line of the program's own that says which
// (DISPLAY unset, or a display that cannot be reached) and that --script runs without one, exit
// status 2, and none of Qt's text about its platform plugins. A platform named in QT_QPA_PLATFORM
// other than xcb is left to Qt, and --script needs no display at all.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

constexpr const char* kUnset = nullptr;

// The environment of one start, given to the child process.
struct Environment {
  const char* display;
  const char* waylandDisplay;
  const char* platform;
};

void Put(const char* name, const char* value) {
  if (value == nullptr) {
    ::unsetenv(name);
  } else {
    ::setenv(name, value, 1);
  }
}

void Apply(const Environment& environment) {
  Put("DISPLAY", environment.display);
  Put("WAYLAND_DISPLAY", environment.waylandDisplay);
  Put("QT_QPA_PLATFORM", environment.platform);
}

// Whether an X server listens on display number n: its socket, in the file system or abstract.
bool XServerListens(int n) {
  const std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
  if (std::filesystem::exists(socket)) return true;
  std::ifstream table("/proc/net/unix");
  std::string line;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string field;
    std::string path;
    while (fields >> field) path = field;
    if (path == "@" + socket) return true;
  }
  return false;
}

// ":99", or the next display number after it that no X server listens on.
std::string UnreachableDisplay() {
  int n = 99;
  while (XServerListens(n)) ++n;
  return ":" + std::to_string(n);
}

const std::string kAdvice = "; --script FILE runs without one\n";

TEST(NoDisplay, OneLineOfOurOwnSaysWhyAndTheStatusIs2) {
  const std::string unreachable = UnreachableDisplay();
  struct Case {
    const char* name;
    Environment environment;
    std::vector<std::string> args;
    std::string err;
  };
  const std::string unset = "zandrel: no display to open the window on (DISPLAY is not set)" + kAdvice;
  const std::string cannotReach =
      "zandrel: no display to open the window on (DISPLAY=" + unreachable + " cannot be reached)" + kAdvice;
  const std::vector<Case> cases = {
      {"DISPLAY unset", {kUnset, kUnset, kUnset}, {"--demo"}, unset},
      {"DISPLAY unset, xcb named", {kUnset, kUnset, "xcb"}, {"--demo"}, unset},
      {"DISPLAY empty", {"", kUnset, kUnset}, {"--demo"}, unset},
      {"DISPLAY unset, Wayland display but xcb named", {kUnset, "wayland-0", "xcb"}, {"--demo"}, unset},
      {"DISPLAY unreachable", {unreachable.c_str(), kUnset, kUnset}, {"--demo"}, cannotReach},
      {"DISPLAY unreachable, xcb named", {unreachable.c_str(), kUnset, "xcb"}, {"--demo"}, cannotReach},
      {"DISPLAY unreachable, no option", {unreachable.c_str(), kUnset, kUnset}, {}, cannotReach},
      {"DISPLAY unset, a replay", {kUnset, kUnset, kUnset}, {"--demo", "--replay", "session.txt", "--exit"}, unset},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    std::ofstream(folder / "session.txt") << "state\n";
    const SessionRun run = RunProgram(folder, c.args, "", [&] { Apply(c.environment); });
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
    for (const char* qtText : {"platform plugin", "Reinstalling", "qt.qpa", "xcb"})
      EXPECT_EQ(run.err.find(qtText), std::string::npos) << qtText;
  }
}

// The advice holds: a session script runs to its end with no display.
TEST(NoDisplay, ScriptRunsWithoutOne) {
  TempFolder folder;
  std::ofstream(folder / "session.txt") << "state\n";
  const SessionRun run =
      RunProgram(folder, {"--script", "session.txt", "--demo"}, "", [] { Apply({kUnset, kUnset, kUnset}); });
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  ASSERT_EQ(run.OutLines().size(), 1u) << run.out;
  EXPECT_EQ(run.OutLines()[0].rfind("state lastOp=0 ", 0), 0u) << run.out;
}

// A platform named in QT_QPA_PLATFORM that needs no display still shows the window there: a
// replay in it plays to its end.
TEST(NoDisplay, OffscreenPlatformStillShowsTheWindow) {
  TempFolder folder;
  std::ofstream(folder / "session.txt") << "state\n";
  const SessionRun run = RunProgram(folder, {"--demo", "--replay", "session.txt", "--exit"}, "",
                                    [] {
                                      Apply({kUnset, kUnset, "offscreen"});
                                      // Qt keeps caches until exit: no leak report of its own.
                                      const char* asan = std::getenv("ASAN_OPTIONS");
                                      const std::string options = asan != nullptr ? asan : "";
                                      Put("ASAN_OPTIONS", (options + ":detect_leaks=0").c_str());
                                    });
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err.find("no display"), std::string::npos) << run.err;
  ASSERT_EQ(run.OutLines().size(), 1u) << run.out;
  EXPECT_EQ(run.OutLines()[0].rfind("state lastOp=0 ", 0), 0u) << run.out;
}

}  // namespace
}  // namespace zandrel::testing
