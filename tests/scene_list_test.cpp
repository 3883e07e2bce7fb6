// The task contract: `--scene-list LIST --task N` runs the session on the scene of line N, as
// `--scene` with that file does (relative lines in the list's folder, whatever the working
// folder), and every way of getting it wrong is a clear error with the status of bad input,
// before anything runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "session/scene_list_task.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kScript = "state\ndump band 1 band1.pgm\n";

// Three scenes of their own values below the lists' folder; the program runs in a folder of its
// own, so that a relative line taken in the working folder would name nothing.
class SceneList : public ::testing::Test {
 protected:
  SceneList() {
    fs::create_directories(lists_.Path() / "scenes/with blank");
    for (int k = 1; k <= 3; ++k) {
      RasterLayout layout;
      layout.bands = 3;
      layout.value = [k](int b, int x, int y) { return (x * b + y * k) % 241 + k; };
      WriteRaster(Scene(k), layout);
    }
    std::ofstream(work_ / "session.txt") << kScript;
  }
  // Scene 2 lies in a folder with a blank in its name.
  std::string Scene(int k) const {
    return lists_ / (k == 2 ? "scenes/with blank/two.tif" : "scenes/scene" + std::to_string(k) + ".tif");
  }
  std::string WriteList(const std::string& text) const {
    std::ofstream(lists_ / "scenes.txt", std::ios::binary) << text;
    return lists_ / "scenes.txt";
  }
  SessionRun Run(const std::vector<std::string>& options) const {
    std::vector<std::string> args = {"--settings", "none", "--script", "session.txt"};
    args.insert(args.end(), options.begin(), options.end());
    fs::remove(work_.Path() / "band1.pgm");
    return RunProgram(work_, args);
  }
  // What the session printed and dumped.
  std::pair<std::string, std::vector<std::uint8_t>> Outcome(const std::vector<std::string>& options) const {
    const SessionRun run = Run(options);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return {run.out, ReadFile(work_ / "band1.pgm")};
  }

  TempFolder lists_;
  TempFolder work_;
};

TEST_F(SceneList, EachTaskIsTheSessionOnItsLine) {
  // Relative lines (one with a blank, one with a folder step), an absolute one, a list edited on
  // Windows (CR LF) and a last line without a line break.
  const std::string list = WriteList("scenes/scene1.tif\r\n./scenes/with blank/../with blank/two.tif\n" + Scene(3));
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    const auto direct = Outcome({"--scene", Scene(k)});
    ASSERT_FALSE(direct.second.empty());
    EXPECT_EQ(Outcome({"--scene-list", list, "--task", std::to_string(k)}), direct);
    // The same from another working folder, the list named relatively: lines follow the list.
    const fs::path relative = fs::relative(list, work_.Path());
    EXPECT_EQ(Outcome({"--task", std::to_string(k), "--scene-list", relative.string()}), direct);
  }
  // Load settings apply to the task's scene as to --scene.
  EXPECT_EQ(Outcome({"--scene-list", list, "--task", "2", "--scene-bands", "3,2,1,0,0,0,0"}),
            Outcome({"--scene", Scene(2), "--scene-bands", "3,2,1,0,0,0,0"}));
}

struct ErrorCase {
  const char* name;
  std::optional<std::string> list;  // nothing: no list file is written
  std::vector<std::string> options;  // LIST stands for the list's path
  std::string message;  // LIST stands for the list's path
};

void PrintTo(const ErrorCase& test, std::ostream* out) { *out << test.name; }

