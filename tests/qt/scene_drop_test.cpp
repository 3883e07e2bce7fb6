// Files dropped on the real window. A replay carries a script's `scene` events out as drops on
// the view, so `zandrel --record OUT --replay IN --exit` hears real drops: OUT must hold them as
// `scene` lines with full paths, and OUT replayed headless and in the window must load the same
// planes and print the same lines as IN. In this process, the view widget of a main window takes
// a drop of local files, refuses other URLs, and tells the recording.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <fstream>

#include "session/session_recorder.h"
#include "app/zandrel_app.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_view_widget.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"
#include "tests/qt/window_test_support.h"
#include "tests/scene_rasters.h"

namespace zandrel::testing {
namespace {

// A seven-band raster and two single-band ones, and a file that is no raster.
void WriteScenes(const TempFolder& folder) {
  RasterLayout seven;
  seven.width = 120, seven.height = 100, seven.bands = 7, seven.type = GDT_UInt16;
  seven.value = [](int b, int x, int y) { return static_cast<double>((x * b + y * 2) % 900 + 40 * b); };
  WriteRaster(folder / "seven.tif", seven);
  RasterLayout single;
  single.width = single.height = 80;
  for (int k = 1; k <= 2; ++k) {
    single.value = [k](int, int x, int y) { return static_cast<double>((x * k + y) % 256); };
    WriteRaster(folder / ("b" + std::to_string(k) + ".tif"), single);
  }
  std::ofstream(folder / "notes.txt") << "not a raster\n";
}

const std::string kEnding =
    "state\ndump band 1 band1.raw\ndump band 2 band2.raw\ndump band 7 band7.raw\nscreenshot shot.ppm\n";

struct Outcome {
  SessionRun run;
  std::vector<std::vector<std::uint8_t>> files;
};

Outcome TakeOutcome(const TempFolder& folder, SessionRun run) {
  Outcome outcome{std::move(run), {}};
  for (const char* name : {"band1.raw", "band2.raw", "band7.raw", "shot.ppm"}) {
    outcome.files.push_back(ReadFile(folder / name));
    std::filesystem::remove(folder / name);
  }
  return outcome;
}

void ExpectSame(const Outcome& played, const Outcome& other, const std::string& what) {
  EXPECT_EQ(other.run.exitStatus, 0) << what << ": " << other.run.err;
  EXPECT_EQ(other.run.OutLines(), played.run.OutLines()) << what;
  for (std::size_t i = 0; i < played.files.size(); ++i) {
    EXPECT_FALSE(other.files[i].empty()) << what << ": file " << i;
    EXPECT_TRUE(other.files[i] == played.files[i]) << what << ": file " << i << " differs";
  }
}

TEST(SceneDrop, RecordedAsSceneLinesAndReplayedTheSame) {
  TempFolder folder;
  WriteScenes(folder);
  IsolateEnvironment(folder);
  const std::string played =
      "scene seven.tif\nstate\nscene notes.txt\nscene b1.tif b2.tif bands=2,1,0,0,0,0,0 window=10,0,64 stretch=1,99\n";

  const Outcome headless = TakeOutcome(folder, RunSession(folder, played + kEnding));
  ASSERT_EQ(headless.run.exitStatus, 0) << headless.run.err;
  const std::vector<std::string> lines = headless.run.OutLines();
  ASSERT_EQ(lines.size(), 9u) << headless.run.out;
  EXPECT_NE(lines[2].find("loaded=1111111 allLoaded=1 fileName=seven.tif"), std::string::npos) << lines[2];
  EXPECT_EQ(lines[5], "message \"Cannot load the scene from \\\"notes.txt\\\":\\nGDAL does not read it as a raster: "
                      "`notes.txt' not recognized as a supported file format.\" caption=\"Error\" icon=error");
  EXPECT_NE(lines[8].find("loaded=1100000 allLoaded=0 fileName=b1.tif"), std::string::npos) << lines[8];

  // In the window the files are dropped with their full paths, so its message names the full path.
  const std::string dir = folder.Path().string();
  Outcome window = TakeOutcome(folder, RunReplay(folder, played + kEnding, {"--record", "out.txt"}));
  ASSERT_EQ(window.run.exitStatus, 0) << window.run.err;
  window.run.out = ReplaceAll(window.run.out, dir + "/", "");
  ExpectSame(headless, window, "the drops in the window");

  const std::string out = ReadText(folder.Path() / "out.txt");
  const std::size_t headerEnd = out.find('\n');
  ASSERT_NE(headerEnd, std::string::npos) << out;
  EXPECT_EQ(out.substr(headerEnd + 1),
            ReplaceAll("scene DIR/seven.tif\nscene DIR/notes.txt\n"
                    "scene DIR/b1.tif DIR/b2.tif bands=2,1,0,0,0,0,0 window=10,0,64 stretch=1,99\n",
                    "DIR", dir));

  Outcome script = TakeOutcome(folder, RunSession(folder, out + kEnding));
  Outcome replay = TakeOutcome(folder, RunReplay(folder, out + kEnding));
  script.run.out = ReplaceAll(script.run.out, dir + "/", "");
  replay.run.out = ReplaceAll(replay.run.out, dir + "/", "");
  // The record has no state line in the middle.
  std::vector<std::string> expected = headless.run.OutLines();
  expected.erase(expected.begin() + 2);
  EXPECT_EQ(script.run.OutLines(), expected);
  EXPECT_EQ(replay.run.OutLines(), expected);
  for (std::size_t i = 0; i < headless.files.size(); ++i) {
    EXPECT_TRUE(script.files[i] == headless.files[i]) << "--script of the record: file " << i;
    EXPECT_TRUE(replay.files[i] == headless.files[i]) << "--replay of the record: file " << i;
  }
}

// Started with a scene, the record says so under its first line, options and all.
TEST(SceneDrop, RecordNamesTheStartScene) {
  TempFolder folder;
  WriteScenes(folder);
  const SessionRun run = RunReplay(folder, "state\n",
                                   {"--scene", "b1.tif", "b2.tif", "--scene-bands", "1,2,0,0,0,0,1", "--record", "out.txt"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_NE(run.out.find("loaded=1100001 allLoaded=0 fileName=b1.tif"), std::string::npos) << run.out;
  const std::string out = ReadText(folder.Path() / "out.txt");
  EXPECT_NE(out.find("\n# Started with --scene b1.tif b2.tif --scene-bands 1,2,0,0,0,0,1: replay it with the same\n"),
            std::string::npos)
      << out;
}

// Sends a drag of urls into the view and drops it; gives whether the view took the drag.
bool DragAndDrop(QtViewWidget& view, const QList<QUrl>& urls) {
  QMimeData data;
  data.setUrls(urls);
  QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &enter);
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&view, &drop);
  return enter.isAccepted();
}

TEST(SceneDrop, ViewTakesLocalFilesOnly) {
  TempFolder folder;
  WriteScenes(folder);
  IsolateEnvironment(folder);
  FakeWindowSystem windowSystem;
  CZandrelApp app;
  ASSERT_TRUE(app.InitInstance());
  std::string written;
  SessionRecorder recorder([&](const std::string& lines) {
    written += lines;
    return true;
  });
  InstallSessionRecording(&recorder);
  auto& document = *static_cast<CZandrelDoc*>(app.Document());
  {
    QtMainWindow window(app);
    QtViewWidget& view = *window.ViewWidget();
    EXPECT_FALSE(DragAndDrop(view, {QUrl("https://example.org/seven.tif")}));
    EXPECT_FALSE(DragAndDrop(view, {QUrl::fromLocalFile(QString::fromStdString(folder / "b1.tif")),
                                    QUrl("https://example.org/b2.tif")}));
    EXPECT_EQ(document.m_allLoaded, 0);
    EXPECT_EQ(written, "");
    EXPECT_TRUE(DragAndDrop(view, {QUrl::fromLocalFile(QString::fromStdString(folder / "seven.tif"))}));
    EXPECT_EQ(document.m_allLoaded, 1);
    EXPECT_EQ(document.m_fileName, "seven.tif");
    EXPECT_TRUE(DragAndDrop(view, {QUrl::fromLocalFile(QString::fromStdString(folder / "b1.tif")),
                                   QUrl::fromLocalFile(QString::fromStdString(folder / "b2.tif"))}));
  }
  InstallSessionRecording(nullptr);
  app.ExitInstance();
  // Two single-band files fill planes 1 and 2; the others are black and not loaded.
  EXPECT_EQ(windowSystem.messages, std::vector<std::string>{});
  EXPECT_EQ(document.m_fileName, "b1.tif");
  EXPECT_EQ(std::string(document.m_loaded, document.m_loaded + 7), std::string("\1\1\0\0\0\0\0", 7));
  EXPECT_EQ(written, "scene " + (folder / "seven.tif") + "\nscene " + (folder / "b1.tif") + " " + (folder / "b2.tif") +
                         "\n");
}

}  // namespace
}  // namespace zandrel::testing
