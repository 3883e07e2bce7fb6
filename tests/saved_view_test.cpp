// A saved session keeps the view of its scene: the zoom window, the stretch (the load's, or one
// that Stretch to View took elsewhere) and the picture shown; opening it shows the same planes and
// the same picture, and its text is a script that plays the same.
#include <gtest/gtest.h>

#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "app/zandrel_app.h"
#include "kernels/plane.h"
#include "platform/headless/headless_session.h"
#include "document/zandrel_doc.h"
#include "document/session_file.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

std::string Dumps(const std::string& prefix) {
  std::string script;
  for (int k = 1; k <= kBandCount; ++k) script += "dump band " + std::to_string(k) + " " + prefix + std::to_string(k) + ".raw\n";
  return script + "screenshot " + prefix + ".ppm\n";
}

struct SavedCase {
  const char* name;
  std::string steps;  // after the load, before the save
  std::vector<std::string> lines;  // the session file holds these
  std::vector<std::string> parts;  // and these, in some line
  bool window;                     // a window line
};

void PrintTo(const SavedCase& test, std::ostream* out) { *out << test.name; }

class SavedView : public ::testing::TestWithParam<SavedCase> {};

TEST_P(SavedView, OpensAsItWasSaved) {
  const SavedCase& test = GetParam();
  TempFolder folder;
  RasterLayout layout;
  layout.width = 900, layout.height = 700, layout.bands = kBandCount, layout.type = GDT_UInt16;
  layout.value = [](int b, int x, int y) { return static_cast<double>((x * 13 + y * 7 + b * 101) % 3000 + (x * y) % 97); };
  WriteRaster(folder / "scene.tif", layout);
  const SessionRun saved =
      RunSession(folder, "scene scene.tif\n" + test.steps + Dumps("before") + "file saved.zan\nkey Ctrl+S\n");
  ASSERT_EQ(saved.exitStatus, 0) << saved.err;
  const std::string text = ReadText(folder.Path() / "saved.zan");
  for (const std::string& line : test.lines) EXPECT_NE(text.find("\n" + line + "\n"), std::string::npos) << line << "\n" << text;
  for (const std::string& part : test.parts) EXPECT_NE(text.find(part), std::string::npos) << part << "\n" << text;
  EXPECT_EQ(text.find("\nwindow ") != std::string::npos, test.window) << text;
  // Opened by name, and played as a script: the same planes and picture either way.
  for (const bool played : {false, true}) {
    SCOPED_TRACE(played ? "played" : "opened");
    const std::string dumps = Dumps("after");
    std::ofstream(folder / "dumps.txt") << dumps;
    // Played as a script with dumps after its lines, which only --allow-session-commands lets a
    // saved session's text hold.
    const SessionRun opened = played ? RunSession(folder, text + dumps, {"--allow-session-commands"})
                                     : RunProgram(folder, {"saved.zan", "--script", "dumps.txt"});
    ASSERT_EQ(opened.exitStatus, 0) << opened.err;
    for (int k = 1; k <= kBandCount; ++k)
      EXPECT_TRUE(ReadFile(folder / ("after" + std::to_string(k) + ".raw")) == ReadFile(folder / ("before" + std::to_string(k) + ".raw")))
          << "plane " << k;
    EXPECT_TRUE(ReadFile(folder / "after.ppm") == ReadFile(folder / "before.ppm")) << "the picture differs";
  }
}

const SavedCase kCases[] = {
    {"ZoomedBand", "zoom in 300 300\ncommand \"Disp B/W > Show Pic no3\"\n",
     {"command \"Disp B/W > Show Pic no3\""}, {}, true},
    {"PannedComposite", "zoom in 500 400\npan 120 -60\nchannels 5 4 3\ncommand \"Disp Color > Choose Channels\"\n",
     {"channels 5 4 3", "command \"Disp Color > Choose Channels\""}, {}, true},
    // Loaded at the restretched window with its stretch asked for, then the window shown.
    {"RestretchedThenZoomed", "zoom in 400 400\nrestretch\nzoom in 200 600\n", {}, {" window=", " stretch=0.1,99.9"}, true},
    {"HomeAsLoaded", "zoom in 400 400\nhome\n", {}, {"scene "}, false},
};

