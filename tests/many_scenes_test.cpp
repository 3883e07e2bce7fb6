// The README's recipe for many scenes, run as it stands: its session script, its task script
// and its GNU parallel commands over three small Landsat-like scenes, each in a folder of its
// own. Each task's folder must end up with its session's printed lines and its dumps, which must
// be those of the same session run on that scene alone, georeferenced where that scene lies. A
// task that fails with the retry status is tried again; one of bad input is not, and parallel's
// --resume-failed runs it (and it alone) once its input is put right.
#include <gtest/gtest.h>

#include <gdal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scene_rasters.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

using Block = std::vector<std::string>;

// The indented blocks of the README's section, each as its lines without the indent.
std::vector<Block> SectionBlocks(const std::string& heading) {
  const fs::path readme = fs::path(ZANDREL_TEST_DATA).parent_path().parent_path() / "README.md";
  std::istringstream lines(ReadText(readme));
  std::vector<Block> blocks;
  bool inSection = false, inBlock = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with("## ")) {
      inSection = line == "## " + heading;
      inBlock = false;
      continue;
    }
    if (!inSection) continue;
    if (line.starts_with("    ")) {
      if (!inBlock) blocks.emplace_back();
      blocks.back().push_back(line.substr(4));
      inBlock = true;
    } else if (!line.empty()) {
      inBlock = false;
    }
  }
  return blocks;
}

// The first block with a line that holds `text`; empty when there is none.
Block BlockWith(const std::vector<Block>& blocks, const std::string& text) {
  for (const Block& block : blocks)
    if (std::any_of(block.begin(), block.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; }))
      return block;
  return {};
}

// The file names of a session script's dumps.
std::vector<std::string> DumpNames(const Block& script) {
  std::vector<std::string> names;
  for (const std::string& line : script)
    if (line.starts_with("dump ")) names.push_back(line.substr(line.rfind(' ') + 1));
  return names;
}

constexpr const char* kLandsatBands[] = {"2", "3", "4", "5", "6", "7", "10"};

// A Landsat 8 scene of the bands its default choice reads, 300 x 300 samples of 30 m with
// its origin and values depending on seed.
std::string WriteLandsatScene(const fs::path& folder, int seed) {
  fs::create_directories(folder);
  LandsatProduct landsat;
  landsat.productId = "LC08_L1TP_19" + std::to_string(seed) + "026_20230611_20230614_02_T1";
  landsat.bandSuffixes.assign(std::begin(kLandsatBands), std::end(kLandsatBands));
  RasterLayout layout;
  layout.width = 300, layout.height = 300, layout.type = GDT_UInt16;
  layout.geoTransform = std::array<double, 6>{300000.0 + 9000 * seed, 30, 0, 5000000, 0, -30};
  for (const std::string& suffix : landsat.bandSuffixes) {
    const int band = std::stoi(suffix);
    layout.value = [band, seed](int, int x, int y) {
      return x < 10 ? 0.0 : 6000.0 + ((x * (band + seed) + y * (7 + band)) % 997) * (seed + 3);
    };
    WriteRaster((folder / LandsatBandFile(landsat, suffix)).string(), layout);
  }
  return WriteLandsatMetadata(folder.string(), landsat);
}

void WriteLines(const std::string& path, const Block& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
}

// The recipe's folder: enhance.txt, scene-task.sh and three scenes below scenes/pathK/.
class ManyScenes : public ::testing::Test {
 protected:
  void SetUp() override {
    blocks_ = SectionBlocks("Many scenes");
    script_ = BlockWith(blocks_, "dump ");
    task_ = BlockWith(blocks_, "# scene-task.sh N");
    ASSERT_FALSE(DumpNames(script_).empty()) << "the README's section lost its session script";
    ASSERT_FALSE(task_.empty()) << "the README's section lost its task script";
    ASSERT_EQ(std::system("parallel --version >/dev/null 2>&1"), 0) << "GNU parallel is needed: apt-get install parallel";
    WriteLines(folder_ / "enhance.txt", script_);
    WriteLines(folder_ / "scene-task.sh", task_);
    for (int seed = 1; seed <= 3; ++seed)
      metadata_.push_back(WriteLandsatScene(folder_.Path() / "scenes" / ("path" + std::to_string(seed)), seed));
  }

