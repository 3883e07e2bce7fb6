// The scene's way into the window and results' way out of it, headless: Open Scene with its band
// dialog, the first picture of a load, the exports, Save As a session file (which never replaces
// a file of the user's), the recent-file list's scenes and band sets, and a FILE on the command
// line that is a scene or a session.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

// Six UInt16 bands of varied samples, georeferenced: a source of other than seven bands.
void WriteSixBands(const std::string& path) {
  RasterLayout layout;
  layout.width = 96, layout.height = 80, layout.bands = 6, layout.type = GDT_UInt16;
  layout.value = [](int b, int x, int y) { return static_cast<double>((x * (b + 2) + y * 3 + b * 50) % 700 + 10); };
  WriteRaster(path, layout);
}

// The files a script dumps, read back: every band, the result and the screen.
constexpr const char* kDumps =
    "dump band 1 b1.raw\ndump band 2 b2.raw\ndump band 4 b4.raw\ndump band 6 b6.raw\ndump band 7 b7.raw\n"
    "screenshot shot.ppm\nstate\n";

struct Dumped {
  SessionRun run;
  std::vector<std::string> files;
};

Dumped RunAndDump(const TempFolder& folder, const std::string& script, const std::vector<std::string>& args = {}) {
  Dumped dumped{RunSession(folder, script + kDumps, args), {}};
  for (const char* name : {"b1.raw", "b2.raw", "b4.raw", "b6.raw", "b7.raw", "shot.ppm"}) {
    dumped.files.push_back(ReadText(folder / name));
    fs::remove(folder / name);
  }
  return dumped;
}

void ExpectSameLoad(const Dumped& expected, const Dumped& actual, const std::string& what) {
  EXPECT_EQ(actual.run.exitStatus, 0) << what << ": " << actual.run.err;
  EXPECT_EQ(actual.run.OutLines().back(), expected.run.OutLines().back()) << what;
  for (std::size_t i = 0; i < expected.files.size(); ++i)
    EXPECT_TRUE(actual.files[i] == expected.files[i]) << what << ": file " << i << " differs";
}

class SceneCommands : public ::testing::Test {
 protected:
  void SetUp() override { WriteSixBands(folder_ / "six.tif"); }
  TempFolder folder_;
  ScopedEnvironment config_{"XDG_CONFIG_HOME", (folder_ / "config").c_str()};
};

TEST_F(SceneCommands, OpenSceneLoadsWhatTheBandDialogSays) {
  const Dumped dropped = RunAndDump(folder_, "scene six.tif\n");
  ASSERT_EQ(dropped.run.exitStatus, 0) << dropped.run.err;
  EXPECT_NE(dropped.run.OutLines().back().find("loaded=1111110 allLoaded=0 fileName=six.tif"), std::string::npos);
  // OK on the dialog's defaults loads what the scene line loads.
  ExpectSameLoad(dropped, RunAndDump(folder_, "file six.tif\ndialog 140 ok\ncommand \"File > Open Scene...\"\n"),
                 "Open Scene with the defaults");
  ExpectSameLoad(dropped, RunAndDump(folder_, "file six.tif\ndialog 140 ok\nkey Ctrl+Shift+O\n"), "its accelerator");
  // Chosen planes, window and stretch, as a scene line's settings.
  const Dumped chosen = RunAndDump(folder_, "scene six.tif bands=2,0,0,5,0,1,0 window=10,5,40 stretch=1,99\n");
  ExpectSameLoad(chosen,
                 RunAndDump(folder_, "file six.tif\ndialog 140 1031=2 1032=0 1033=0 1034=5 1035=0 1036=1 1037=0 "
                                     "1038=10,5,40 1039=1,99 ok\ncommand \"File > Open Scene...\"\n"),
                 "Open Scene with its choices");
}

