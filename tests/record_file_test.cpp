// The record file of `--record`: an old recording is replaced only once the window has started,
// completed events reach the file at once, and a write that fails is cut back to the last
// complete line; a window that cannot start leaves the old recording as it was.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <string>

#include "session/session_recorder.h"
#include "session/session_script.h"
#include "tests/session_support.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

const std::string kOldRecording = "# Recorded 2024-05-01T09:30:00Z with zandrel 0.1.0\ncommand 32773\nclick 5 5\n";
const std::string kHeader = "# Recorded 2025-01-01T00:00:00Z with zandrel 0.1.0\n";

// Runs body in a child process under a file-size limit; gives the child's exit status.
int InChildWithFileSizeLimit(rlim_t bytes, const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) {
    const struct rlimit limit = {bytes, bytes};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

TEST(RecordFile, OldRecordingReplacedOnlyAtBeginThenEveryWriteIsInTheFile) {
  TempFolder folder;
  const std::string path = folder / "out.txt";
  std::ofstream(path, std::ios::binary) << kOldRecording;
  RecordFile file;
  std::string error;
  ASSERT_TRUE(file.Open(path, error)) << error;
  ASSERT_TRUE(file.Write(kHeader, error)) << error;
  EXPECT_EQ(ReadText(path), kOldRecording) << "the window has not started yet";
  ASSERT_TRUE(file.Begin(error)) << error;
  EXPECT_EQ(ReadText(path), kHeader);
  ASSERT_TRUE(file.Write("key Ctrl+O\n", error)) << error;
  // Read while the file is still open: a killed session keeps it.
  EXPECT_EQ(ReadText(path), kHeader + "key Ctrl+O\n");
  EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
}

// Past the file-size limit half way through an event's lines: the file ends with the event
// before, the failure is told once, and nothing more is written.
TEST(RecordFile, FailedWriteIsCutBackToTheLastCompleteLine) {
  TempFolder folder;
  const std::string path = folder / "out.txt";
  const std::string group = "band 2\ncommand \"Radiometric correction > Histogram\"\n";
  const rlim_t limit = kHeader.size() + 3 * group.size() + group.size() / 2;
  const int status = InChildWithFileSizeLimit(limit, [&] {
    RecordFile file;
    std::string error;
    if (!file.Open(path, error) || !file.Write(kHeader, error) || !file.Begin(error)) return 10;
    int written = 0;
    while (file.Write(group, error)) ++written;
    if (written != 3) return 11;
    if (error.find("File too large") == std::string::npos || error.find("cut back") == std::string::npos) return 12;
    std::string later = "untouched";
    if (file.Write(group, later) || later != "untouched") return 13;
    return 0;
  });
  ASSERT_EQ(status, 0);
  const std::string left = ReadText(path);
  EXPECT_EQ(left, kHeader + group + group + group);
  const ParsedScript parsed = ParseSessionScript(left);
  EXPECT_FALSE(parsed.error);
  EXPECT_EQ(parsed.lines.size(), 6u);
}

// The recording cannot be put in place when the window starts: the old one stays.
TEST(RecordFile, FailedBeginKeepsTheOldRecording) {
  TempFolder folder;
  const std::string path = folder / "out.txt";
  std::ofstream(path, std::ios::binary) << kOldRecording;
  const int status = InChildWithFileSizeLimit(10, [&] {
    RecordFile file;
    std::string error;
    if (!file.Open(path, error) || !file.Write(kHeader, error)) return 10;
    if (file.Begin(error) || error.find("File too large") == std::string::npos) return 11;
    return file.Write("click 1 1\n", error) ? 12 : 0;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(ReadText(path), kOldRecording);
  EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
}

// No display: the program says why it cannot open the window, and the old recording (even when
// it is also the script to replay) is left as it was.
TEST(RecordStartFailure, NoDisplayKeepsTheOldRecording) {
  TempFolder folder;
  std::ofstream(folder / "old.txt", std::ios::binary) << kOldRecording;
  const std::vector<std::vector<std::string>> commands = {
      {"--record", "old.txt"}, {"--replay", "old.txt", "--record", "old.txt", "--exit"}};
  for (const auto& args : commands) {
    const SessionRun run = RunProgram(folder, args, "", [] {
      ::unsetenv("DISPLAY");
      ::unsetenv("WAYLAND_DISPLAY");
      ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    });
    EXPECT_TRUE(run.exitStatus == 1 || run.exitStatus == 2) << "status " << run.exitStatus << ": " << run.err;
    EXPECT_NE(run.err.find("zandrel: "), std::string::npos) << run.err;
    EXPECT_EQ(ReadText(folder / "old.txt"), kOldRecording);
    EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zandrel::testing