  // Runs the block's commands in the folder, with this build's zandrel (or a stand-in in `bin`)
  // first on the path; gives the exit status, with what they printed in recipe.out.
  int RunCommands(const Block& commands, const std::string& bin = "") const {
    std::ofstream recipe(folder_ / "recipe.sh");
    recipe << "cd \"$(dirname \"$0\")\"\nexport RETRY_DELAY=0 PATH=\"" << (bin.empty() ? "" : bin + ":")
           << fs::path(ZANDREL_BINARY).parent_path().string() << ":$PATH\"\n";
    for (const std::string& line : commands) recipe << line << '\n';
    recipe.close();
    const std::string run = "bash " + (folder_ / "recipe.sh") + " >" + (folder_ / "recipe.out") + " 2>&1";
    const int status = std::system(run.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // Task k's results must be the session's on its scene alone.
  void ExpectTaskResults(int task) const {
    SCOPED_TRACE("task " + std::to_string(task));
    const std::string& path = metadata_[static_cast<std::size_t>(task - 1)];
    const fs::path results = folder_.Path() / "results" / std::to_string(task);
    TempFolder alone;
    std::ofstream(alone / "enhance.txt") << ReadText(folder_ / "enhance.txt");
    const SessionRun direct = RunProgram(alone, {"--script", "enhance.txt", "--scene", path});
    ASSERT_EQ(direct.exitStatus, 0) << direct.err;
    EXPECT_EQ(ReadText(results / "session.log"), direct.out);
    EXPECT_NE(direct.out.find("fileName=" + fs::path(path).filename().string()), std::string::npos) << direct.out;
    const std::vector<std::string> dumps = DumpNames(script_);
    for (const std::string& dump : dumps) {
      const std::vector<std::uint8_t> written = ReadFile((results / dump).string());
      ASSERT_FALSE(written.empty()) << results / dump << " is missing";
      EXPECT_TRUE(written == ReadFile(alone / dump)) << results / dump;
    }
    // Georeferenced where this scene lies: its origin, 300 samples of 30 m over 2048.
    GDALAllRegister();
    GDALDatasetH dataset = GDALOpen((results / dumps.front()).c_str(), GA_ReadOnly);
    ASSERT_NE(dataset, nullptr);
    std::array<double, 6> transform{};
    EXPECT_EQ(GDALGetGeoTransform(dataset, transform.data()), CE_None);
    GDALClose(dataset);
    EXPECT_EQ(transform, (std::array<double, 6>{300000.0 + 9000 * task, 300 * 30.0 / 2048, 0, 5000000, 0,
                                                 -300 * 30.0 / 2048}));
  }

  // Each task's number (parallel's sequence number: the line that seq gave it) and exit status in
  // parallel's job log, in task order.
  std::vector<std::pair<int, int>> JobLog() const {
    std::istringstream lines(ReadText(folder_ / "jobs.log"));
    std::vector<std::pair<int, int>> entries;
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
      // Seq Host Starttime JobRuntime Send Receive Exitval Signal Command, tab-separated.
      std::vector<std::string> fields;
      std::istringstream columns(line);
      for (std::string field; std::getline(columns, field, '\t');) fields.push_back(field);
      if (fields.size() < 9) continue;
      entries.emplace_back(std::stoi(fields[0]), std::stoi(fields[6]));
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  TempFolder folder_;
  std::vector<Block> blocks_;
  Block script_, task_;
  std::vector<std::string> metadata_;
};

TEST_F(ManyScenes, ReadmeRecipeWithGnuParallel) {
  const Block commands = BlockWith(blocks_, "parallel --jobs 8 --joblog jobs.log bash scene-task.sh");
  ASSERT_FALSE(commands.empty()) << "the README's section lost its parallel commands";
  ASSERT_EQ(RunCommands(commands), 0) << ReadText(folder_ / "recipe.out");
  EXPECT_EQ(ReadText(folder_ / "scenes.txt"),
            "./scenes/path1/" + fs::path(metadata_[0]).filename().string() + "\n./scenes/path2/" +
                fs::path(metadata_[1]).filename().string() + "\n./scenes/path3/" +
                fs::path(metadata_[2]).filename().string() + "\n");
  for (int task = 1; task <= 3; ++task) ExpectTaskResults(task);
  EXPECT_EQ(JobLog(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}}));
  EXPECT_EQ(ReadText(folder_ / "recipe.out"), "") << "a task said it failed";
}

// A write that fails once (the thermal band's name taken by a folder, which goes away after the
// try, as a disk fills and empties) is tried again by the task script, and then done.
TEST_F(ManyScenes, ATaskThatFailsWithTheRetryStatusIsTriedAgain) {
  const Block commands = BlockWith(blocks_, "parallel --jobs 8 --joblog jobs.log bash scene-task.sh");
  ASSERT_FALSE(commands.empty());
  fs::create_directories(folder_.Path() / "results/2/thermal.tif");
  // The program itself, and after it the obstacle gone.
  fs::create_directories(folder_.Path() / "bin");
  std::ofstream(folder_ / "bin/zandrel") << "#!/bin/bash\n\"" << ZANDREL_BINARY
                                         << "\" \"$@\"\nstatus=$?\nrmdir thermal.tif 2>/dev/null\nexit $status\n";
  fs::permissions(folder_.Path() / "bin/zandrel", fs::perms::owner_all);
  ASSERT_EQ(RunCommands(commands, folder_ / "bin"), 0) << ReadText(folder_ / "recipe.out");
  EXPECT_EQ(ReadText(folder_ / "recipe.out"), (folder_ / "enhance.txt") + ":7: cannot write thermal.tif: Is a directory\n"
                                             "task 2: try 1 failed with status 1\n");
  for (int task = 1; task <= 3; ++task) ExpectTaskResults(task);
  EXPECT_EQ(JobLog(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {3, 0}}));
}

