// Sessions played both headless (`--script`) and in the real window (`--replay --exit`): the
// screenshots, the state lines, the printed lines, the errors and the files written must be
// the same.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "tests/qt/window_test_support.h"

namespace zandrel::testing {
namespace {

// Seven short band files with a different pattern each: the loader fills the top rows.
constexpr int kBandRows = 96;
// Rows and columns of one plane: a dumped band is expected to be kSide * kSide = 4194304 bytes,
// whatever the length of the file it came from.
constexpr int kSide = 2048;

// The value is k * (c + 3r + 17) cut to a byte: band 2, row 1, column 4 gives 8 + 6 + 34 = 48. The
// factor k makes each band's picture differ, which the EveryBand case relies on.
void WriteBands(const TempFolder& folder) {
  WriteShortBands(folder, kBandRows, [](int k, int r, int c) { return static_cast<std::uint8_t>(c * k + r * 3 * k + 17 * k); });
}

// The first choice names the folder; the others are taken in the folder of the one before.
const std::string kLoad =
    "file scene/band1.raw\nfile band2.raw\nfile band3.raw\nfile band4.raw\nfile band5.raw\nfile band6.raw\n"
    "file band7.raw\nkey Ctrl+O\n";

// The whole state line expected once kLoad has run, compared as one string, so a change to any
// printed field has to be made here too. fileName is the last file chosen, not the first.
const std::string kLoadedState =
    "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=1111111 "
    "allLoaded=1 fileName=band7.raw";

// What one run left behind: its output, and the screenshots and files it wrote.
struct Outcome {
  SessionRun run;
  // In script order, so the checks can pick a screenshot by its index.
  std::vector<std::vector<std::uint8_t>> shots;
  // In the order of ReplayCase::files.
  std::vector<std::vector<std::uint8_t>> files;
  // Text of the settings file, read before Play removes the config folder.
  std::string settings;
};

struct ReplayCase {
  // Becomes the GoogleTest parameter name, so it must be unique and hold only letters, digits and
  // underscores.
  const char* name;
  std::string script;            // "SHOT.ppm" names each screenshot, numbered for each run
  std::vector<std::string> files;  // files the session writes, compared afterwards
  // May be null, when it is enough that both runs agree.
  std::function<void(const Outcome&)> check;  // what either run must show
};

// GoogleTest finds this by argument lookup and prints the name in failures instead of the struct's
// bytes.
void PrintTo(const ReplayCase& test, std::ostream* out) { *out << test.name; }

// Skips the PPM header by passing its three newlines, then compares every byte, so value can only
// stand for a grey. With "P6\n2 1\n255\n" the pixels start at byte 11.
bool AllPixels(const std::vector<std::uint8_t>& ppm, std::uint8_t value) {
  std::size_t headerEnd = 0;
  for (int newlines = 0; headerEnd < ppm.size() && newlines < 3; ++headerEnd)
    if (ppm[headerEnd] == '\n') ++newlines;
  for (std::size_t i = headerEnd; i < ppm.size(); ++i)
    if (ppm[i] != value) return false;
  // False when no pixel bytes follow the header; otherwise an empty picture would count as filled
  // with any value.
  return headerEnd < ppm.size();
}

// The size is tested first because std::equal reads prefix.size() bytes from bytes without
// checking its end.
bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::string& prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

// The script with its screenshots named PREFIX0.ppm, PREFIX1.ppm, ... in order.
std::string NameShots(const std::string& script, const std::string& prefix, std::vector<std::string>& names) {
  std::string out;
  std::size_t from = 0;
  // Numbers come from names.size(), so the caller passes an empty vector to start at 0. With
  // prefix "window-", two placeholders become window-0.ppm and window-1.ppm.
  for (std::size_t at = script.find("SHOT"); at != std::string::npos; at = script.find("SHOT", from)) {
    names.push_back(prefix + std::to_string(names.size()) + ".ppm");
    out += script.substr(from, at - from) + names.back();
    from = at + 8;  // "SHOT.ppm"
  }
  // Adds what follows the last placeholder, or the whole script if it has none.
  return out + script.substr(from);
}

// Runs the case headless or in the window and takes what it left behind out of the folder.
Outcome Play(const TempFolder& folder, const ReplayCase& test, bool inWindow) {
  std::vector<std::string> shots;
  // The screenshots stay in the folder after a run, so each kind of run needs its own prefix; with
  // a shared one, the window run could be judged by the headless run's pictures.
  const std::string script = NameShots(test.script, inWindow ? "window-" : "script-", shots);
  Outcome outcome{inWindow ? RunReplay(folder, script) : RunSession(folder, script), {}, {}, {}};
  for (const std::string& shot : shots) outcome.shots.push_back(ReadFile(folder / shot));
  for (const std::string& file : test.files) {
    outcome.files.push_back(ReadFile(folder / file));
    // Removed so that the second run has to write the file itself and does not find the first
    // run's copy.
    std::filesystem::remove(folder / file);
  }
  outcome.settings = ReadText(folder.Path() / "config" / "Local AppWizard-Generated Applications" / "Zandrel.conf");
  // Both runs must start without settings, or the recent file list of the first would show up in
  // the second. This has to come after the read above.
  std::filesystem::remove_all(folder.Path() / "config");
  return outcome;
}

// Lines of standard error that the session itself wrote: Qt may add its own.
std::vector<std::string> SessionErrors(const SessionRun& run) {
  std::vector<std::string> lines;
  std::istringstream in(run.err);
  // Keeps the lines that name the script, such as "session.txt:2: ...", which carry the script
  // line the error belongs to.
  for (std::string line; std::getline(in, line);)
    if (line.find("session.txt:") != std::string::npos) lines.push_back(line);
  return lines;
}

class ReplayTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(ReplayTest, WindowReplayMatchesHeadlessScript) {
  const ReplayCase& test = GetParam();
  TempFolder folder;
  WriteBands(folder);
  IsolateEnvironment(folder);
  // Headless first, then the window, in the same folder; Play clears the settings and the listed
  // files between them.
  const Outcome headless = Play(folder, test, false);
  const Outcome window = Play(folder, test, true);

