// Session scripts: the state line, the printed lines, the error classes and their exit status,
// menu paths, quoting, dumps and screenshots, and where the script comes from.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "app/zandrel_view.h"
#include "res/resource_ids.h"
#include "document/zandrel_doc.h"
#include "session/session_script.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

// Compared as one whole output line, so the field order and spacing matter too. The loaded field
// has seven digits, one per band. It must stay above kErrorCases: both are built at start-up in
// the order written, and the table copies this string.
const std::string kFreshState =
    "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=0000000 "
    "allLoaded=0 fileName=\"\"";

// The answer is queued before the key that opens the chooser, because an opening chooser takes an
// answer that is already waiting. The second state line equals the first, so a cancelled load
// changes nothing that the line shows.
TEST(SessionScript, FreshSessionStateAndCancelledLoad) {
  TempFolder folder;
  const SessionRun run = RunSession(folder, "state\nfile cancel\nkey Ctrl+O\nstate\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The line break inside the message is expected as a backslash and an n, which keeps one message
  // on one output line.
  const std::vector<std::string> expected = {
      "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=0000000 "
      "allLoaded=0 fileName=\"\"",
      "message \"You Have not Loaded All 7 Files\\n               try again\" caption=\"Error\" icon=none",
      "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 loaded=0000000 "
      "allLoaded=0 fileName=\"\"",
  };
  EXPECT_EQ(run.OutLines(), expected);
}

// Status 2 stands for a fault in the script or its answers, status 1 for an output that could not
// be written.
struct ErrorCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
  // but letters and digits.
  const char* name;
  // A std::string and not a C string, because the NulByte case carries a zero byte in the middle
  // of its text.
  std::string script;
  int exitStatus;
  int line;
  const char* what;  // a part of the message that names the fault
  // What was printed before the fault. It stays empty for a fault found while reading, even when a
  // good state line comes first, as in NotAnInteger.
  std::vector<std::string> out;
};

// GoogleTest finds this by the argument's type and prints the name on a failure; without it the
// struct would be shown as raw bytes.
void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.name; }

// Cases that expect kFreshState fail while running, after a state line has printed. In
// UnwritableDump the state line after the failed dump must not appear, so the run stops at the
// first fault. NulByte passes its length, 13, since a string built from the literal alone would
// end at the zero byte and lose the fault.
const ErrorCase kErrorCases[] = {
    {"MalformedSize", "size 10\n", 2, 1, "expected size W H", {}},
    {"NotAnInteger", "state\nclick a 5\n", 2, 2, "X must be an integer", {}},
    {"UnknownEvent", "\n# a comment\n   \njump 1 2\n", 2, 4, "unknown event or answer 'jump'", {}},
    {"ExtraToken", "state now\n", 2, 1, "state takes nothing after it", {}},
    {"UnknownCommandNumber", "command 12345\n", 2, 1, "unknown command number 12345", {}},
    {"CommandNumberZero", "command 0\n", 2, 1, "unknown command number 0", {}},
    {"UnknownMenuPath", "command \"File > Nope\"\n", 2, 1, "unknown menu path \"File > Nope\"", {}},
    {"PopupItemIsNoCommand", "command \"Image Processing > Invert\"\n", 2, 1, "unknown menu path", {}},
    {"PopupPathOfTheMenuBar", "popup 1 1 \"File > Open...\"\n", 2, 1, "unknown menu path", {}},
    {"NoAnswerQueued", "state\nkey Ctrl+O\n", 2, 2, "no answer is queued", {kFreshState}},
    {"AnswerOfTheWrongKind", "band 3\nkey Ctrl+O\n", 2, 1, "answer 'band' given, but a file chooser opened", {}},
    {"AnswersLeftUnused", "file cancel\nstate\n", 2, 1, "never used", {kFreshState}},
    {"SizeZero", "size 0 10\n", 2, 1, "1 to 8192", {}},
    {"SizeAboveTheLimit", "size 800 8193\n", 2, 1, "1 to 8192", {}},
    {"SizeNegative", "size -4 10\n", 2, 1, "1 to 8192", {}},
    {"UnknownKey", "key Ctrl+Q\n", 2, 1, "not a key of the accelerator table", {}},
    {"UnclosedQuote", "command \"File > Open...\n", 2, 1, "not closed", {}},
    {"UnknownEscape", "command \"File\\t> Open...\"\n", 2, 1, "unknown escape \\t", {}},
    {"NulByte", std::string("state\nsta\0te\n", 13), 2, 2, "NUL", {}},
    {"DumpBandOutOfRange", "dump band 8 x.raw\n", 2, 1, "the band must be 1 to 7", {}},
    {"ScreenshotFormat", "screenshot x.bmp\n", 2, 1, ".ppm or .png", {}},
    // The script is read whole before anything runs: a late error prints nothing.
    {"ErrorBeforeAnythingRuns", "state\ncommand 32773\nsize 0 0\n", 2, 3, "1 to 8192", {}},
    {"UnwritableDump", "state\ndump result missing-folder/x.raw\nstate\n", 1, 2, "cannot write missing-folder/x.raw",
     {kFreshState}},
    {"DumpIntoAFolder", "dump band 2 .\n", 1, 1, "cannot write .", {}},
    {"UnwritableScreenshot", "screenshot missing-folder/x.ppm\n", 1, 1, "cannot write", {}},
    {"UnwritablePng", "screenshot missing-folder/x.png\n", 1, 1, "cannot write", {}},
};

