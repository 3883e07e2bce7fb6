// Recording into the very file that is replayed: the replay reads the old script to its end,
// and the file then holds the new recording.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/qt/window_test_support.h"

namespace zandrel::testing {
namespace {

TEST(RecordIntoReplay, ReplayReadsTheOldScriptAndTheFileHoldsTheNewRecording) {
  TempFolder folder;
  IsolateEnvironment(folder);
  const SessionRun run = RunReplay(folder, "state\ncommand 32773\nstate\ncommand 32774\nstate\n", {"--record", "session.txt"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return line.starts_with("state "); }), 3)
      << run.out;
  std::ifstream in(folder / "session.txt", std::ios::binary);
  const std::string recorded((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t headerEnd = recorded.find('\n');
  ASSERT_NE(headerEnd, std::string::npos) << recorded;
  EXPECT_TRUE(recorded.starts_with("# Recorded ")) << recorded;
  EXPECT_EQ(recorded.substr(headerEnd + 1), "command \"Disp B/W > Show Pic no1\"\ncommand \"Disp B/W > Show Pic no2\"\n");
}

}  // namespace
}  // namespace zandrel::testing