  EXPECT_EQ(window.run.exitStatus, headless.run.exitStatus) << window.run.err;
  EXPECT_EQ(window.run.OutLines(), headless.run.OutLines());
  EXPECT_EQ(SessionErrors(window.run), SessionErrors(headless.run));
  // Must be an ASSERT: the loop below indexes the headless screenshots by the window's count.
  ASSERT_EQ(window.shots.size(), headless.shots.size());
  for (std::size_t i = 0; i < window.shots.size(); ++i) {
    // Two missing pictures would compare equal, so one side must be shown to hold something.
    EXPECT_FALSE(headless.shots[i].empty()) << "screenshot " << i;
    EXPECT_TRUE(window.shots[i] == headless.shots[i]) << "screenshot " << i << " differs";
  }
  EXPECT_EQ(window.files, headless.files);
  EXPECT_EQ(window.settings, headless.settings);
  // Calling an empty std::function throws. Both runs are checked, because two runs that are wrong
  // in the same way would still match each other.
  if (test.check) {
    test.check(headless);
    test.check(window);
  }
}

std::string EveryBand() {
  std::string script = kLoad;
  for (int k = 1; k <= 7; ++k) script += "command \"Disp B/W > Show Pic no" + std::to_string(k) + "\"\nscreenshot SHOT.ppm\n";
  return script;
}

// Built at start-up from kLoad, kLoadedState and EveryBand(), so the strings must stay defined
// above it in this file.
const ReplayCase kCases[] = {
    {"Loading", "state\n" + kLoad + "state\n", {}, [](const Outcome& outcome) {
       // One line for each of the two state commands; the load itself prints nothing. A failed
       // ASSERT leaves only this lambda, so the other run is still checked.
       ASSERT_EQ(outcome.run.OutLines().size(), 2u);
       EXPECT_EQ(outcome.run.OutLines()[1], kLoadedState);
     }},
    {"EveryBand", EveryBand(), {}, [](const Outcome& outcome) {
       ASSERT_EQ(outcome.shots.size(), 7u);
       // Compares all 21 pairs, so a command that shows the wrong band is caught even if the
       // pictures are otherwise plausible.
       for (std::size_t i = 0; i < 7; ++i)
         for (std::size_t j = i + 1; j < 7; ++j) EXPECT_NE(outcome.shots[i], outcome.shots[j]) << i << " " << j;
     }},
    {"ResetWindow", kLoad + "command 32773\ncommand \"Reset Window > ResetWindow\"\nscreenshot SHOT.ppm\n", {},
     [](const Outcome& outcome) { EXPECT_TRUE(AllPixels(outcome.shots[0], 0xFF)); }},
    {"Resize",
     kLoad + "command 32774\nsize 640 480\nscreenshot SHOT.ppm\ncommand 32774\nscreenshot SHOT.ppm\nsize 40 40\n"
             "command 32775\nscreenshot SHOT.ppm\nsize 2052 2052\ncommand 32776\nexpose 100 10 300 20\n"
             "screenshot SHOT.ppm\nsize 1 1\ncommand 32776\nscreenshot SHOT.ppm\n",
     {}, [](const Outcome& outcome) { EXPECT_TRUE(AllPixels(outcome.shots[0], 0xFF)); }},
    {"PopupShowPic4",
     kLoad + "popup 10 10 \"Disp B/W > Show Pic no4\"\nscreenshot SHOT.ppm\ncommand 32788\n"
             "command \"Disp B/W > Show Pic no4\"\nscreenshot SHOT.ppm\n",
     {}, [](const Outcome& outcome) { EXPECT_EQ(outcome.shots[0], outcome.shots[1]); }},
    {"NewAfterLoad", kLoad + "command 32777\nkey Ctrl+N\nstate\nscreenshot SHOT.ppm\ncommand 32777\nscreenshot SHOT.ppm\n", {},
     [](const Outcome& outcome) {
       ASSERT_GE(outcome.run.OutLines().size(), 3u) << outcome.run.err;
       // Ctrl+N leaves the load flags and file name as they were. The picture turns white, yet the
       // same show command afterwards draws again without a new load.
       EXPECT_EQ(outcome.run.OutLines()[2], kLoadedState);
       EXPECT_TRUE(AllPixels(outcome.shots[0], 0xFF));
       EXPECT_FALSE(AllPixels(outcome.shots[1], 0xFF));
     }},
    {"IncompleteLoadMessage", "file scene/band1.raw\nfile cancel\nkey Ctrl+O\nstate\n", {}, [](const Outcome& outcome) {
       ASSERT_FALSE(outcome.run.OutLines().empty()) << outcome.run.err;
       // The message's line break is printed as a backslash and an n, which keeps one message on
       // one output line.
       EXPECT_EQ(outcome.run.OutLines()[0],
                 "message \"You Have not Loaded All 7 Files\\n               try again\" caption=\"Error\" icon=none");
     }},
    {"MissingAnswer", "file scene/band1.raw\nkey Ctrl+O\nstate\n", {},
     [](const Outcome& outcome) {
       EXPECT_EQ(outcome.run.exitStatus, 2);
       ASSERT_EQ(SessionErrors(outcome.run).size(), 1u);
       EXPECT_NE(SessionErrors(outcome.run)[0].find("session.txt:2: a file chooser opened, but no answer is queued"),
                 std::string::npos);
     }},
    {"WrongAnswerKind", "band 3\nkey Ctrl+O\n", {},
     [](const Outcome& outcome) {
       EXPECT_EQ(outcome.run.exitStatus, 2);
       ASSERT_EQ(SessionErrors(outcome.run).size(), 1u);
       EXPECT_NE(SessionErrors(outcome.run)[0].find("session.txt:1: answer 'band' given, but a file chooser opened"),
                 std::string::npos);
     }},
    {"RefusedDialogValue",
     kLoad + "n abc\nn 2\nband 3\ncommand \"Image Processing > y=f(x) > y=(x)/n > Histogram\"\nstate\nscreenshot SHOT.ppm\n",
     {}, [](const Outcome& outcome) {
       ASSERT_FALSE(outcome.run.OutLines().empty()) << outcome.run.err;
       // rfind with position 0 is a prefix test. The refusal of "abc" is printed first; the answer
       // 2 queued after it then lets the command go on.
       EXPECT_EQ(outcome.run.OutLines()[0].rfind("refused dialog 136 ", 0), 0u);
     }},
    {"HistogramClick",
     kLoad + "band 2\ncommand \"Radiometric correction > Histogram\"\nclick 300 300\nstate\n"
             "command \"Radiometric correction > Display Picture\"\nscreenshot SHOT.ppm\n",
     {}, nullptr},
    {"KeysWithoutHandlers",
     kLoad + "command 32773\nkey Ctrl+Z\nkey Alt+Backspace\nkey Ctrl+X\nkey Shift+Delete\nkey Ctrl+C\nkey Ctrl+Insert\n"
             "key Ctrl+V\nkey Shift+Insert\nkey F6\nkey Shift+F6\nstate\nscreenshot SHOT.ppm\n",
     {}, [](const Outcome& outcome) {
       ASSERT_FALSE(outcome.run.OutLines().empty()) << outcome.run.err;
       // Looks at the last line only, so that output from the keys before the state command does
       // not matter here.
       EXPECT_EQ(outcome.run.OutLines().back(), kLoadedState);
     }},
    {"SaveWritesASessionFileAndARecentEntry", "file saved.zan\nkey Ctrl+S\nfile cancel\nkey Ctrl+S\n", {"saved.zan"},
     [](const Outcome& outcome) {
       ASSERT_EQ(outcome.files.size(), 1u);
       const std::string saved(outcome.files[0].begin(), outcome.files[0].end());
       EXPECT_EQ(saved.rfind("# Zandrel session", 0), 0u) << saved;
       // The script gives a relative name but the entry must hold a full path. The temporary
       // folder's name varies, so only the two ends of the path are tested.
       EXPECT_NE(outcome.settings.find("File1=/"), std::string::npos) << outcome.settings;
       EXPECT_NE(outcome.settings.find("/saved.zan\n"), std::string::npos) << outcome.settings;
     }},
};

INSTANTIATE_TEST_SUITE_P(Sessions, ReplayTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<ReplayCase>& info) { return std::string(info.param.name); });

// The printed page is not the same file headless and in the window, only a PDF in both.
TEST(ReplayPrint, BothWriteAPdfPage) {
  TempFolder folder;
  IsolateEnvironment(folder);
  // The cancelled first print must not end the session: the second Ctrl+P still takes its own
  // answer and writes the page.
  const SessionRun headless = RunSession(folder, "file cancel\nkey Ctrl+P\nfile script.pdf\nkey Ctrl+P\n");
  const SessionRun window = RunReplay(folder, "file cancel\nkey Ctrl+P\nfile window.pdf\nkey Ctrl+P\n");
  ASSERT_EQ(headless.exitStatus, 0) << headless.err;
  ASSERT_EQ(window.exitStatus, 0) << window.err;
  EXPECT_TRUE(StartsWith(ReadFile(folder / "script.pdf"), "%PDF"));
  EXPECT_TRUE(StartsWith(ReadFile(folder / "window.pdf"), "%PDF"));
}

// Started with a file name: the file is the document, the planes stay black.
TEST(ReplayCommandLineFile, OpensTheFileWithBlackPlanes) {
  TempFolder folder;
  // Eight rows of 200, so a file wrongly read into a plane would show up as bytes that are not
  // zero.
  WriteFile(folder / "scene.dat", std::vector<std::uint8_t>(kSide * 8, 200));
  IsolateEnvironment(folder);
  const std::string script = "state\ndump band 1 band1.out\ndump band 7 band7.out\ncommand 32773\nscreenshot shot.ppm\n";
  for (const bool inWindow : {false, true}) {
    const SessionRun run = inWindow ? RunReplay(folder, script, {"scene.dat"}) : RunSession(folder, script, {"scene.dat"});
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    for (const char* dump : {"band1.out", "band7.out"}) {
      const std::vector<std::uint8_t> plane = ReadFile(folder / dump);
      EXPECT_EQ(plane.size(), static_cast<std::size_t>(kSide) * kSide);
      // An empty dump would pass this count with 0 equal to 0, which is why the size is checked as
      // well.
      EXPECT_EQ(std::count(plane.begin(), plane.end(), 0), static_cast<std::ptrdiff_t>(plane.size())) << dump;
    }
    const Picture shot = ReadPpm(folder / "shot.ppm");
    EXPECT_EQ(shot.At(2, 2), 0u);
    EXPECT_EQ(shot.At(1001, 801), 0u);
    // The white corner tells a black plane drawn in the window from a screenshot that is black all
    // over.
    EXPECT_EQ(shot.At(0, 0), 0xFFFFFFu);
    const std::string settings =
        ReadText(folder.Path() / "config" / "Local AppWizard-Generated Applications" / "Zandrel.conf");
    // Compares the whole file: a single entry, with the relative argument stored as a full path.
    EXPECT_EQ(settings, "[Recent File List]\nFile1=" + (folder / "scene.dat") + "\n") << (inWindow ? "window" : "script");
    std::filesystem::remove_all(folder.Path() / "config");
  }
}

// On a scaled screen the client area is in device pixels: a replay's screenshots equal the
// headless ones of the same size, and clicks land on the same device pixels. The sizes are
// ones that a whole number of logical pixels gives at both scales.
TEST(ReplayAtScale, ScreenshotsAndClicksInDevicePixels) {
  TempFolder folder;
  WriteBands(folder);
  IsolateEnvironment(folder);
  // 600 by 402 device pixels is 400 by 268 logical at scale 1.5 and 300 by 201 at scale 2. The
  // click at x = 301 falls between logical pixels at both scales.
  const std::string script =
      kLoad + "command 32775\nscreenshot shot0.ppm\nsize 600 402\n"
              "channels 3 2 1\ncommand 32856\nscreenshot shot1.ppm\nband 2\ncommand 32808\nclick 301 300\nstate\n"
              "command 32809\nscreenshot shot2.ppm\n";
  const SessionRun headless = RunSession(folder, script);
  ASSERT_EQ(headless.exitStatus, 0) << headless.err;
  std::vector<std::vector<std::uint8_t>> expected;
  // Read into memory now, because the window runs below write their screenshots under the same
  // names.
  for (const char* shot : {"shot0.ppm", "shot1.ppm", "shot2.ppm"}) expected.push_back(ReadFile(folder / shot));
  for (const char* scale : {"1.5", "2"}) {
    SCOPED_TRACE(scale);
    ::setenv("QT_SCALE_FACTOR", scale, 1);
    // The scale is set just for this run; left set, it would reach later tests in the same
    // process.
    const SessionRun window = RunReplay(folder, script);
    ::unsetenv("QT_SCALE_FACTOR");
    EXPECT_EQ(window.exitStatus, 0) << window.err;
    // Includes the state line printed after the click, so a click landing on another device pixel
    // can show here as well as in shot2.ppm.
    EXPECT_EQ(window.OutLines(), headless.OutLines());
    const char* shots[] = {"shot0.ppm", "shot1.ppm", "shot2.ppm"};
    for (std::size_t i = 0; i < std::size(shots); ++i) {
      EXPECT_FALSE(expected[i].empty());
      EXPECT_TRUE(ReadFile(folder / shots[i]) == expected[i]) << shots[i] << " differs";
    }
  }
}

}  // namespace
}  // namespace zandrel::testing