const ErrorCase kErrorCases[] = {
    {"PastTheEnd", "a.tif\nb.tif\nc.tif\n", {"--scene-list", "LIST", "--task", "4"},
     "zandrel: task 4 is past the end of the scene list \"LIST\", which has 3 lines\n"},
    {"FarPastTheEnd", "a.tif\n", {"--scene-list", "LIST", "--task", "99999999999"},
     "zandrel: task 99999999999 is past the end of the scene list \"LIST\", which has 1 line\n"},
    {"EmptyList", "", {"--scene-list", "LIST", "--task", "1"},
     "zandrel: the scene list \"LIST\" is empty: it names no scene\n"},
    {"EmptyLine", "a.tif\n\nc.tif\n", {"--scene-list", "LIST", "--task", "2"},
     "zandrel: line 2 of the scene list \"LIST\" is empty\n"},
    {"OnlyACarriageReturn", "\r\n", {"--scene-list", "LIST", "--task", "1"},
     "zandrel: line 1 of the scene list \"LIST\" is empty\n"},
    {"TaskZero", "a.tif\n", {"--scene-list", "LIST", "--task", "0"},
     "zandrel: --task needs a task number, 1 for the first line of the list: \"0\" is not one\n"},
    {"NegativeTask", "a.tif\n", {"--scene-list", "LIST", "--task", "-1"},
     "zandrel: --task needs a task number, 1 for the first line of the list: \"-1\" is not one\n"},
    {"SignedTask", "a.tif\n", {"--scene-list", "LIST", "--task", "+1"},
     "zandrel: --task needs a task number, 1 for the first line of the list: \"+1\" is not one\n"},
    {"WordTask", "a.tif\n", {"--scene-list", "LIST", "--task", "one"},
     "zandrel: --task needs a task number, 1 for the first line of the list: \"one\" is not one\n"},
    {"FractionTask", "a.tif\n", {"--scene-list", "LIST", "--task", "1.5"},
     "zandrel: --task needs a task number, 1 for the first line of the list: \"1.5\" is not one\n"},
    {"EmptyTask", "a.tif\n", {"--scene-list", "LIST", "--task", ""},
     "zandrel: --task needs a task number, 1 for the first line of the list: \"\" is not one\n"},
    {"BlankAroundTask", "a.tif\n", {"--scene-list", "LIST", "--task", " 1"},
     "zandrel: --task needs a task number, 1 for the first line of the list: \" 1\" is not one\n"},
    {"HugeTask", "a.tif\n", {"--scene-list", "LIST", "--task", "99999999999999999999999"},
     "zandrel: --task needs a task number, 1 for the first line of the list: \"99999999999999999999999\" is not "
     "one\n"},
    {"MissingList", std::nullopt, {"--scene-list", "LIST", "--task", "1"},
     "zandrel: cannot read the scene list \"LIST\": No such file or directory\n"},
    {"ListIsAFolder", std::nullopt, {"--scene-list", "FOLDER", "--task", "1"},
     "zandrel: cannot read the scene list \"FOLDER\": Is a directory\n"},
    {"NoTask", "a.tif\n", {"--scene-list", "LIST"},
     "zandrel: --scene-list and --task go together: the list, and the number of its line to load\n"},
    {"NoList", std::nullopt, {"--task", "1"},
     "zandrel: --scene-list and --task go together: the list, and the number of its line to load\n"},
    {"WithScene", "a.tif\n", {"--scene-list", "LIST", "--task", "1", "--scene", "b.tif"},
     "zandrel: --scene-list loads a scene itself; it cannot be used with --scene, --demo, --bands or a FILE\n"},
    {"WithDemo", "a.tif\n", {"--demo", "--scene-list", "LIST", "--task", "1"},
     "zandrel: --scene-list loads a scene itself; it cannot be used with --scene, --demo, --bands or a FILE\n"},
    {"WithFile", "a.tif\n", {"--scene-list", "LIST", "--task", "1", "other.tif"},
     "zandrel: --scene-list loads a scene itself; it cannot be used with --scene, --demo, --bands or a FILE\n"},
    {"NulInTheLine", std::string("a\0b.tif\n", 8), {"--scene-list", "LIST", "--task", "1"},
     "zandrel: line 1 of the scene list \"LIST\" holds a NUL byte: it names no file\n"},
    // The line's scene goes the way of any --scene file: one that is not there cannot be loaded.
    {"SceneMissing", "scenes/none.tif\n", {"--scene-list", "LIST", "--task", "1"},
     "zandrel: cannot load the scene from DIR/scenes/none.tif: "},
};

class SceneListErrors : public SceneList, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(SceneListErrors, AreBadInputSaidClearly) {
  const ErrorCase& test = GetParam();
  std::string list = lists_ / "scenes.txt";
  if (test.list) list = WriteList(*test.list);
  const auto placed = [&](std::string text) {
    text = ReplaceAll(text, "LIST", list);
    text = ReplaceAll(text, "FOLDER", lists_.Path().string());
    return ReplaceAll(text, "DIR", lists_.Path().string());
  };
  std::vector<std::string> options;
  for (const std::string& option : test.options) options.push_back(placed(option));
  const SessionRun run = Run(options);
  EXPECT_EQ(run.exitStatus, 2) << run.err;
  EXPECT_TRUE(run.err.starts_with(placed(test.message))) << run.err;
  EXPECT_EQ(run.out, "") << "the session ran";
}

INSTANTIATE_TEST_SUITE_P(Cases, SceneListErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A line longer than any path names no file; a long list is read past the task's line only to
// count its lines.
TEST(SceneListTask, LongLinesAndLongLists) {
  TempFolder folder;
  const std::string list = folder / "scenes.txt";
  std::string scene, error;
  std::ofstream(list) << std::string(kMostSceneListLineBytes, 'a') << "\n" << std::string(kMostSceneListLineBytes + 1, 'b')
                      << "\n";
  ASSERT_TRUE(SceneOfTask(list, 1, scene, error)) << error;
  EXPECT_EQ(scene, (folder.Path() / std::string(kMostSceneListLineBytes, 'a')).string());
  EXPECT_FALSE(SceneOfTask(list, 2, scene, error));
  EXPECT_EQ(error, "line 2 of the scene list \"" + list + "\" is longer than 4096 bytes: it names no file");
  {
    std::ofstream many(list);
    for (int k = 1; k <= 200000; ++k) many << "/data/scene" << k << "_MTL.txt\n";
  }
  ASSERT_TRUE(SceneOfTask(list, 123456, scene, error)) << error;
  EXPECT_EQ(scene, "/data/scene123456_MTL.txt");
  EXPECT_FALSE(SceneOfTask(list, 200001, scene, error));
  EXPECT_EQ(error, "task 200001 is past the end of the scene list \"" + list + "\", which has 200000 lines");
}

}  // namespace
}  // namespace zandrel::testing
