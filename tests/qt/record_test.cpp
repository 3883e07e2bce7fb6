// Recording in the window: `zandrel --record OUT --replay IN --exit` drives the real widgets
// with IN, so the recorder hears real events. OUT must say what was done in the recorder's own
// words, and replaying OUT, headless and in the window, must give the same printed lines, result
// plane, bands and picture as IN.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <cctype>
#include <fstream>

#include "session/session_recorder.h"
#include "app/zandrel_app.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/window_system.h"
#include "tests/qt/window_test_support.h"

namespace zandrel::testing {
namespace {

constexpr int kBandRows = 64;
constexpr int kSide = 2048;

void WriteBands(const TempFolder& folder) {
  WriteShortBands(folder, kBandRows, [](int k, int r, int c) { return static_cast<std::uint8_t>((c / 3) * k + r * 5 + 11 * k); });
}

// "YYYY-MM-DDTHH:MM:SSZ"
bool IsUtcStamp(const std::string& text) {
  const std::string pattern = "dddd-dd-ddTdd:dd:ddZ";
  if (text.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (pattern[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(text[i])) : text[i] != pattern[i]) return false;
  return true;
}

// File Open with relative choices: the first names the folder, the others are taken in it.
const std::string kLoadRelative =
    "file scene/band1.raw\nfile band2.raw\nfile band3.raw\nfile band4.raw\nfile band5.raw\nfile band6.raw\n"
    "file band7.raw\n";
// What the recorder writes for them: the chooser's full paths.
const std::string kLoadRecorded =
    "file DIR/scene/band1.raw\nfile DIR/scene/band2.raw\nfile DIR/scene/band3.raw\nfile DIR/scene/band4.raw\n"
    "file DIR/scene/band5.raw\nfile DIR/scene/band6.raw\nfile DIR/scene/band7.raw\n";

// What each run ends with; it records nothing itself.
const std::string kEnding = "state\ndump result result.raw\ndump band 1 band1.raw\nscreenshot shot.ppm\n";

struct RecordCase {
  const char* name;
  std::string played;    // IN
  std::string recorded;  // OUT after its comment line, DIR standing for the test's folder
};

void PrintTo(const RecordCase& test, std::ostream* out) { *out << test.name; }

const RecordCase kCases[] = {
    // An accelerator, two resizes folded into one, radiometric correction armed by a dialog
    // answer and served by a click, commands by number.
    {"LoadResizeRadiometric",
     kLoadRelative + "key Ctrl+O\nsize 640 480\nsize 700 520\ndialog 132 1002 ok\ncommand 32808\nclick 300 300\n"
                     "command 32809\n",
     kLoadRecorded + "key Ctrl+O\nsize 700 520\nband 2\ncommand \"Radiometric correction > Histogram\"\n"
                     "click 300 300\ncommand \"Radiometric correction > Display Picture\"\n"},
    // A menu path with mnemonics, contrast stretch armed and served by two clicks, popups, and
    // a last resize that no event follows.
    {"ContrastPopupsTrailingResize",
     kLoadRelative + "command \"&File>&Open...\"\nband 4\ncommand 32822\nclick 150 100\nclick 600 100\n"
                     "command 32823\npopup 10 10 \"Disp B/W>Show Pic no4\"\n"
                     "popup 20 30 \"Image Processing > Contrast Enhancement > Display Picture\"\nsize 333 222\n",
     kLoadRecorded + "command \"File > Open...\"\nband 4\n"
                     "command \"Image Processing > Contrast Enhancement > Histogram & Calculations\"\n"
                     "click 150 100\nclick 600 100\ncommand \"Image Processing > Contrast Enhancement > Display Picture\"\n"
                     "popup 10 10 \"Disp B/W > Show Pic no4\"\n"
                     "popup 20 30 \"Image Processing > Contrast Enhancement > Display Picture\"\nsize 333 222\n"},
    // Refused entries corrected: every attempt of such a dialog in the dialog form, the dialogs
    // without a refusal in the short forms.
    {"RefusedEntriesCorrected",
     kLoadRelative + "key Ctrl+O\nn abc\nn 2\nband 3\ncommand 32826\ncommand 32827\n"
                     "slices x\nslices 2\ndialog 133 1000=300 1001=5 ok\nslice 200 40\nslice 100 200\nband 5\n"
                     "command 32816\ncommand 32818\n",
     kLoadRecorded + "key Ctrl+O\ndialog 136 1000=abc ok\ndialog 136 1000=2 ok\nband 3\n"
                     "command \"Image Processing > y=f(x) > y=(x)/n > Histogram\"\n"
                     "command \"Image Processing > y=f(x) > y=(x)/n > Display Picture\"\n"
                     "dialog 134 1000=x ok\ndialog 134 1000=2 ok\ndialog 133 1000=300 1001=5 ok\n"
                     "dialog 133 1000=200 1001=40 ok\nslice 100 200\nband 5\n"
                     "command \"Image Processing > Density Slicing > Calculations\"\n"
                     "command \"Image Processing > Density Slicing > Display Picture\"\n"},
    // Cancelled, saved and printed choices, the colour channels, OK without a band, a cancelled band, and
    // accelerator-only commands, which the window carries out as their keys.
    {"CancelsSavesAndChannels",
     "file scene/band1.raw\nfile cancel\nkey Ctrl+O\n" + kLoadRelative +
         "key Ctrl+O\ndialog 138 1004 1010 1016 ok\ncommand 32856\ndialog 132 ok\ncommand 32814\n"
         "dialog 132 cancel\ncommand 32814\nfile saved.zan\ncommand 57603\nfile cancel\nkey Ctrl+P\nfile printed.pdf\n"
         "key Ctrl+P\ncommand 57600\n",
     "file DIR/scene/band1.raw\nfile cancel\nkey Ctrl+O\n" + kLoadRecorded +
         "key Ctrl+O\nchannels 3 2 1\ncommand \"Disp Color > Choose Channels\"\nband none\n"
         "command \"Image Processing > Invert > Histogram\"\nband cancel\n"
         "command \"Image Processing > Invert > Histogram\"\nfile DIR/saved.zan\ncommand \"File > Save Session...\"\nfile cancel\n"
         "key Ctrl+P\nfile DIR/printed.pdf\nkey Ctrl+P\nkey Ctrl+N\n"},
    // The kept picture turned on and off, the pixel information shown from the popup menu, and
    // File Open of a file that looks a raster: its question answered no, then yes (Open Scene then
    // says that GDAL cannot read it).
    {"KeepPictureInformationAndAQuestion",
     kLoadRelative + "key Ctrl+O\nkeep on\ncommand 32774\nsize 640 480\npopup 30 30 \"Pixel Information\"\n"
                     "keep off\nsize 600 450\nfile scene/raster.tif\nreply no\nkey Ctrl+O\nfile scene/raster.tif\n"
                     "reply yes\nkey Ctrl+O\ncommand 32774\n",
     kLoadRecorded + "key Ctrl+O\nkeep on\ncommand \"Disp B/W > Show Pic no2\"\nsize 640 480\n"
                     "popup 30 30 \"Pixel Information\"\nkeep off\nsize 600 450\nfile DIR/scene/raster.tif\n"
                     "reply no\nkey Ctrl+O\nfile DIR/scene/raster.tif\nreply yes\nkey Ctrl+O\n"
                     "command \"Disp B/W > Show Pic no2\"\n"},
};

// What one run printed and left in its files.
struct Outcome {
  SessionRun run;
  std::vector<std::uint8_t> result;
  std::vector<std::uint8_t> band1;
  std::vector<std::uint8_t> shot;
};

Outcome TakeOutcome(const TempFolder& folder, SessionRun run) {
  Outcome outcome{std::move(run), ReadFile(folder / "result.raw"), ReadFile(folder / "band1.raw"),
                  ReadFile(folder / "shot.ppm")};
  for (const char* file : {"result.raw", "band1.raw", "shot.ppm"}) std::filesystem::remove(folder / file);
  return outcome;
}

void ExpectSame(const Outcome& played, const Outcome& replayed, const std::string& what) {
  EXPECT_EQ(replayed.run.exitStatus, 0) << what << ": " << replayed.run.err;
  EXPECT_EQ(replayed.run.OutLines(), played.run.OutLines()) << what;
  EXPECT_EQ(replayed.result.size(), static_cast<std::size_t>(kSide) * kSide) << what;
  EXPECT_TRUE(replayed.result == played.result) << what << ": the result plane differs";
  EXPECT_TRUE(replayed.band1 == played.band1) << what << ": band 1 differs";
  EXPECT_FALSE(replayed.shot.empty()) << what;
  EXPECT_TRUE(replayed.shot == played.shot) << what << ": the picture differs";
}

class RecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(RecordTest, RecordedSessionReplaysTheSame) {
  const RecordCase& test = GetParam();
  TempFolder folder;
  WriteBands(folder);
  // A file that starts as a TIFF does and is no plane's size: File Open asks about it.
  WriteFile(folder / "scene/raster.tif", std::vector<std::uint8_t>{'I', 'I', '*', 0, 8, 0, 0, 0});
  IsolateEnvironment(folder);

  const Outcome played = TakeOutcome(folder, RunSession(folder, test.played + kEnding));
  ASSERT_EQ(played.run.exitStatus, 0) << played.run.err;
  const Outcome recording = TakeOutcome(folder, RunReplay(folder, test.played + kEnding, {"--record", "out.txt"}));
  ASSERT_EQ(recording.run.exitStatus, 0) << recording.run.err;
  ExpectSame(played, recording, "the recorded session");

  const std::string out = ReadText(folder.Path() / "out.txt");
  const std::size_t headerEnd = out.find('\n');
  ASSERT_NE(headerEnd, std::string::npos) << out;
  const std::string header = out.substr(0, headerEnd);
  const std::string recorded = "# Recorded ";
  const std::string version = std::string(" with zandrel ") + ZANDREL_VERSION;
  EXPECT_TRUE(header.size() == recorded.size() + 20 + version.size() && header.starts_with(recorded) &&
              IsUtcStamp(header.substr(recorded.size(), 20)) && header.ends_with(version))
      << header;
  EXPECT_EQ(out.substr(headerEnd + 1), ReplaceAll(test.recorded, "DIR", folder.Path().string()));

  std::filesystem::remove(folder / "saved.zan");
  ExpectSame(played, TakeOutcome(folder, RunSession(folder, out + kEnding)), "--script of the record");
  ExpectSame(played, TakeOutcome(folder, RunReplay(folder, out + kEnding)), "--replay of the record");
}

INSTANTIATE_TEST_SUITE_P(Sessions, RecordTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<RecordCase>& info) { return std::string(info.param.name); });

// Started with options that shape the document, the record says so under its first line.
TEST(RecordStart, NamesTheStartOptions) {
  TempFolder folder;
  IsolateEnvironment(folder);
  const SessionRun run = RunReplay(folder, "command 32777\n", {"--demo", "--record", "out.txt"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string out = ReadText(folder.Path() / "out.txt");
  EXPECT_NE(out.find("\n# Started with --demo: replay it with the same\ncommand \"Disp B/W > Show Pic no5\"\n"),
            std::string::npos)
      << out;
}

// The keyboard's menu key opens the popup at (-1, -1); a dismissed popup leaves nothing behind.
TEST(RecordPopupKey, KeyboardPopupAndDismissedPopup) {
  TempFolder folder;
  IsolateEnvironment(folder);
  FakeWindowSystem windowSystem;
  CZandrelApp app;
  ASSERT_TRUE(app.InitInstance());
  std::string written;
  SessionRecorder recorder([&](const std::string& lines) {
    written += lines;
    return true;
  });
  windowSystem.recording = &recorder;
  InstallSessionRecording(&recorder);
  {
    QtMainWindow window(app);
    QtViewWidget* view = window.ViewWidget();
    for (const unsigned choice : {0u, 32776u}) {
      windowSystem.popupChoice = choice;
      QContextMenuEvent key(QContextMenuEvent::Keyboard, QPoint(5, 5), view->mapToGlobal(QPoint(5, 5)));
      QCoreApplication::sendEvent(view, &key);
    }
  }
  InstallSessionRecording(nullptr);
  app.ExitInstance();
  EXPECT_EQ(written, "popup -1 -1 \"Disp B/W > Show Pic no4\"\n");
}

}  // namespace
}  // namespace zandrel::testing
