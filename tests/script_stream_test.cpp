// Session scripts as streams: a file is checked whole before anything runs, standard input
// runs line by line as it arrives (a program can talk to a session through a pipe), memory
// stays flat however long the script, long lines are refused and quoted short, a byte-order
// mark is skipped, and a closed standard output does not stop the later dumps.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "session/session_script.h"
#include "session/session_script_reader.h"
#include "tests/session_support.h"
#include "tests/support/piped_session.h"

namespace zandrel::testing {
namespace {

const std::string kFreshState =
    "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=0000000 "
    "allLoaded=0 fileName=\"\"";
constexpr std::size_t kMaxLine = ScriptLineReader::kMaxLineBytes;


// A driver writes a line, reads what it printed, and only then writes the next.
TEST(ScriptStream, StandardInputIsADialogue) {
  TempFolder folder;
  PipedSession session(folder);
  session.Send("state\n");
  EXPECT_EQ(session.Receive(), kFreshState);
  session.Send("file cancel\nkey Ctrl+O\n");
  EXPECT_EQ(session.Receive(),
            "message \"You Have not Loaded All 7 Files\\n               try again\" caption=\"Error\" icon=none");
  session.Send("size 10 10\n# a comment\n\nstate\n");
  EXPECT_EQ(session.Receive(), kFreshState);
  EXPECT_EQ(session.Finish(), 0);
}

// From a pipe, a malformed line can only be found when it arrives: what came before has run.
TEST(ScriptStream, MalformedLineFromAPipeEndsTheSessionWhereItStands) {
  TempFolder folder;
  PipedSession session(folder);
  session.Send("state\nsize 0 1\nstate\n");
  EXPECT_EQ(session.Receive(), kFreshState);
  EXPECT_EQ(session.Receive(), "");
  EXPECT_EQ(session.Finish(), 2);
}

// Two million events, read twice (checked, then run): the largest resident set is that of a
// short script, give or take a few megabytes.
TEST(ScriptStream, MemoryDoesNotGrowWithTheScript) {
  TempFolder folder;
  std::string lines;
  for (int i = 0; i < 1000; ++i) lines += "expose 0 0 1 1\n";
  const auto run = [&](int thousands) {
    {
      std::ofstream script(folder / "long.txt", std::ios::binary);
      for (int i = 0; i < thousands; ++i) script << lines;
      script << "state\n";
    }
    // The sanitizer's quarantine of freed blocks would count as growth: keep it small.
    return RunProgram(folder, {"--script", "long.txt"}, "", [] {
      const char* options = std::getenv("ASAN_OPTIONS");
      const std::string more = std::string(options != nullptr ? options : "") + ":quarantine_size_mb=1";
      ::setenv("ASAN_OPTIONS", more.c_str(), 1);
    });
  };
  const SessionRun small = run(1);
  const SessionRun large = run(2000);
  ASSERT_EQ(small.exitStatus, 0) << small.err;
  ASSERT_EQ(large.exitStatus, 0) << large.err;
  EXPECT_EQ(large.OutLines(), std::vector<std::string>{kFreshState});
  constexpr long kSlackKb = 8 * 1024;
  EXPECT_LT(large.peakMemoryKb, small.peakMemoryKb + kSlackKb)
      << "short script " << small.peakMemoryKb << " KB, long script " << large.peakMemoryKb << " KB";
}

struct LineCase {
  const char* name;
  std::string script;
  int exitStatus;
  std::string err;  // standard error, NAME: standing for "session.txt:"
  std::vector<std::string> out;
};

void PrintTo(const LineCase& test, std::ostream* out) { *out << test.name; }

const std::string kLongWord = "jump" + std::string(1000, 'y');
// 201 bytes of two-byte characters after one ASCII letter: the cut falls inside a character.
const std::string kUnicodeWord = "j" + [] {
  std::string text;
  for (int i = 0; i < 150; ++i) text += "\xC3\xA9";
  return text;
}();

const LineCase kLineCases[] = {
    {"ByteOrderMarkSkipped", "\xEF\xBB\xBFstate\n", 0, "", {kFreshState}},
    {"ByteOrderMarkOnlyAtTheStart", "state\n\xEF\xBB\xBFstate\n", 2, "NAME:2: unknown event or answer '\xEF\xBB\xBFstate'\n", {}},
    {"LongestLineAccepted", "# " + std::string(kMaxLine - 2, 'c') + "\nstate\n", 0, "", {kFreshState}},
    {"LineOverTheLimit", "state\n# " + std::string(kMaxLine - 1, 'c') + "\nstate\n", 2,
     "NAME:2: the line is longer than 1048576 bytes\n", {}},
    {"LastLineOverTheLimitWithoutLineFeed", "state\n" + std::string(kMaxLine + 5, 'c'), 2,
     "NAME:2: the line is longer than 1048576 bytes\n", {}},
    {"LongWordQuotedShort", kLongWord + "\n", 2, "NAME:1: unknown event or answer '" + kLongWord.substr(0, 200) + "...'\n",
     {}},
    {"CutAtACharacter", kUnicodeWord + "\n", 2, "NAME:1: unknown event or answer '" + kUnicodeWord.substr(0, 199) + "...'\n",
     {}},
    {"LongPathQuotedShort", "dump result missing/" + std::string(300, 'p') + "\n", 1,
     "NAME:1: cannot write missing/" + std::string(192, 'p') + "...: No such file or directory\n", {}},
    {"AnswersQueueIsBounded", [] {
       std::string text;
       for (int i = 0; i < 100001; ++i) text += "file cancel\n";
       return text;
     }(), 2, "NAME:100001: more than 100000 answers are queued ahead of the modal UI that takes them\n", {}},
};

class ScriptLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(ScriptLines, AsTheReaderTakesThem) {
  const LineCase& test = GetParam();
  TempFolder folder;
  const SessionRun run = RunSession(folder, test.script);
  std::string err = test.err;
  if (const std::size_t at = err.find("NAME:"); at != std::string::npos) err.replace(at, 5, folder / "session.txt:");
  EXPECT_EQ(run.exitStatus, test.exitStatus);
  EXPECT_EQ(run.err, err);
  EXPECT_EQ(run.OutLines(), test.out);
}

INSTANTIATE_TEST_SUITE_P(ScriptStream, ScriptLines, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A script on standard input that is a file is checked whole before it runs, both times from where
// the input stood when the session started (a shell may have read lines before it), its byte-order
// mark skipped each time.
TEST(ScriptStream, StandardInputFileIsReadFromWhereItStands) {
  const std::string before = "band 9\n";  // would end the session with an error
  TempFolder folder;
  const SessionRun run = RunProgram(folder, {"--script", "-"}, before + "\xEF\xBB\xBFstate\nstate\n",
                                    [&] { ::lseek(STDIN_FILENO, static_cast<off_t>(before.size()), SEEK_SET); });
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{kFreshState, kFreshState}));
}

// `zandrel --script FILE | head -1`: the session goes on, says once that printing failed, still
// writes the dumps that follow, and ends with status 1.
TEST(ScriptStream, ClosedStandardOutputStillWritesTheDumps) {
  TempFolder folder;
  std::string script;
  for (int i = 0; i < 2000; ++i) script += "state\n";  // more than a pipe holds
  script += "dump result after.raw\nstate\n";
  std::ofstream(folder / "session.txt") << script;
  int out[2];
  ASSERT_EQ(::pipe(out), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
    ::dup2(out[1], 1);
    ::close(out[0]);
    const int err = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(err, 2);
    ::execl(ZANDREL_BINARY, ZANDREL_BINARY, "--script", "session.txt", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(out[1]);
  char first[16];
  ASSERT_GT(::read(out[0], first, sizeof first), 0);
  ::close(out[0]);  // as head does after its line
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(folder / "after.raw").size(), 2048u * 2048u);
  const std::vector<std::uint8_t> err = ReadFile(folder / "stderr.txt");
  EXPECT_EQ(std::string(err.begin(), err.end()),
            "zandrel: cannot write to standard output: Broken pipe; the session goes on without printing\n");
}

// The reader on its own: every split of the bytes gives the same lines.
TEST(ScriptLineReader, LinesDoNotDependOnHowTheBytesArrive) {
  const std::string text = "\xEF\xBB\xBF" "first\n\nthird line\r\n# four\nlast without a line feed";
  const std::vector<std::string> expected = {"first", "", "third line\r", "# four", "last without a line feed"};
  for (std::size_t chunk = 1; chunk <= text.size(); ++chunk) {
    MemoryScript source(text, chunk);
    ScriptLineReader reader(source);
    std::vector<std::string> lines;
    std::string line;
    while (reader.Next(line) == ScriptLineReader::Result::Line) {
      lines.push_back(line);
      EXPECT_EQ(reader.LineNumber(), static_cast<int>(lines.size()));
    }
    EXPECT_EQ(lines, expected) << "read " << chunk << " bytes at a time";
  }
}

}  // namespace
}  // namespace zandrel::testing
