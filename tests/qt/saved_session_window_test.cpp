// Saved sessions and dropped names in the real window. `--replay` of a saved session is data as
// `--script` of one is: its band files load through the real File Open chooser, anything else it
// holds ends the replay before anything runs (unless --allow-session-commands). A dropped file
// whose name is not UTF-8 keeps its bytes from the drag's URL to the load.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <filesystem>
#include <fstream>

#include "app/zandrel_app.h"
#include "platform/qt/qt_file_drop.h"
#include "platform/qt/qt_main_window.h"
#include "platform/qt/qt_view_widget.h"
#include "document/zandrel_doc.h"
#include "tests/qt/window_test_support.h"
#include "tests/scene_rasters.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kMark = "# Zandrel session, written by zandrel 0.1.0\n";
constexpr const char* kSettingsName = "config/Local AppWizard-Generated Applications/Zandrel.conf";

std::string BandSession(const std::string& after) {
  std::string text = kMark;
  for (int k = 1; k <= 7; ++k) text += "file \"scene/band" + std::to_string(k) + ".raw\"\n";
  return text + "key Ctrl+O\n" + after;
}

// `zandrel --replay SESSION --exit` in folder, with the settings there.
SessionRun ReplaySession(const TempFolder& folder, const std::string& name, const std::string& text,
                         const std::vector<std::string>& options = {}) {
  IsolateEnvironment(folder);
  std::ofstream(folder / name) << text;
  std::vector<std::string> args = options;
  args.insert(args.end(), {"--replay", name, "--exit"});
  return RunProgram(folder, args);
}

TEST(SavedSessionWindow, ReplayLoadsTheBandFilesOnly) {
  TempFolder folder;
  WriteShortBands(folder, 4, [](int k, int, int column) { return static_cast<std::uint8_t>(k * 20 + column % 7); });
  std::ofstream(folder / "victim.txt") << "the user's file\n";

  const SessionRun loaded = ReplaySession(folder, "bands.zan", BandSession(""));
  EXPECT_EQ(loaded.exitStatus, 0) << loaded.err;
  EXPECT_EQ(loaded.out, "");
  EXPECT_NE(ReadText(folder / kSettingsName).find("File1=bands \"" + (folder / "scene/band1.raw") + "\""),
            std::string::npos)
      << ReadText(folder / kSettingsName);

  const SessionRun refused = ReplaySession(folder, "shared.zan", BandSession("dump band 1 victim.txt\n"));
  EXPECT_EQ(refused.exitStatus, 2);
  EXPECT_NE(refused.err.find("shared.zan:10: this saved session cannot be opened: its line \"dump band 1 victim.txt\" "
                             "is not one that Zandrel writes"),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(ReadText(folder / "victim.txt"), "the user's file\n");

  // Said otherwise, the same file plays as a script; its files are then the script's, taken in
  // the chooser's folder.
  std::string played = kMark;
  for (int k = 1; k <= 7; ++k) played += "file \"" + (folder / ("scene/band" + std::to_string(k) + ".raw")) + "\"\n";
  played += "key Ctrl+O\ndump band 1 victim.txt\n";
  const SessionRun allowed = ReplaySession(folder, "shared.zan", played, {"--allow-session-commands"});
  EXPECT_EQ(allowed.exitStatus, 0) << allowed.err;
  EXPECT_EQ(ReadText(folder / "victim.txt").size(), std::size_t{2048} * 2048);
}

// A name of bytes that are not UTF-8, as a file manager's drag gives it: percent-encoded in a
// file URL.
const std::string kOddName = "sc\xE8ne-\xFF\xFE.tif";

TEST(DroppedNames, BytesThatAreNotUtf8AreKept) {
  const FileDrop drop{{"/tmp/some folder/" + kOddName, "relative/" + kOddName}, {"bands=1,0,0,0,0,0,0"}};
  const std::unique_ptr<QMimeData> data = FileDropData(drop);
  const std::optional<FileDrop> back = DroppedFiles(*data);
  ASSERT_TRUE(back.has_value());
  ASSERT_EQ(back->paths.size(), 2u);
  EXPECT_EQ(back->paths[0], drop.paths[0]);
  EXPECT_EQ(back->paths[1], (fs::current_path() / drop.paths[1]).string());
  EXPECT_EQ(back->settings, drop.settings);
  // As another program writes the URL: every byte of the name percent-encoded, UTF-8 or not.
  QMimeData foreign;
  foreign.setData("text/uri-list", "file:///tmp/sc%E8ne-%FF%FE.tif\r\nfile:///tmp/%C3%A9t%C3%A9%20n%25.tif\r\n");
  const std::optional<FileDrop> dropped = DroppedFiles(foreign);
  ASSERT_TRUE(dropped.has_value());
  EXPECT_EQ(dropped->paths, (std::vector<std::string>{"/tmp/" + kOddName, "/tmp/\xC3\xA9t\xC3\xA9 n%.tif"}));
}

TEST(DroppedNames, DropOfAFileNamedSoLoadsIt) {
  TempFolder folder;
  RasterLayout seven;
  seven.bands = 7;
  seven.value = [](int b, int x, int y) { return static_cast<double>((x * b + y) % 200); };
  WriteRaster(folder / kOddName, seven);
  IsolateEnvironment(folder);
  FakeWindowSystem windowSystem;
  CZandrelApp app;
  ASSERT_TRUE(app.InitInstance());
  auto& document = *static_cast<CZandrelDoc*>(app.Document());
  {
    QtMainWindow window(app);
    QMimeData data;
    data.setData("text/uri-list", QByteArray("file://") +
                                      QByteArray::fromStdString(folder / kOddName).toPercentEncoding("/") + "\r\n");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.ViewWidget(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.ViewWidget(), &drop);
    QCoreApplication::processEvents();
  }
  app.ExitInstance();
  EXPECT_EQ(windowSystem.messages, std::vector<std::string>{});
  EXPECT_EQ(document.m_allLoaded, 1);
  EXPECT_EQ(document.m_fileName, kOddName);
}

}  // namespace
}  // namespace zandrel::testing
