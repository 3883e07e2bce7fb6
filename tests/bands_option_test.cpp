// `--script FILE --bands B1 ... B7`: the k-th accepted choice of each File Open takes Bk, cancels
// stay cancels, other choosers keep the script's answers; fewer than seven files is an error.
#include <gtest/gtest.h>

#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

constexpr std::size_t kSide = 2048;

// Seven short band files in folder/name, each a different constant made from seed.
std::vector<std::string> WriteScene(const TempFolder& folder, const std::string& name, int seed) {
  std::filesystem::create_directories(folder.Path() / name);
  std::vector<std::string> paths;
  for (int k = 1; k <= 7; ++k) {
    paths.push_back(name + "/b" + std::to_string(k) + ".raw");
    WriteFile(folder / paths.back(), std::vector<std::uint8_t>(kSide * 4, static_cast<std::uint8_t>(seed + k)));
  }
  return paths;
}

// A File Open as a script writes it: the first choice names the folder, the others are taken in it.
std::string Load(const std::vector<std::string>& paths) {
  std::string script = "file " + paths[0] + "\n";
  for (std::size_t i = 1; i < paths.size(); ++i)
    script += "file " + std::filesystem::path(paths[i]).filename().string() + "\n";
  return script + "key Ctrl+O\n";
}

std::vector<std::string> BandsArguments(const std::vector<std::string>& paths) {
  std::vector<std::string> args = {"--bands"};
  args.insert(args.end(), paths.begin(), paths.end());
  return args;
}

// The first byte of each dumped band.
std::string BandBytes(const TempFolder& folder) {
  std::string bytes;
  for (int k = 1; k <= 7; ++k) {
    const std::vector<std::uint8_t> plane = ReadFile(folder / ("dump" + std::to_string(k) + ".raw"));
    bytes += plane.empty() ? "-" : std::to_string(plane[0]) + " ";
  }
  return bytes;
}

const std::string kDumps =
    "state\ndump band 1 dump1.raw\ndump band 2 dump2.raw\ndump band 3 dump3.raw\ndump band 4 dump4.raw\n"
    "dump band 5 dump5.raw\ndump band 6 dump6.raw\ndump band 7 dump7.raw\n";

TEST(BandsOption, RunsTheSessionOverOtherBandsAsIfTheyHadBeenChosen) {
  TempFolder folder;
  const std::vector<std::string> recorded = WriteScene(folder, "monday", 10);
  const std::vector<std::string> other = WriteScene(folder, "tuesday", 100);
  const std::string steps = "band 2\ncommand \"Image Processing > Invert > Histogram\"\ndump result result.raw\n";

  const SessionRun direct = RunSession(folder, Load(other) + steps + kDumps);
  ASSERT_EQ(direct.exitStatus, 0) << direct.err;
  const std::vector<std::uint8_t> directResult = ReadFile(folder / "result.raw");
  const std::string directBands = BandBytes(folder);
  EXPECT_EQ(directBands, "101 102 103 104 105 106 107 ");

  // Relative band files are taken in the working folder, not in the folder of the choice before.
  const SessionRun replaced = RunSession(folder, Load(recorded) + steps + kDumps, BandsArguments(other));
  ASSERT_EQ(replaced.exitStatus, 0) << replaced.err;
  EXPECT_EQ(replaced.OutLines(), direct.OutLines());
  EXPECT_EQ(BandBytes(folder), directBands);
  EXPECT_TRUE(ReadFile(folder / "result.raw") == directResult);
}

TEST(BandsOption, EachFileOpenStartsAgainAndCancelsStayCancels) {
  TempFolder folder;
  const std::vector<std::string> recorded = WriteScene(folder, "monday", 10);
  const std::vector<std::string> other = WriteScene(folder, "tuesday", 100);
  // A full load, then a File Open that takes one band and is cancelled at the second.
  const std::string script = Load(recorded) + "file " + recorded[6] + "\nfile cancel\ncommand \"File > Open...\"\n" + kDumps;
  const SessionRun run = RunSession(folder, script, BandsArguments(other));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_EQ(BandBytes(folder), "101 102 103 104 105 106 107 ");
  const std::vector<std::string> lines = run.OutLines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "message \"You Have not Loaded All 7 Files\\n               try again\" caption=\"Error\" icon=none");
  EXPECT_NE(lines[1].find(" loaded=1011111 allLoaded=0 fileName=b1.raw"), std::string::npos) << lines[1];
}

TEST(BandsOption, OtherChoosersKeepTheScriptsAnswers) {
  TempFolder folder;
  const std::vector<std::string> other = WriteScene(folder, "tuesday", 100);
  const SessionRun run = RunSession(folder, "file saved.zan\nkey Ctrl+S\n", BandsArguments(other));
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(folder / "saved.zan"));
  EXPECT_EQ(ReadFile(folder / other[0]).size(), kSide * 4) << "a band file was written over";
}

struct BandsErrorCase {
  const char* name;
  std::vector<std::string> args;
  const char* message;
};

void PrintTo(const BandsErrorCase& test, std::ostream* out) { *out << test.name; }

class BandsErrorTest : public ::testing::TestWithParam<BandsErrorCase> {};

TEST_P(BandsErrorTest, ExitsWithStatus2AndSaysWhy) {
  TempFolder folder;
  const SessionRun run = RunProgram(folder, GetParam().args);
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
}

const BandsErrorCase kBandsErrors[] = {
    {"None", {"--script", "-", "--bands"}, "zandrel: --bands needs seven band files, 0 given"},
    {"Six", {"--script", "-", "--bands", "1", "2", "3", "4", "5", "6"}, "--bands needs seven band files, 6 given"},
    {"OptionAmongThem", {"--bands", "1", "2", "3", "--script", "-", "4", "5", "6", "7"},
     "--bands needs seven band files, 3 given"},
    {"WithoutScript", {"--bands", "1", "2", "3", "4", "5", "6", "7"}, "zandrel: --bands works with --script only"},
    {"WithReplay", {"--replay", "s.txt", "--bands", "1", "2", "3", "4", "5", "6", "7"}, "--bands works with --script only"},
};

INSTANTIATE_TEST_SUITE_P(CommandLine, BandsErrorTest, ::testing::ValuesIn(kBandsErrors),
                         [](const ::testing::TestParamInfo<BandsErrorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::testing