INSTANTIATE_TEST_SUITE_P(Views, SavedView, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<SavedCase>& info) { return std::string(info.param.name); });

// Opened from the recent-file list, a session shows its view and names the window after itself.
TEST(SavedViewTitle, TheSessionNamesTheWindow) {
  TempFolder folder;
  RasterLayout layout;
  layout.width = 600, layout.height = 500, layout.bands = kBandCount;
  layout.value = [](int b, int x, int y) { return static_cast<double>((x + 2 * y + b * 30) % 256); };
  WriteRaster(folder / "scene.tif", layout);
  std::ofstream(folder / "evening.zan") << SessionFileText(
      LoadedSource::Scene(SceneRequest{{folder / "scene.tif"}, {}, {}, {}}),
      SessionView{SceneWindow{100, 50, 250}, std::nullopt, std::array<int, 3>{3, 3, 3}});
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "config").c_str());
  CZandrelApp app;
  HeadlessSession session(app);
  InstallWindowSystem(&session);
  ASSERT_TRUE(app.InitInstance());
  app.RecentFiles().Add(folder / "evening.zan");
  std::ostringstream out;
  std::streambuf* const old = std::cout.rdbuf(out.rdbuf());
  app.OnOpenRecentFile(0);
  std::cout.rdbuf(old);
  const auto& document = *static_cast<CZandrelDoc*>(app.Document());
  EXPECT_EQ(document.GetTitle(), "evening.zan");
  ASSERT_TRUE(document.m_scene.has_value());
  EXPECT_EQ(document.m_scene->window, (SceneWindow{100, 50, 250}));
  EXPECT_NE(out.str().find("view window=100,50,250"), std::string::npos) << out.str();
  InstallWindowSystem(nullptr);
}

// The view's lines read back as they were written; other lines are refused, as before.
TEST(SavedViewText, ReadsBackAndRefusesOtherLines) {
  TempFolder folder;
  std::ofstream(folder / "scene.tif") << "a scene";
  LoadedSource source = LoadedSource::Scene(SceneRequest{{"scene.tif"}, {}, SceneWindow{0, 0, 700}, {}});
  SessionView view;
  view.window = SceneWindow{100, 50, 350};
  view.bands = std::array<int, 3>{4, 3, 2};
  std::string error;
  const std::optional<SessionFileContents> read =
      ReadSessionFileText(SessionFileText(source, view), folder.Path().string(), error);
  ASSERT_TRUE(read.has_value()) << error;
  EXPECT_EQ(read->view.window, view.window);
  EXPECT_EQ(read->view.bands, view.bands);
  view.bands = std::array<int, 3>{6, 6, 6};
  const std::optional<SessionFileContents> grey =
      ReadSessionFileText(SessionFileText(source, view), folder.Path().string(), error);
  ASSERT_TRUE(grey.has_value()) << error;
  EXPECT_EQ(grey->view.bands, view.bands);
  const std::string mark = "# Zandrel session\nscene scene.tif\n";
  for (const std::string& bad : {mark + "window 1,2\n", mark + "channels 4 3 9\ncommand \"Disp Color > Choose Channels\"\n",
                                 mark + "channels 4 3 2\n", mark + "command \"Disp B/W > Show Pic no8\"\n",
                                 mark + "command \"Hist > Show Pic 1 Histogram\"\n",
                                 std::string("# Zandrel session\nwindow 1,2,3\n")}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ReadSessionFileText(bad, folder.Path().string(), error).has_value());
  }
}

}  // namespace
}  // namespace zandrel::testing