// Open Scene's chooser starts in the folder of the scene chosen before: a relative name there.
TEST_F(SceneCommands, OpenSceneStartsInTheFolderChosenBefore) {
  std::filesystem::create_directory(folder_ / "sub");
  WriteSixBands(folder_ / "sub/first.tif");
  WriteSixBands(folder_ / "sub/second.tif");
  const SessionRun run = RunSession(folder_,
                                    "file sub/first.tif\ndialog 140 ok\ncommand \"File > Open Scene...\"\n"
                                    "file second.tif\ndialog 140 ok\ncommand \"File > Open Scene...\"\nstate\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.out.find("message"), std::string::npos) << run.out;
  EXPECT_NE(run.OutLines().back().find("fileName=second.tif"), std::string::npos) << run.out;
}

TEST_F(SceneCommands, BandDialogRefusesWhatNoLoadReads) {
  const SessionRun run = RunSession(folder_,
                                    "file six.tif\ndialog 140 1038=1,2 ok\ndialog 140 1039=50,10 ok\n"
                                    "dialog 140 1031=x ok\ndialog 140 cancel\ncommand \"File > Open Scene...\"\nstate\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 4u) << run.out;
  EXPECT_EQ(lines[0].rfind("refused dialog 140 \"", 0), 0u) << lines[0];
  EXPECT_EQ(lines[1].rfind("refused dialog 140 \"", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2].rfind("refused dialog 140 \"", 0), 0u) << lines[2];
  EXPECT_NE(lines[3].find("loaded=0000000"), std::string::npos) << lines[3];
}

TEST_F(SceneCommands, OpenSceneOfAFileNoLoadReadsSaysWhy) {
  std::ofstream(folder_ / "notes.txt") << "field notes\n";
  const SessionRun run = RunSession(folder_, "file notes.txt\ncommand \"File > Open Scene...\"\nstate\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(run.OutLines().front().rfind("message \"Cannot load the scene from", 0), 0u) << run.out;
  EXPECT_NE(run.out.find("loaded=0000000"), std::string::npos);
  // GDAL's reason follows, naming the file as it was given (a link), not by the canonical path.
  std::filesystem::create_symlink("notes.txt", folder_ / "link.txt");
  const SessionRun linked = RunSession(folder_, "scene link.txt\n");
  EXPECT_NE(linked.out.find("GDAL does not read it as a raster: `link.txt' not recognized"), std::string::npos)
      << linked.out;
}

// The first picture: the colour composite of planes 4, 3 and 2 when they are loaded, else the
// grey picture of the first loaded plane; after --demo too; the plain start keeps a blank view.
TEST_F(SceneCommands, FirstPictureIsTheFalseColourCompositeOrTheFirstPlane) {
  const auto screen = [&](const std::string& script, const std::vector<std::string>& args = {}) {
    const SessionRun run = RunSession(folder_, script + "screenshot first.ppm\n", args);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return ReadPpm(folder_ / "first.ppm").pixels;
  };
  const auto drawn = [&](const std::string& load, const std::string& command) {
    return screen(load + "expose 0 0 1004 804\n" + command);
  };
  EXPECT_EQ(screen("scene six.tif\n"), drawn("scene six.tif\n", "channels 4 3 2\ncommand \"Disp Color > Choose Channels\"\n"));
  EXPECT_EQ(screen("scene six.tif bands=0,0,0,0,5,0,6\n"),
            drawn("scene six.tif bands=0,0,0,0,5,0,6\n", "command \"Disp B/W > Show Pic no5\"\n"));
  EXPECT_EQ(screen("", {"--scene", "six.tif"}), drawn("scene six.tif\n", "channels 4 3 2\ncommand \"Disp Color > Choose Channels\"\n"));
  EXPECT_EQ(screen("", {"--demo"}),
            screen("expose 0 0 1004 804\nchannels 4 3 2\ncommand \"Disp Color > Choose Channels\"\n", {"--demo"}));
  const std::vector<std::uint32_t> blank = screen("");
  EXPECT_TRUE(std::all_of(blank.begin(), blank.end(), [](std::uint32_t pixel) { return pixel == 0x00FFFFFF; }));
  // A load that fails draws nothing.
  EXPECT_EQ(screen("scene missing.tif\n"), blank);
}

TEST_F(SceneCommands, ExportsWriteWhatTheDumpsAndTheScreenshotWrite) {
  const std::string load = "scene six.tif\nband 2\ncommand \"Image Processing > Invert > Histogram\"\n";
  const SessionRun dumped = RunSession(folder_, load + "dump result r.tif\ndump band 3 b.tif\nscreenshot v.png\n");
  ASSERT_EQ(dumped.exitStatus, 0) << dumped.err;
  const SessionRun exported =
      RunSession(folder_, load +
                              "file er.tif\ncommand \"File > Export Result...\"\n"
                              "band 3\nfile eb\ncommand \"File > Export Band...\"\n"
                              "file ev\ncommand \"File > Export View...\"\n");
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  EXPECT_EQ(exported.out.find("message"), std::string::npos) << exported.out;
  EXPECT_EQ(ReadText(folder_ / "er.tif"), ReadText(folder_ / "r.tif"));
  // A name without the type's extension gets it.
  EXPECT_EQ(ReadText(folder_ / "eb.tif"), ReadText(folder_ / "b.tif"));
  EXPECT_EQ(ReadText(folder_ / "ev.png"), ReadText(folder_ / "v.png"));
  const SessionRun failed = RunSession(folder_, "file missing/x.tif\ncommand \"File > Export Result...\"\n");
  EXPECT_EQ(failed.exitStatus, 0);
  EXPECT_NE(failed.out.find("Cannot write \\\"" + (folder_ / "missing/x.tif") + "\\\":\\nNo such file or directory"),
            std::string::npos)
      << failed.out;
}

// Ctrl+S and Save As write a session file, and never replace a file that is not one: the GeoTIFF
// that a document was opened from stays as it was, byte for byte.
TEST_F(SceneCommands, SaveNeverReplacesAFileOfTheUsers) {
  const std::string before = ReadText(folder_ / "six.tif");
  for (const char* save : {"key Ctrl+S", "command \"File > Save Session As...\""}) {
    SCOPED_TRACE(save);
    const SessionRun run = RunProgram(folder_, {"six.tif", "--script", "-"}, std::string("file six.tif\n") + save + "\n");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(run.out.find("is not a session file of Zandrel, so it was not replaced"), std::string::npos) << run.out;
    EXPECT_EQ(ReadText(folder_ / "six.tif"), before);
  }
  // Nor any other file with contents; an empty one, or a session file, it replaces.
  std::ofstream(folder_ / "notes.txt") << "field notes\n";
  std::ofstream(folder_ / "empty.zan");
  std::ofstream(folder_ / "old.zan") << "# Zandrel session, an old one\n";
  const SessionRun run = RunSession(folder_, "file notes.txt\nkey Ctrl+S\nfile empty.zan\nkey Ctrl+S\nfile old.zan\nkey Ctrl+S\n");
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(ReadText(folder_ / "notes.txt"), "field notes\n");
  EXPECT_EQ(ReadText(folder_ / "empty.zan").rfind("# Zandrel session", 0), 0u);
  EXPECT_EQ(ReadText(folder_ / "old.zan").rfind("# Zandrel session, written by zandrel", 0), 0u);
  // A folder cannot be written: the save gives the system's reason, in its message box and on
  // standard error, and the session ends with status 1, as for any write that fails.
  std::filesystem::create_directory(folder_ / "dir");
  const SessionRun folder = RunSession(folder_, "file dir\nkey Ctrl+S\nstate\n");
  EXPECT_EQ(folder.exitStatus, 1) << folder.err;
  EXPECT_EQ(folder.OutLines().front(), "message \"Cannot save the document as \\\"" + (folder_ / "dir") +
                                           "\\\":\\nIs a directory\" caption=\"Error\" icon=error")
      << folder.out;
  EXPECT_EQ(folder.OutLines().size(), 2u) << "the session goes on after the failed save: " << folder.out;
  EXPECT_EQ(folder.err, (folder_ / "session.txt") + ":2: cannot write " + (folder_ / "dir") + ": Is a directory\n");
}

// A saved session loads its source again: a scene with its settings, or seven band files; as
// `zandrel FILE`, and played as a script.
TEST_F(SceneCommands, SavedSessionLoadsItsSourceAgain) {
  const std::string scene = "scene six.tif bands=2,0,0,5,0,1,0 window=10,5,40 stretch=1,99\n";
  const Dumped original = RunAndDump(folder_, scene + "file saved.zan\nkey Ctrl+S\n");
  ASSERT_EQ(original.run.exitStatus, 0) << original.run.err;
  const Dumped reopened = RunAndDump(folder_, "", {"saved.zan"});
  EXPECT_EQ(reopened.run.exitStatus, 0) << reopened.run.err;
  for (std::size_t i = 0; i + 1 < original.files.size(); ++i)
    EXPECT_TRUE(reopened.files[i] == original.files[i]) << "band file " << i << " differs";
  EXPECT_NE(reopened.run.OutLines().back().find("loaded=1001010 allLoaded=0 fileName=six.tif"), std::string::npos);
  const SessionRun played = RunProgram(folder_, {"--script", "saved.zan"});
  EXPECT_EQ(played.exitStatus, 0) << played.err;

  std::vector<std::string> bands;
  for (int k = 1; k <= 7; ++k) {
    bands.push_back(folder_ / ("band" + std::to_string(k) + ".raw"));
    WriteFile(bands.back(), std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(30 * k)));
  }
  const Dumped opened = RunAndDump(folder_, FileOpenScript(bands) + "file bands.zan\nkey Ctrl+S\n");
  const Dumped again = RunAndDump(folder_, "", {"bands.zan"});
  EXPECT_EQ(again.run.exitStatus, 0) << again.run.err;
  for (std::size_t i = 0; i + 1 < opened.files.size(); ++i) EXPECT_TRUE(again.files[i] == opened.files[i]);
  EXPECT_NE(again.run.OutLines().back().find("loaded=1111111 allLoaded=1 fileName=band7.raw"), std::string::npos);
  // A session file that is not one Zandrel writes says why and starts nothing.
  std::ofstream(folder_ / "bad.zan") << "# Zandrel session\ncommand 32773\n";
  const SessionRun bad = RunProgram(folder_, {"bad.zan", "--script", "-"});
  EXPECT_EQ(bad.exitStatus, 2);
  EXPECT_NE(bad.err.find("cannot open the session bad.zan: its line \"command 32773\" is not one that Zandrel writes"),
            std::string::npos)
      << bad.err;
}

