// The recent-file list in the settings file: most recent first, no duplicates, four at most,
// kept between runs, full paths; the file changes only when the list does, keeps every line
// the list does not own, and loses no entry when sessions interleave.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "platform/settings_file.h"
#include "tests/session_support.h"
#include "tests/support/piped_session.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

constexpr int kListSize = 4;
constexpr const char* kSettingsName = "Local AppWizard-Generated Applications/Zandrel.conf";

struct ListCase {
  const char* name;
  std::string before;  // the file before, or "-" for none
  std::vector<std::string> added;
  std::string after;  // the file after
};

void PrintTo(const ListCase& test, std::ostream* out) { *out << test.name; }

const ListCase kListCases[] = {
    {"FirstEntryMakesTheFile", "-", {"/a"}, "[Recent File List]\nFile1=/a\n"},
    {"MostRecentFirst", "-", {"/a", "/b", "/c"}, "[Recent File List]\nFile1=/c\nFile2=/b\nFile3=/a\n"},
    {"AgainMovesToTheFront", "-", {"/a", "/b", "/c", "/a"}, "[Recent File List]\nFile1=/a\nFile2=/c\nFile3=/b\n"},
    {"FourAtMost", "-", {"/a", "/b", "/c", "/d", "/e"},
     "[Recent File List]\nFile1=/e\nFile2=/d\nFile3=/c\nFile4=/b\n"},
    {"PathsAreMadeFull", "-", {"/x/./y/../z.dat"}, "[Recent File List]\nFile1=/x/z.dat\n"},
    {"OtherSectionsAndKeysKept",
     "; written by hand\n[Settings]\nzoom=2\n[Recent File List]\nFile1=/old\nNote=keep\n[Other]\nFile1=not ours\n",
     {"/new"},
     "; written by hand\n[Settings]\nzoom=2\n[Recent File List]\nFile1=/new\nFile2=/old\nNote=keep\n[Other]\n"
     "File1=not ours\n"},
    {"KeysPastTheListKept", "[Recent File List]\nFile2=/two\nFile9=/nine\n", {"/one"},
     "[Recent File List]\nFile1=/one\nFile2=/two\nFile9=/nine\n"},
    {"SectionAddedWhenMissing", "[Settings]\nzoom=2", {"/a"}, "[Settings]\nzoom=2\n[Recent File List]\nFile1=/a\n"},
    {"HandEditedEntriesRead", "[ Recent File List ]\r\n File3 = /c\r\nFile1=/a\r\n", {"/b"},
     "[ Recent File List ]\r\nFile1=/b\nFile2=/a\nFile3=/c\n"},
    {"AddingTheFirstAgainChangesNothing", "[Recent File List]\nFile1=/a\nFile2=/b\n# mine\n", {"/a", "/a"},
     "[Recent File List]\nFile1=/a\nFile2=/b\n# mine\n"},
    {"LineBreakInANameLeftOut", "-", {"/a\nFile2=/b"}, "-"},
};

class RecentFiles : public ::testing::TestWithParam<ListCase> {};

TEST_P(RecentFiles, FileAfterTheAdds) {
  const ListCase& test = GetParam();
  TempFolder folder;
  const std::string path = folder / "settings.conf";
  if (test.before != "-") std::ofstream(path, std::ios::binary) << test.before;
  RecentFileList list(path, kListSize);
  for (const std::string& added : test.added) EXPECT_TRUE(list.Add(added));
  EXPECT_EQ(std::filesystem::exists(path) ? ReadText(path) : std::string("-"), test.after);
  // The next run reads what this one left.
  EXPECT_EQ(RecentFileList(path, kListSize).Entries(), ReadRecentFiles(test.after, kListSize));
  EXPECT_EQ(list.Entries(), ReadRecentFiles(test.after, kListSize));
}

