// A scene's way into the real window and results' way out, played in the window (`--replay`)
// and headless: Open Scene with its band dialog, the first picture, the exports, the saved
// session, the recent files; `zandrel FILE` with a scene; a scene that cannot be loaded at
// start; a recording of all of it replayed; the progress window's Cancel; the status bar's word
// on a source of other than seven bands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <sys/stat.h>
#include <atomic>
#include <fstream>
#include <functional>
#include <thread>

#include "app/zandrel_app.h"
#include "app/zandrel_view.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_menus.h"
#include "platform/qt/qt_window_system.h"
#include "platform/framework_ids.h"
#include "scene/gdal/scene_file_system.h"
#include "document/zandrel_doc.h"
#include "tests/qt/window_test_support.h"
#include "tests/scene_rasters.h"
#include "tests/support/crafted_tiff.h"

namespace zandrel::testing {
namespace {

void WriteScenes(const TempFolder& folder) {
  RasterLayout six;
  six.width = 96, six.height = 80, six.bands = 6, six.type = GDT_UInt16;
  six.value = [](int b, int x, int y) { return static_cast<double>((x * (b + 2) + y * 3 + b * 50) % 700 + 10); };
  WriteRaster(folder / "six.tif", six);
  LandsatProduct product;
  product.bandSuffixes = {"1", "2", "3", "4", "5", "6", "7", "10"};
  RasterLayout band;
  band.width = 64, band.height = 64, band.type = GDT_UInt16;
  for (const std::string& suffix : product.bandSuffixes) {
    const int number = std::stoi(suffix);
    band.value = [number](int, int x, int y) { return static_cast<double>(((x + 2 * y) * number) % 900 + 1); };
    WriteRaster(folder / LandsatBandFile(product, suffix), band);
  }
  WriteLandsatMetadata(folder.Path().string(), product);
  std::ofstream(folder / "notes.tif") << "field notes, not a raster\n";
}

constexpr const char* kSettings = "config/Local AppWizard-Generated Applications/Zandrel.conf";

struct Played {
  SessionRun run;
  std::vector<std::string> files;
  std::string settings;
};

Played Play(const TempFolder& folder, const std::string& script, const std::vector<std::string>& outputs, bool inWindow,
            const std::vector<std::string>& args = {}) {
  IsolateEnvironment(folder);
  Played played{inWindow ? RunReplay(folder, script, args) : RunSession(folder, script, args), {}, {}};
  for (const std::string& output : outputs) {
    played.files.push_back(ReadText(folder.Path() / output));
    std::filesystem::remove(folder.Path() / output);
  }
  played.settings = ReadText(folder.Path() / kSettings);
  std::filesystem::remove_all(folder.Path() / "config");
  return played;
}

void ExpectSame(const Played& headless, const Played& window) {
  EXPECT_EQ(window.run.exitStatus, headless.run.exitStatus) << window.run.err;
  EXPECT_EQ(window.run.OutLines(), headless.run.OutLines());
  ASSERT_EQ(window.files.size(), headless.files.size());
  for (std::size_t i = 0; i < window.files.size(); ++i) {
    EXPECT_FALSE(headless.files[i].empty()) << "file " << i;
    EXPECT_TRUE(window.files[i] == headless.files[i]) << "file " << i << " differs";
  }
  EXPECT_EQ(window.settings, headless.settings);
}

const std::string kOpenSix =
    "file six.tif\ndialog 140 ok\ncommand \"File > Open Scene...\"\nscreenshot first.ppm\nstate\n";
const std::string kWork =
    "band 2\ncommand \"Image Processing > Invert > Histogram\"\nfile result.tif\ncommand \"File > Export Result...\"\n"
    "band 4\nfile band4\ncommand \"File > Export Band...\"\nfile view.png\ncommand \"File > Export View...\"\n"
    "file saved.zan\nkey Ctrl+S\n";
const std::vector<std::string> kOutputs = {"first.ppm", "result.tif", "band4.tif", "view.png", "saved.zan"};

TEST(SceneWindow, OpenSceneExportsAndSaveAsHeadless) {
  TempFolder folder;
  WriteScenes(folder);
  const Played headless = Play(folder, kOpenSix + kWork, kOutputs, false);
  ASSERT_EQ(headless.run.exitStatus, 0) << headless.run.err;
  ASSERT_FALSE(headless.run.OutLines().empty());
  EXPECT_NE(headless.run.OutLines().back().find("loaded=1111110 allLoaded=0 fileName=six.tif"), std::string::npos);
  ExpectSame(headless, Play(folder, kOpenSix + kWork, kOutputs, true));
}

TEST(SceneWindow, LandsatThroughTheBandDialogsChoices) {
  TempFolder folder;
  WriteScenes(folder);
  const std::string script =
      "file LC08_L1TP_190026_20230611_20230614_02_T1_MTL.txt\n"
      "dialog 140 1031=B4 1032=B3 1033=B2 1034=B10 1035=0 1036=0 1037=0 1038=8,8,40 1039=2,98 ok\n"
      "key Ctrl+Shift+O\nscreenshot first.ppm\nstate\ndump band 4 b4.raw\n";
  const Played headless = Play(folder, script, {"first.ppm", "b4.raw"}, false);
  ASSERT_EQ(headless.run.exitStatus, 0) << headless.run.err;
  ASSERT_FALSE(headless.run.OutLines().empty());
  EXPECT_NE(headless.run.OutLines().back().find("loaded=1111000"), std::string::npos) << headless.run.out;
  ExpectSame(headless, Play(folder, script, {"first.ppm", "b4.raw"}, true));
}

// `zandrel six.tif`: the window starts with the scene loaded and its first picture shown.
TEST(SceneWindow, CommandLineSceneOpensTheWindowWithItLoaded) {
  TempFolder folder;
  WriteScenes(folder);
  const std::string script = "screenshot first.ppm\nstate\n";
  const Played headless = Play(folder, script, {"first.ppm"}, false, {"six.tif"});
  ASSERT_EQ(headless.run.exitStatus, 0) << headless.run.err;
  ASSERT_FALSE(headless.run.OutLines().empty());
  EXPECT_NE(headless.run.OutLines().back().find("loaded=1111110"), std::string::npos);
  ExpectSame(headless, Play(folder, script, {"first.ppm"}, true, {"six.tif"}));
}

// A scene that cannot be loaded at start: headless, status 2 before anything runs; in the window,
// the window opens, an error box says why, and the view is empty.
TEST(SceneWindow, SceneThatCannotBeLoadedAtStartShowsTheBoxOverAnEmptyWindow) {
  TempFolder folder;
  WriteScenes(folder);
  const Played headless = Play(folder, "state\n", {}, false, {"--scene", "notes.tif"});
  EXPECT_EQ(headless.run.exitStatus, 2);
  const Played window = Play(folder, "screenshot shot.ppm\nstate\n", {"shot.ppm"}, true, {"--scene", "notes.tif"});
  EXPECT_EQ(window.run.exitStatus, 0) << window.run.err;
  const std::vector<std::string> lines = window.run.OutLines();
  ASSERT_GE(lines.size(), 2u) << window.run.out;
  EXPECT_EQ(lines[lines.size() - 2].rfind("message \"Cannot load the scene from \\\"notes.tif\\\":\\nGDAL does not read it", 0),
            0u)
      << lines[lines.size() - 2];
  EXPECT_NE(lines.back().find("loaded=0000000"), std::string::npos);
  const std::string& shot = window.files.at(0);
  const std::size_t pixels = shot.find("255\n") + 4;
  EXPECT_EQ(shot.find_first_not_of('\xFF', pixels), std::string::npos) << "the view is not empty";
}

// An Imagine raster whose spill file is a pipe, given at start in the window: the box says why at
// once, nothing waits on the pipe, and the window closes at the replay's end.
TEST(SceneWindow, ImagineSpillThatIsAPipeIsRefusedInTheWindow) {
  TempFolder folder;
  const std::string image = WriteImagineWithSpill(folder.Path().string(), "pipe.ige");
  ASSERT_EQ(::mkfifo((folder / "pipe.ige").c_str(), 0600), 0);
  const Played window = Play(folder, "state\n", {}, true, {"--scene", image, "--scene-bands", "1,0,0,0,0,0,0"});
  EXPECT_EQ(window.run.exitStatus, 0) << window.run.err;
  const std::vector<std::string> lines = window.run.OutLines();
  ASSERT_GE(lines.size(), 2u) << window.run.out;
  EXPECT_NE(lines[lines.size() - 2].find("pipe.ige\\\", which a scene may not read: it is not a regular file"),
            std::string::npos)
      << lines[lines.size() - 2];
  EXPECT_NE(lines.back().find("loaded=0000000"), std::string::npos);
}

// A recording of Open Scene, an export and a save replays to the same files, headless.
TEST(SceneWindow, RecordedSceneSessionReplaysTheSame) {
  TempFolder folder;
  WriteScenes(folder);
  const Played window = Play(folder, kOpenSix + kWork, kOutputs, true, {"--record", "recorded.txt"});
  ASSERT_EQ(window.run.exitStatus, 0) << window.run.err;
  const std::string recorded = ReadText(folder.Path() / "recorded.txt");
  EXPECT_NE(recorded.find("command \"File > Open Scene...\""), std::string::npos) << recorded;
  // The recording has no screenshot of its own: the exports and the saved session are compared.
  const std::vector<std::string> written(kOutputs.begin() + 1, kOutputs.end());
  const Played fromWindow = Play(folder, kOpenSix + kWork, written, true);
  std::string replay = ReadText(folder.Path() / "recorded.txt");
  const Played fromRecording = Play(folder, replay, written, false);
  EXPECT_EQ(fromRecording.run.exitStatus, 0) << fromRecording.run.err;
  for (std::size_t i = 0; i < written.size(); ++i)
    EXPECT_TRUE(fromRecording.files[i] == fromWindow.files[i]) << written[i] << " differs";
}

// The progress window of a long load shows, and its Cancel reaches the work, which then ends.
TEST(SceneWindow, ProgressWindowShowsAndCancels) {
  QtWindowSystem windowSystem;
  std::atomic<bool> cancelled{false};
  std::atomic<double> done{0};
  bool shown = false;
  QTimer watch;
  watch.setInterval(20);
  QObject::connect(&watch, &QTimer::timeout, [&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* progress = qobject_cast<QProgressDialog*>(widget); progress != nullptr && progress->isVisible()) {
        shown = true;
        EXPECT_GT(progress->value(), 0);
        progress->cancel();
      }
  });
  watch.start();
  windowSystem.RunWithProgress(
      "Reading...",
      [&] {
        for (int step = 0; step < 1000 && !cancelled; ++step) {
          done = step / 1000.0 + 0.1;
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
      },
      [&] { return done.load(); }, [&] { cancelled = true; });
  watch.stop();
  EXPECT_TRUE(shown);
  EXPECT_TRUE(cancelled);
}

// A scene whose load takes long: seven planes of 65,536 x 65,536 samples averaged from 16,384
// tiles each, every tile read from the file. Its samples are of two bands interleaved, so that
// GDAL reads it: the import's own block reader, which takes the usual layouts, would finish it
// before the progress window shows.
std::string WriteLongLoad(const TempFolder& folder) {
  CraftedTiff tiff{65536, 65536, 512, 1, std::string(512 * 512 * 2, '\x30')};
  tiff.samplesPerPixel = 2;
  tiff.everyBlockFilled = true;
  std::ofstream(folder / "long.tif", std::ios::binary) << CraftedTiffBytes(tiff);
  return folder / "long.tif";
}

// The scene's load in a window, `act` run once its progress window shows (with the reads made
// so far); the reads made from then on, until the load returned.
long ReadsAfter(const TempFolder& folder, const std::function<void(QtMainWindow&, QProgressDialog&)>& act,
                std::string& status, std::array<std::uint8_t, kBandCount>& loaded) {
  IsolateEnvironment(folder);
  CZandrelApp app;
  QtWindowSystem windowSystem;
  InstallWindowSystem(&windowSystem);
  EXPECT_TRUE(app.InitInstance());
  long readsThen = -1, readsAfter = -1;
  {
    QtMainWindow window(app);
    windowSystem.SetMainWindow(&window);
    window.show();
    QTimer watch;
    watch.setInterval(20);
    QObject::connect(&watch, &QTimer::timeout, [&] {
      for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* progress = qobject_cast<QProgressDialog*>(widget); progress != nullptr && progress->isVisible()) {
          watch.stop();
          readsThen = gdal::SceneFileCountsSoFar().reads;
          act(window, *progress);
          return;
        }
    });
    watch.start();
    SceneRequest request;
    request.files = {WriteLongLoad(folder)};
    request.bands = {"1", "1", "1", "1", "1", "1", "1"};
    request.window = SceneWindow{0, 0, 65536};
    // Loaded from the message loop, as a command is: quitting ends that loop and the ones within it.
    QTimer::singleShot(0, [&] {
      static_cast<CZandrelView*>(app.View())->LoadScene(request);
      readsAfter = gdal::SceneFileCountsSoFar().reads;
      status = window.MessagePane()->text().toStdString();
      QCoreApplication::exit(0);
    });
    QApplication::exec();
    windowSystem.SetMainWindow(nullptr);
  }
  for (int k = 0; k < kBandCount; ++k) loaded[k] = static_cast<CZandrelDoc*>(app.Document())->m_loaded[k];
  app.ExitInstance();
  InstallWindowSystem(nullptr);
  EXPECT_GE(readsThen, 0) << "the progress window never showed";
  return readsAfter - readsThen;
}

// Once cancelled, the readers stop at their next read of the file: a few reads more at most, one
// a reader, of the 114,688 tiles the load would read.
constexpr long kMostReadsAfterTheStop = 64;

TEST(SceneWindow, CancelStopsTheReaders) {
  TempFolder folder;
  std::string status;
  std::array<std::uint8_t, kBandCount> loaded{};
  const long reads = ReadsAfter(
      folder,
      [](QtMainWindow&, QProgressDialog& progress) {
        QPushButton* cancel = progress.findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        cancel->click();
      },
      status, loaded);
  EXPECT_LE(reads, kMostReadsAfterTheStop);
  EXPECT_EQ(status, "The scene was not loaded: the load was cancelled.");
  EXPECT_EQ(loaded, (std::array<std::uint8_t, kBandCount>{}));
}

// File > Exit while the load runs: the load stops as a cancel does, and the window closes.
TEST(SceneWindow, ExitDuringALoadStopsItAndCloses) {
  TempFolder folder;
  std::string status;
  std::array<std::uint8_t, kBandCount> loaded{};
  bool closed = false;
  const long reads = ReadsAfter(
      folder,
      [&](QtMainWindow& window, QProgressDialog&) {
        window.RunCommand(ID_APP_EXIT);
        closed = !window.isVisible();
      },
      status, loaded);
  EXPECT_TRUE(closed);
  EXPECT_LE(reads, kMostReadsAfterTheStop);
  EXPECT_EQ(loaded, (std::array<std::uint8_t, kBandCount>{}));
}

// A source of other than seven bands: the status bar says which planes it filled; the recent
// files show in the File menu under their names.
TEST(SceneWindow, StatusBarSaysHowTheDefaultsFilledThePlanesAndTheMenuListsRecentScenes) {
  TempFolder folder;
  WriteScenes(folder);
  IsolateEnvironment(folder);
  CZandrelApp app;
  QtWindowSystem windowSystem;
  InstallWindowSystem(&windowSystem);
  ASSERT_TRUE(app.InitInstance());
  {
    QtMainWindow window(app);
    windowSystem.SetMainWindow(&window);
    auto& view = *static_cast<CZandrelView*>(app.View());
    SceneRequest request;
    request.files = {folder / "six.tif"};
    view.LoadScene(request);
    EXPECT_EQ(window.MessagePane()->text().toStdString(), "Planes 1 to 6 hold bands 1 to 6 of six.tif; plane 7 is black");
    EXPECT_EQ(app.Document()->GetTitle(), "six.tif");
    QMenu* file = window.menuBar()->actions().front()->menu();
    ASSERT_NE(file, nullptr);
    file->popup(QPoint(0, 0));
    std::vector<std::string> recent;
    for (QAction* action : file->actions())
      if (ActionCommand(action) >= ID_FILE_MRU_FILE1 && ActionCommand(action) <= ID_FILE_MRU_FILE4) {
        recent.push_back(action->text().toStdString());
        EXPECT_TRUE(action->isEnabled());
      }
    file->hide();
    EXPECT_EQ(recent, std::vector<std::string>{"&1 six.tif"});
    windowSystem.SetMainWindow(nullptr);
  }
  app.ExitInstance();
  InstallWindowSystem(nullptr);
}

}  // namespace
}  // namespace zandrel::testing