// The recent-file list holds scenes with their settings and sets of band files; the File menu's
// entries load them again.
TEST_F(SceneCommands, RecentEntriesLoadScenesAndBandSetsAgain) {
  std::vector<std::string> bands;
  for (int k = 1; k <= 7; ++k) {
    bands.push_back(folder_ / ("band" + std::to_string(k) + ".raw"));
    WriteFile(bands.back(), std::vector<std::uint8_t>(4096, static_cast<std::uint8_t>(30 * k)));
  }
  const std::string chosen = "scene six.tif bands=2,0,0,5,0,1,0 window=10,5,40\n";
  const Dumped loaded = RunAndDump(folder_, chosen);
  const Dumped bandSet = RunAndDump(folder_, FileOpenScript(bands));
  ASSERT_EQ(RunSession(folder_, "scene six.tif\n").exitStatus, 0);
  // Most recent first: the plain scene, the band set, the scene with its settings.
  const std::string settings = ReadText(folder_ / "config/Local AppWizard-Generated Applications/Zandrel.conf");
  EXPECT_NE(settings.find("File1=" + (folder_ / "six.tif") + "\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("File2=bands \"" + bands[0] + "\""), std::string::npos) << settings;
  EXPECT_NE(settings.find("File3=scene \"" + (folder_ / "six.tif") + "\" bands=2,0,0,5,0,1,0 window=10,5,40\n"),
            std::string::npos)
      << settings;
  ExpectSameLoad(loaded, RunAndDump(folder_, "command 57618\n"), "the third entry");
  // That entry has come first: the band set is now the third.
  ExpectSameLoad(bandSet, RunAndDump(folder_, "command 57618\n"), "the band set, now third");
}

// FILE on the command line: a raster loads as a scene (with its first picture), any other file
// is the document as before.
TEST_F(SceneCommands, CommandLineFileThatIsASceneLoadsIt) {
  ExpectSameLoad(RunAndDump(folder_, "scene six.tif\n"), RunAndDump(folder_, "", {"six.tif"}), "zandrel six.tif");
  std::ofstream(folder_ / "notes.dat") << "field notes\n";
  const SessionRun other = RunSession(folder_, "state\n", {"notes.dat"});
  EXPECT_EQ(other.exitStatus, 0) << other.err;
  EXPECT_NE(other.out.find("loaded=0000000 allLoaded=0 fileName=\"\""), std::string::npos) << other.out;
}

}  // namespace
}  // namespace zandrel::testing