INSTANTIATE_TEST_SUITE_P(Settings, RecentFiles, ::testing::ValuesIn(kListCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two sessions started with the same list; each adds after the other did: nothing is lost.
TEST(RecentFileSessions, InterleavedSessionsLoseNoEntry) {
  TempFolder folder;
  const std::string path = folder / "settings.conf";
  std::ofstream(path) << "[Recent File List]\nFile1=/start\n";
  RecentFileList early(path, kListSize);
  RecentFileList late(path, kListSize);
  ASSERT_TRUE(late.Add("/late"));
  ASSERT_TRUE(early.Add("/early"));
  ASSERT_TRUE(late.Add("/late again"));
  const std::vector<std::string> expected = {"/late again", "/early", "/late", "/start"};
  EXPECT_EQ(RecentFileList(path, kListSize).Entries(), expected);
  EXPECT_EQ(late.Entries(), expected);
}

// Processes adding at the same moment: the lock makes each change see the one before.
TEST(RecentFileSessions, SimultaneousProcessesLoseNoEntry) {
  TempFolder folder;
  const std::string path = folder / "settings.conf";
  int start[2];
  ASSERT_EQ(::pipe(start), 0);
  std::vector<pid_t> children;
  for (int i = 0; i < kListSize; ++i) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(start[1]);
      char go = 0;
      if (::read(start[0], &go, 1) != 0) ::_exit(3);  // the parent's close starts everyone at once
      RecentFileList list(path, kListSize);
      ::_exit(list.Add("/process" + std::to_string(i)) ? 0 : 1);
    }
    children.push_back(child);
  }
  ::close(start[0]);
  ::close(start[1]);
  for (const pid_t child : children) {
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  std::vector<std::string> entries = RecentFileList(path, kListSize).Entries();
  std::sort(entries.begin(), entries.end());
  EXPECT_EQ(entries, (std::vector<std::string>{"/process0", "/process1", "/process2", "/process3"}));
}

// Whole runs of the program, with the settings in the test's own folder.
class RecentFileRuns : public ::testing::Test {
 protected:
  std::string Settings() const { return folder_ / ("config/" + std::string(kSettingsName)); }

  TempFolder folder_;
  ScopedEnvironment config_{"XDG_CONFIG_HOME", (folder_ / "config").c_str()};
};

// A run that opens and saves nothing leaves the file as it was, to the byte and the time stamp.
TEST_F(RecentFileRuns, RunThatOpensNothingLeavesTheFileAlone) {
  const std::string text = "[Recent File List]\nFile1=/somewhere/a.zan\n[Mine]\nkey=value\n";
  std::filesystem::create_directories(std::filesystem::path(Settings()).parent_path());
  std::ofstream(Settings(), std::ios::binary) << text;
  const struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, Settings().c_str(), past, 0), 0);
  for (const std::string& script : {std::string("state\n"), std::string("file cancel\nkey Ctrl+S\nfile cancel\nkey Ctrl+O\n"),
                                    std::string("file missing.zan\nkey Ctrl+P\nsize 0 0\n")}) {
    const SessionRun run = RunSession(folder_, script);
    EXPECT_NE(run.exitStatus, 1) << run.err;
    EXPECT_EQ(ReadText(Settings()), text) << script;
    struct stat status {};
    ASSERT_EQ(::stat(Settings().c_str(), &status), 0);
    EXPECT_EQ(status.st_mtim.tv_sec, past[1].tv_sec) << script;
  }
  EXPECT_FALSE(std::filesystem::exists(Settings() + ".lock")) << "nothing was even locked";
}

// A document named relatively on the command line, then a save under a relative name: both
// entries are full paths.
TEST_F(RecentFileRuns, RelativeNamesBecomeFullPaths) {
  WriteFile(folder_ / "scene.dat", {1, 2, 3});
  SessionRun run = RunSession(folder_, "file saved.zan\nkey Ctrl+S\n", {"scene.dat"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadText(Settings()),
            "[Recent File List]\nFile1=" + (folder_ / "saved.zan") + "\nFile2=" + (folder_ / "scene.dat") + "\n");
  // The next run keeps them and puts its own in front.
  run = RunSession(folder_, "file other.zan\nkey Ctrl+S\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(RecentFileList(Settings(), kListSize).Entries(),
            (std::vector<std::string>{folder_ / "other.zan", folder_ / "saved.zan", folder_ / "scene.dat"}));
}

// A session that started earlier and ends later keeps what another session added meanwhile.
TEST_F(RecentFileRuns, LaterEndingSessionKeepsTheOtherSessionsEntry) {
  // The first session waits on its standard input while the second one runs; its state line
  // says that it has started (and read the settings).
  PipedSession first(folder_);
  first.Send("state\n");
  const std::string line = first.Receive();
  EXPECT_TRUE(line.starts_with("state ")) << line;
  const SessionRun second = RunSession(folder_, "file second.zan\nkey Ctrl+S\n");
  ASSERT_EQ(second.exitStatus, 0) << second.err;
  first.Send("file first.zan\nkey Ctrl+S\n");
  ASSERT_EQ(first.Finish(), 0);
  EXPECT_EQ(RecentFileList(Settings(), kListSize).Entries(),
            (std::vector<std::string>{folder_ / "first.zan", folder_ / "second.zan"}));
}

}  // namespace
}  // namespace zandrel::testing