class ScriptErrors : public ::testing::TestWithParam<ErrorCase> {};

// Checks the status, the place, the wording and the output together, so a case fails if the right
// message comes with the wrong line or with extra output.
TEST_P(ScriptErrors, FileLineAndExitStatus) {
  const ErrorCase& c = GetParam();
  TempFolder folder;
  const SessionRun run = RunSession(folder, c.script);
  EXPECT_EQ(run.exitStatus, c.exitStatus) << run.err;
  const std::string prefix = folder / "session.txt" + ":" + std::to_string(c.line) + ": ";
  // rfind with position 0 can match nowhere but at the start, so this is a starts-with test.
  EXPECT_EQ(run.err.rfind(prefix, 0), 0u) << run.err;
  EXPECT_NE(run.err.find(c.what), std::string::npos) << run.err;
  // One newline means one message: the first fault ends the report.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_EQ(run.OutLines(), c.out);
}

INSTANTIATE_TEST_SUITE_P(SessionScript, ScriptErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Tries the upper and the lower limit in both directions. The second size replaces the first, so
// the screenshot is 1 wide and 8192 high.
TEST(SessionScript, SizesAtTheLimitsAreAccepted) {
  TempFolder folder;
  const SessionRun run = RunSession(folder, "size 8192 1\nsize 1 8192\nscreenshot tall.ppm\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const Picture picture = ReadPpm(folder / "tall.ppm");
  EXPECT_EQ(picture.width, 1);
  EXPECT_EQ(picture.height, 8192);
}

struct PathCase {
  const char* event;
  unsigned command;  // 0: an unknown path
};

// The scripts are parsed and not run, so even Exit can be tried here. The cases show that letter
// case and inner spaces of a menu name count, while spaces around the > do not. Text after a tab
// in the menu, such as Ctrl+O, is not part of the path. A popup path starts below the popup's own
// title, so ResetWindow matches and Menu 0 > ResetWindow does not.
TEST(SessionScript, MenuPathAndKeyMatching) {
  const PathCase cases[] = {
      {"command \"File > Open...\"", ID_FILE_OPEN},
      {"command \"&File > &Open...\"", ID_FILE_OPEN},
      {"command \"File > &Open...\"", ID_FILE_OPEN},
      {"command \" File  >  Open... \"", ID_FILE_OPEN},
      {"command \"File > Exit\"", ID_APP_EXIT},
      {"command \"File > E&xit\"", ID_APP_EXIT},
      {"command \"file > open...\"", 0},
      {"command \"File > Open\"", 0},
      {"command \"File > Open...\tCtrl+O\"", 0},
      {"command \"Image Processing > Contrast Enhancement > Histogram & Calculations\"", ID_CONTRAST_HISTOGRAM},
      {"command \"Image Processing > Contrast Enhancement > Histogram  Calculations\"", 0},
      {"command \"Image Processing > Filters > Weighted  Median > Histogram\"", ID_FILTER_WEIGHTED_MEDIAN},
      {"command \"Image Processing > Filters > Weighted Median > Histogram\"", 0},
      {"command \"Image Processing > Filters > Minimum > DIsplay Picture\"", ID_FILTER_MINIMUM_DISPLAY},
      {"command \"Image Processing > Filters > Minimum > Display Picture\"", 0},
      {"command \"Image Processing > y=f(x) > y=(x)^n > Display Picture\"", ID_POW_N_DISPLAY},
      {"command \"Radiometric correction > Display Picture\"", ID_RADIOMETRIC_DISPLAY},
      {"command \"Reset Window > ResetWindow\"", ID_RESET_WINDOW},
      {"command \"Image Processing\"", 0},
      {"command Disp\\ B/W", 0},
      {"command \"Disp B/W > Show Pic no7\"", ID_SHOW_PIC7},
      {"popup 3 4 \"Disp B/W > Show Pic no4\"", ID_SHOW_PIC4},
      {"popup 3 4 ResetWindow", ID_RESET_WINDOW},
      {"popup 3 4 \"Menu 0 > ResetWindow\"", 0},
      // Key names are matched whatever their case.
      {"key Ctrl+O", ID_FILE_OPEN},
      {"key ctrl+o", ID_FILE_OPEN},
      {"key CTRL+O", ID_FILE_OPEN},
      {"key shift+delete", ID_EDIT_CUT},
      {"key alt+BACKSPACE", ID_EDIT_UNDO},
      {"key f6", ID_NEXT_PANE},
      {"key SHIFT+F6", ID_PREV_PANE},
      {"key Ctrl+Q", 0},
      {"key Ctrl+", 0},
  };
  for (const PathCase& c : cases) {
    const ParsedScript parsed = ParseSessionScript(c.event);
    // Zero marks a path or key that must be refused. There is no parsed line to look at then, so
    // the loop goes on to the next case.
    if (c.command == 0) {
      EXPECT_TRUE(parsed.error.has_value()) << c.event;
      continue;
    }
    // The message is read from the error just when the assertion fails, which is when an error
    // exists. The assertions also guard the access to lines[0] below.
    ASSERT_FALSE(parsed.error.has_value()) << c.event << ": " << parsed.error->message;
    ASSERT_EQ(parsed.lines.size(), 1u);
    EXPECT_EQ(parsed.lines[0].command, c.command) << c.event;
  }
}

// A token counts as quoted when some part of it was in quotes, so pre"mid dle"post is one quoted
// token with its space kept. Empty quotes give an empty token instead of none. Outside quotes a
// backslash is an ordinary character, and a carriage return is blank, so scripts with Windows line
// ends work.
TEST(SessionScript, Tokens) {
  const struct {
    const char* line;
    std::vector<std::string> tokens;
    // Runs parallel to tokens and must have the same length, as both are read with one index.
    std::vector<bool> quoted;
  } cases[] = {
      {"a  b\tc", {"a", "b", "c"}, {false, false, false}},
      {"file \"my band.raw\"", {"file", "my band.raw"}, {false, true}},
      {"x \"say \\\"hi\\\"\"", {"x", "say \"hi\""}, {false, true}},
      {"x \"back\\\\slash\"", {"x", "back\\slash"}, {false, true}},
      {"x \"two\\nlines\"", {"x", "two\nlines"}, {false, true}},
      {"x pre\"mid dle\"post", {"x", "premid dlepost"}, {false, true}},
      {"x \"\"", {"x", ""}, {false, true}},
      {"x a\\b", {"x", "a\\b"}, {false, false}},
      {"  \r", {}, {}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto tokens = TokenizeScriptLine(c.line, error);
    ASSERT_TRUE(tokens.has_value()) << c.line << ": " << error;
    // Must stop the test on a mismatch, because the loop below indexes the result by the expected
    // count.
    ASSERT_EQ(tokens->size(), c.tokens.size()) << c.line;
    for (std::size_t i = 0; i < c.tokens.size(); ++i) {
      EXPECT_EQ((*tokens)[i].text, c.tokens[i]) << c.line;
      EXPECT_EQ((*tokens)[i].quoted, c.quoted[i]) << c.line;
    }
  }
  // An open quote, a backslash with nothing after it, and two escapes outside the accepted ones,
  // which are the quote, the backslash and n. Each must fail and also leave a reason in error.
  for (const char* bad : {"x \"open", "x \"ends in a backslash\\", "x \"tab\\t\"", "x \"\\q\""}) {
    std::string error;
    EXPECT_FALSE(TokenizeScriptLine(bad, error).has_value()) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
  // "cancel" in quotes is a file name, not the cancel answer.
  const ParsedScript parsed = ParseSessionScript("file \"cancel\"\nfile cancel\n");
  ASSERT_FALSE(parsed.error.has_value());
  ASSERT_EQ(parsed.lines.size(), 2u);
  // An empty optional stands for cancel, so the quoted flag of the token decides between the two
  // lines.
  EXPECT_EQ(std::get<FileAnswer>(parsed.lines[0].answer.value).path, std::optional<std::string>("cancel"));
  EXPECT_EQ(std::get<FileAnswer>(parsed.lines[1].answer.value).path, std::nullopt);
}

// The state line, the dumps and the screenshots show what the document and the picture hold.
TEST(SessionScript, StateDumpsAndScreenshotsShowTheSession) {
  TempFolder folder;
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  // The fixed seed gives the same samples and pixels on each run, so a failure can be repeated.
  std::mt19937 random(17);
  for (int k = 0; k < kBandCount; ++k)
    for (std::uint8_t& sample : document.m_band[k]) sample = static_cast<std::uint8_t>(random());
  for (std::uint8_t& sample : document.m_result) sample = static_cast<std::uint8_t>(random());
  document.m_lastOp = OP_WEIGHTED_MEDIAN;
  document.m_selBand = 4;
  // Just one of the three wait fields is set, so a state line that mixed up waitMin with a
  // neighbour would show it.
  document.m_waitRadMin = 0;
  document.m_waitMin = 1;
  document.m_waitMax = 0;
  // Printed as digits in band order, here 1101001.
  const std::uint8_t loaded[kBandCount] = {1, 1, 0, 1, 0, 0, 1};
  std::copy(loaded, loaded + kBandCount, document.m_loaded);
  document.m_allLoaded = 0;
  document.m_fileName = "say \"x\".raw";
  session.View().m_pickedMin = -3;
  session.View().m_pickedMax = 255;

  std::string script = "size 37 23\n";
  // Sized in a run of its own, because the loops below take their bounds from the resized picture.
  const SessionRun sized = session.Run(script);
  ASSERT_EQ(sized.exitStatus, 0) << sized.err;
  ClientPicture& view = session.View().Picture();
  // The mask clears the top byte. ReadPpm rebuilds pixels from three bytes, so a set top byte
  // would make the comparison fail.
  for (int y = 0; y < view.Height(); ++y)
    for (int x = 0; x < view.Width(); ++x) view.Put(x, y, random() & 0x00FFFFFF);
  // The extension selects the form of a dump: the .raw file holds bare samples, the .pgm file puts
  // a header before them.
  const std::string shot = folder / "view.ppm", png = folder / "view.png", band = folder / "band5.raw",
                    pgm = folder / "result.pgm";
  // The paths are quoted so that a space in the temporary folder's name does not split them into
  // two tokens.
  const SessionRun run = session.Run("state\nscreenshot \"" + shot + "\"\nscreenshot \"" + png +
                                     "\"\ndump band 5 \"" + band + "\"\ndump result \"" + pgm + "\"\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{
                                "state lastOp=10 selBand=4 waitRadMin=0 waitMin=1 waitMax=0 pickedMin=-3 pickedMax=255 "
                                "loaded=1101001 allLoaded=0 fileName=\"say \\\"x\\\".raw\""}));

  const Picture ppm = ReadPpm(shot);
  ASSERT_EQ(ppm.width, 37);
  ASSERT_EQ(ppm.height, 23);
  EXPECT_TRUE(ppm.pixels == view.Pixels());

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, png.c_str()));
  // The format must be set between the two read calls: PNG_IMAGE_SIZE computes the buffer from it,
  // and the second call converts the pixels to it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<std::uint8_t> rgba(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr));
  ASSERT_EQ(image.width, 37u);
  ASSERT_EQ(image.height, 23u);
  // Red goes into the lowest byte, as in a COLORREF: the bytes 10 20 30 in hexadecimal become
  // 0x00302010. Alpha is skipped.
  for (std::size_t i = 0; i < view.Pixels().size(); ++i) {
    const COLORREF pixel = rgba[4 * i] | (rgba[4 * i + 1] << 8) | (rgba[4 * i + 2] << 16);
    // Stops at the first wrong pixel instead of reporting up to 851 of them.
    ASSERT_EQ(pixel, view.Pixels()[i]) << i;
  }

  // Scripts count bands from 1 and the array from 0, so band 5 is m_band[4].
  EXPECT_TRUE(ReadFile(band) == std::vector<std::uint8_t>(document.m_band[4].begin(), document.m_band[4].end()));
  // These 17 bytes come first and the samples follow at once, with no padding.
  const std::string header = "P5\n2048 2048\n255\n";
  std::vector<std::uint8_t> expected(header.begin(), header.end());
  expected.insert(expected.end(), document.m_result.begin(), document.m_result.end());
  EXPECT_TRUE(ReadFile(pgm) == expected);
}