// Bad input (a band file missing) fails its task once, untried again; --resume-failed runs that
// task alone once the file is back.
TEST_F(ManyScenes, ResumeAfterFailure) {
  const Block commands = BlockWith(blocks_, "parallel --jobs 8 --joblog jobs.log bash scene-task.sh");
  const Block resume = BlockWith(blocks_, "--resume-failed");
  ASSERT_FALSE(commands.empty());
  ASSERT_FALSE(resume.empty()) << "the README's section lost its resume command";
  const std::string metadata = metadata_[1];
  const fs::path band = metadata.substr(0, metadata.size() - std::string("_MTL.txt").size()) + "_B5.TIF";
  ASSERT_TRUE(fs::exists(band)) << band;
  fs::rename(band, folder_.Path() / "away.TIF");
  // parallel's status: the number of tasks that failed.
  EXPECT_EQ(RunCommands(commands), 1) << ReadText(folder_ / "recipe.out");
  EXPECT_EQ(JobLog(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 2}, {3, 0}}));
  // Said once: the task was not tried again.
  EXPECT_EQ(ReadText(folder_ / "recipe.out"),
            "zandrel: cannot load the scene from " + band.string() + ": No such file or directory\n");
  EXPECT_EQ(ReadText(folder_.Path() / "results/2/session.log"), "");

  fs::rename(folder_.Path() / "away.TIF", band);
  const auto modified = [&](int task) {
    struct stat status {};
    ::stat((folder_.Path() / "results" / std::to_string(task) / "session.log").c_str(), &status);
    return std::pair(status.st_mtim.tv_sec, status.st_mtim.tv_nsec);
  };
  const auto first = modified(1), third = modified(3);
  ASSERT_EQ(RunCommands(resume), 0) << ReadText(folder_ / "recipe.out");
  for (int task = 1; task <= 3; ++task) ExpectTaskResults(task);
  EXPECT_EQ(JobLog(), (std::vector<std::pair<int, int>>{{1, 0}, {2, 0}, {2, 2}, {3, 0}}));
  EXPECT_EQ(modified(1), first) << "a task that had succeeded ran again";
  EXPECT_EQ(modified(3), third) << "a task that had succeeded ran again";
}

}  // namespace
}  // namespace zandrel::testing
