// Where a session keeps its settings: --settings FILE or none, and ZANDREL_SETTINGS. With none
// the settings folder is never touched (every path-taking system call is seen with strace),
// with a file that file alone, and the recent-file list still serves the session itself. A
// settings file that cannot be written is said once and changes neither the work nor the exit
// status.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";
constexpr const char* kSettingsName = "Local AppWizard-Generated Applications/Zandrel.conf";
// Loads a scene, saves the session (two entries for the list), opens the list's second entry
// (the scene) again and keeps a band: what a batch session does with the list.
constexpr const char* kScript =
    "scene scene.tif\n"
    "file saved.zan\n"
    "key Ctrl+S\n"
    "command 57617\n"
    "state\n"
    "dump band 1 band1.pgm\n";

class SettingsOption : public ::testing::Test {
 protected:
  SettingsOption() {
    RasterLayout layout;
    layout.bands = 3;
    layout.value = [](int b, int x, int y) { return (x * b + y) % 251; };
    WriteRaster(folder_ / "scene.tif", layout);
    std::ofstream(folder_ / "session.txt") << kScript;
  }
  std::string UserSettings() const { return folder_ / ("config/" + std::string(kSettingsName)); }
  void PlaceUserSettings(const std::string& text) const {
    fs::create_directories(fs::path(UserSettings()).parent_path());
    std::ofstream(UserSettings()) << text;
  }
  SessionRun Run(const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"--script", "session.txt"};
    args.insert(args.end(), options.begin(), options.end());
    return RunProgram(folder_, args);
  }
  // The run under strace: the lines of every system call that takes a path.
  std::vector<std::string> TracedPaths(const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"-f", "-qq", "-e", "trace=%file", "-o", folder_ / "trace.txt",
                                     ZANDREL_BINARY, "--script", "session.txt"};
    args.insert(args.end(), options.begin(), options.end());
    // LeakSanitizer cannot run under a tracer.
    const char* sanitizer = std::getenv("ASAN_OPTIONS");
    const ScopedEnvironment noLeakCheck("ASAN_OPTIONS",
                                        (std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0").c_str());
    const SessionRun run = RunProgramFile(kStrace, folder_, args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    std::vector<std::string> lines;
    std::ifstream trace(folder_ / "trace.txt");
    for (std::string line; std::getline(trace, line);) lines.push_back(line);
    return lines;
  }
  std::vector<std::string> LinesNaming(const std::vector<std::string>& lines, const std::string& text) const {
    std::vector<std::string> naming;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(naming),
                 [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return naming;
  }
  std::string Entries(const std::string& first, const std::string& second) const {
    return "[Recent File List]\nFile1=" + (folder_ / first) + "\nFile2=" + (folder_ / second) + "\n";
  }

  TempFolder folder_;
  ScopedEnvironment config_{"XDG_CONFIG_HOME", (folder_ / "config").c_str()};
  ScopedEnvironment noChoice_{"ZANDREL_SETTINGS", nullptr};
};

TEST_F(SettingsOption, NoneNeverTouchesTheSettingsFolder) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed: the system calls cannot be seen";
  const std::string before = "[Recent File List]\nFile1=/elsewhere/old.zan\n";
  PlaceUserSettings(before);
  const std::string configFolder = folder_ / "config";
  // The check can see the file: without a choice the session opens it.
  EXPECT_FALSE(LinesNaming(TracedPaths({}), configFolder).empty()) << "strace did not show the settings file";
  EXPECT_TRUE(fs::remove(UserSettings() + ".lock"));
  PlaceUserSettings(before);
  struct Way {
    const char* name;
    std::vector<std::string> options;
    const char* variable;
  };
  for (const Way& way : {Way{"option", {"--settings", "none"}, nullptr}, Way{"variable", {}, "none"},
                         Way{"option over a variable", {"--settings", "none"}, "elsewhere.conf"}}) {
    SCOPED_TRACE(way.name);
    const ScopedEnvironment variable("ZANDREL_SETTINGS", way.variable);
    const std::vector<std::string> traced = TracedPaths(way.options);
    EXPECT_EQ(LinesNaming(traced, configFolder), std::vector<std::string>{});
    EXPECT_EQ(LinesNaming(traced, "elsewhere.conf"), std::vector<std::string>{});
    EXPECT_EQ(ReadText(UserSettings()), before);
    EXPECT_FALSE(fs::exists(UserSettings() + ".lock"));
  }
}

// The list serves the session that fills it, with or without a settings file.
TEST_F(SettingsOption, NoneKeepsTheListWithinTheSession) {
  const SessionRun kept = Run({});
  ASSERT_EQ(kept.exitStatus, 0) << kept.err;
  const std::vector<std::uint8_t> band = ReadFile(folder_ / "band1.pgm");
  fs::remove(folder_ / "band1.pgm");
  const SessionRun none = Run({"--settings", "none"});
  ASSERT_EQ(none.exitStatus, 0) << none.err;
  EXPECT_EQ(none.out, kept.out);
  EXPECT_EQ(none.err, "");
  EXPECT_NE(none.out.find("fileName=scene.tif"), std::string::npos) << none.out;
  EXPECT_TRUE(ReadFile(folder_ / "band1.pgm") == band);
}

TEST_F(SettingsOption, AFileOfItsOwn) {
  PlaceUserSettings("[Recent File List]\nFile1=/elsewhere/old.zan\n");
  const std::string user = ReadText(UserSettings());
  struct Way {
    const char* name;
    std::vector<std::string> options;
    const char* variable;
    std::string file;
  };
  for (const Way& way : {Way{"option", {"--settings", "own.conf"}, nullptr, "own.conf"},
                         Way{"variable", {}, "env.conf", "env.conf"},
                         Way{"option over a variable", {"--settings", "own2.conf"}, "none", "own2.conf"}}) {
    SCOPED_TRACE(way.name);
    // Relative to the working folder the program started in: the variable's too.
    const ScopedEnvironment variable("ZANDREL_SETTINGS", way.variable);
    const SessionRun run = Run(way.options);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(ReadText(folder_ / way.file), Entries("scene.tif", "saved.zan"));
    EXPECT_EQ(ReadText(UserSettings()), user);
  }
  // The next session reads the list from its file: its first entry is the scene.
  std::ofstream(folder_ / "session.txt") << "command 57616\nstate\n";
  const SessionRun again = Run({"--settings", folder_ / "own.conf"});
  ASSERT_EQ(again.exitStatus, 0) << again.err;
  EXPECT_NE(again.out.find("fileName=scene.tif"), std::string::npos) << again.out;
}

// A configuration folder that cannot be made (its parent is a file): said once, the work done,
// the status that of the work.
TEST_F(SettingsOption, UnwritableSettingsAreSaidOnce) {
  WriteFile(folder_ / "blocker", {1});
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder_ / "blocker/config").c_str());
  std::ofstream(folder_ / "session.txt") << "scene scene.tif\nscene scene.tif bands=3,2,1,0,0,0,0\n" << kScript;
  const SessionRun run = Run({});
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "zandrel: cannot lock the settings file " + (folder_ / "blocker/config/") + kSettingsName +
                         ": Not a directory; the settings are not kept\n");
  EXPECT_TRUE(fs::exists(folder_ / "band1.pgm"));
  const SessionRun none = Run({"--settings", "none"});
  EXPECT_EQ(none.exitStatus, 0) << none.err;
  EXPECT_EQ(run.out, none.out);
  // A failed write of the session's own keeps its status.
  std::ofstream(folder_ / "session.txt") << "scene scene.tif\ndump band 1 missing/band1.pgm\n";
  const SessionRun failed = Run({});
  EXPECT_EQ(failed.exitStatus, 1) << failed.err;
}

TEST_F(SettingsOption, AnEmptyChoiceIsAnError) {
  const SessionRun run = Run({"--settings", ""});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err, "zandrel: --settings needs a file, or none\n");
}

}  // namespace
}  // namespace zandrel::testing