// With - as the script, messages carry - in place of a file name. An empty script is valid: status
// 0 and no output.
TEST(SessionScript, ScriptFromStandardInput) {
  TempFolder folder;
  SessionRun run = RunProgram(folder, {"--script", "-"}, "# from a pipe\nstate\n");
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{kFreshState}));
  run = RunProgram(folder, {"--script", "-"}, "state\nsize 0 1\n");
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_EQ(run.err.rfind("-:2: ", 0), 0u) << run.err;
  run = RunProgram(folder, {"--script", "-"}, "");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out, "");
}

// The message starts with the program's name and has no line number, since no line of a script was
// read. It is compared whole, including the system's reason.
TEST(SessionScript, UnreadableScriptFiles) {
  TempFolder folder;
  std::filesystem::create_directory(folder.Path() / "scripts");
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {{folder / "scripts", "it is a folder"}, {folder / "none.txt", "No such file or directory"}};
  for (const auto& c : cases) {
    // RunProgram and not RunSession, which would write a script of its own and pass that.
    const SessionRun run = RunProgram(folder, {"--script", c.path});
    EXPECT_EQ(run.exitStatus, 2) << c.path;
    EXPECT_EQ(run.err, "zandrel: cannot read the session script " + c.path + ": " + c.reason + "\n");
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace zandrel::testing
