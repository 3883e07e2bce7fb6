// File Open: the seven choices, cancelled chains, short and long files, bytes that a text-mode
// read would translate, files that cannot be read, and what loading leaves alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/zandrel_view.h"
#include "document/zandrel_doc.h"
#include "tests/session_support.h"
#include "tests/support/plain_count.h"

namespace zandrel::testing {
namespace {

// Sample i is i * (2 * seed + 1) + seed * 37 + (i >> 12), cut to a byte. With seed 1 the plane
// starts 37, 40, 43, and sample 4096 is 38 rather than 37 again, so data shifted by a whole block
// of 4096 shows up too. As 37 is odd, seeds below 256 all differ at sample 0, so no two planes
// made here can be taken for each other.
std::vector<std::uint8_t> Pattern(int seed, std::size_t size = kPlaneSamples) {
  std::vector<std::uint8_t> bytes(size);
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<std::uint8_t>(i * (2 * seed + 1) + seed * 37 + (i >> 12));
  return bytes;
}

// Bytes 10, 13 and 26 in every position: a text-mode read would drop, join or stop at them.
std::vector<std::uint8_t> ControlBytes() {
  // The cycle holds the pair 13, 10 as well as each byte apart from it, and 65 as an ordinary one.
  // Its length of 7 shares no factor with a power of two, so the bytes fall differently against
  // each block of a buffered read.
  const std::uint8_t cycle[] = {13, 10, 26, 10, 13, 13, 65};
  std::vector<std::uint8_t> bytes(kPlaneSamples);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = cycle[i % 7];
  return bytes;
}

// The output is compared line by line, so the message's line break is expected as a backslash and
// an n, and the run of blanks after it has to match exactly.
const std::string kNotAllLoaded =
    "message \"You Have not Loaded All 7 Files\\n               try again\" caption=\"Error\" icon=none";

// band counts from 1, as the user sees it. The path stands between escaped quotes because the
// whole message is itself printed within quotes.
std::string CannotRead(int band, const std::string& path, const std::string& reason) {
  return "message \"Cannot read band " + std::to_string(band) + " from \\\"" + path + "\\\":\\n" + reason +
         "\" caption=\"Error\" icon=error";
}

// In loaded, character k is the flag of band k + 1, while bands gives the source of each plane.
// The two differ on purpose: a band whose choice was cancelled has flag 0 yet still holds its old
// samples. needsPermissions comes last with a default, so that rows can leave it out.
struct LoaderCase {
  const char* name;
  std::vector<std::vector<std::string>> loads;  // per File Open, the files chosen; "cancel" cancels
  std::array<const char*, 7> bands;             // a file's name, "old", or "short+old"
  const char* loaded;
  int allLoaded;
  const char* fileName;
  std::vector<std::string> messages;  // {name} stands for the full path of a prepared file
  bool needsPermissions = false;
};

void PrintTo(const LoaderCase& c, std::ostream* out) { *out << c.name; }

// Stays above the table: the rows copy it when they are initialized, and objects of one source
// file are initialized in the order of their definitions.
const std::vector<std::string> kNew = {"n1", "n2", "n3", "n4", "n5", "n6", "n7"};

// A load clears the flag of the band where it stops and leaves the later ones: three files and a
// cancel after a full load give 1110111. An unreadable file stops the load like a cancel, with its
// own message first, but its name still becomes fileName, where a cancel keeps the name before it.
// A short file counts as loaded.
const LoaderCase kLoaderCases[] = {
    {"CancelAtTheFirstChoice", {{"cancel"}}, {"old", "old", "old", "old", "old", "old", "old"}, "0111111", 0,
     "earlier.raw", {kNotAllLoaded}},
    {"ThreeAcceptedThenCancel", {{"n1", "n2", "n3", "cancel"}}, {"n1", "n2", "n3", "old", "old", "old", "old"},
     "1110111", 0, "n3", {kNotAllLoaded}},
    {"AllSeven", {kNew}, {"n1", "n2", "n3", "n4", "n5", "n6", "n7"}, "1111111", 1, "n7", {}},
    {"ReloadCancelledAtBand6", {kNew, {"m1", "m2", "m3", "m4", "m5", "cancel"}},
     {"m1", "m2", "m3", "m4", "m5", "n6", "n7"}, "1111101", 0, "m5", {kNotAllLoaded}},
    {"SameFileSevenTimes", {{"same", "same", "same", "same", "same", "same", "same"}},
     {"same", "same", "same", "same", "same", "same", "same"}, "1111111", 1, "same", {}},
    {"HundredByteFile", {{"short", "cancel"}}, {"short+old", "old", "old", "old", "old", "old", "old"}, "1011111", 0,
     "short", {kNotAllLoaded}},
    {"LongFileIsCut", {{"long", "cancel"}}, {"long", "old", "old", "old", "old", "old", "old"}, "1011111", 0, "long",
     {kNotAllLoaded}},
    {"Bytes10And13And26", {{"ctrl", "cancel"}}, {"ctrl", "old", "old", "old", "old", "old", "old"}, "1011111", 0,
     "ctrl", {kNotAllLoaded}},
    {"MissingFile", {{"n1", "missing"}}, {"n1", "old", "old", "old", "old", "old", "old"}, "1011111", 0, "missing",
     {"{cannot:2:missing:No such file or directory}", kNotAllLoaded}},
    {"Directory", {{"n1", "n2", "folder"}}, {"n1", "n2", "old", "old", "old", "old", "old"}, "1101111", 0, "folder",
     {"{cannot:3:folder:Is a directory}", kNotAllLoaded}},
    {"NoReadPermission", {{"locked"}}, {"old", "old", "old", "old", "old", "old", "old"}, "0111111", 0, "locked",
     {"{cannot:1:locked:Permission denied}", kNotAllLoaded}, true},
    {"Fifo", {{"n1", "pipe"}}, {"n1", "old", "old", "old", "old", "old", "old"}, "1011111", 0, "pipe",
     {"{cannot:2:pipe:Not a regular file}", kNotAllLoaded}},
};

// The document as an earlier session left it: old planes, a full load, an operation's result.
void SetUpEarlierSession(CZandrelDoc& document) {
  // Seeds 100 to 106 are those ExpectedBand uses for "old", so the two must change together.
  for (int k = 0; k < kBandCount; ++k) {
    const std::vector<std::uint8_t> old = Pattern(100 + k);
    std::copy(old.begin(), old.end(), document.m_band[k].begin());
    document.m_loaded[k] = 1;
  }
  const std::vector<std::uint8_t> result = Pattern(200);
  std::copy(result.begin(), result.end(), document.m_result.begin());
  // Comes after the loops, since they write straight into the arrays and the document has to learn
  // of the samples they leave.
  document.BandsChanged();
  document.m_allLoaded = 1;
  // These values differ from a fresh document's zeros, so a load that reset one of them would show
  // in the state line, which prints this operation as lastOp=2.
  document.m_lastOp = OP_INVERT;
  document.m_selBand = 3;
  document.m_waitRadMin = 1;
  document.m_waitMax = 1;
  document.m_fileName = "earlier.raw";
}

class Loader : public ::testing::TestWithParam<LoaderCase> {
 protected:
  // The prepared files are shared by all cases: loading never writes them.
  static void SetUpTestSuite() {
    folder_ = new TempFolder;
    for (int i = 1; i <= 7; ++i) {
      Prepare("n" + std::to_string(i), Pattern(i));
      Prepare("m" + std::to_string(i), Pattern(20 + i));
    }
    Prepare("same", Pattern(40));
    Prepare("short", Pattern(41, 100));
    Prepare("long", Pattern(42, kPlaneSamples + 5000));
    Prepare("ctrl", ControlBytes());
    // Gets a path but no file, so that opening it fails.
    paths_["missing"] = *folder_ / "missing";
    paths_["folder"] = *folder_ / "folder";
    std::filesystem::create_directory(paths_["folder"]);
    // Written first and locked after: without permissions the file could not be filled by an
    // ordinary user.
    Prepare("locked", Pattern(43));
    ::chmod(paths_["locked"].c_str(), 0);
    // Nothing ever writes to this pipe, so a loader that simply opened it for reading would wait
    // forever instead of reporting it.
    paths_["pipe"] = *folder_ / "pipe";
    ::mkfifo(paths_["pipe"].c_str(), 0600);
  }
  static void TearDownTestSuite() {
    delete folder_;
    folder_ = nullptr;
  }

  // Keeps the path and the bytes under the short name that the table uses. The bytes are moved
  // away only once they are on disk.
  static void Prepare(const std::string& name, std::vector<std::uint8_t> bytes) {
    paths_[name] = *folder_ / name;
    WriteFile(paths_[name], bytes);
    contents_[name] = std::move(bytes);
  }

  // The message lines with {cannot:BAND:NAME:REASON} filled in.
  std::vector<std::string> Messages(const LoaderCase& c) {
    // The temporary folder's path is known only at run time, so the table names the file and the
    // full path is put in here.
    std::vector<std::string> lines;
    for (const std::string& line : c.messages) {
      if (line.rfind("{cannot:", 0) != 0) {
        lines.push_back(line);
        continue;
      }
      // Drops the 8 characters of the opening mark and the closing brace. "{cannot:2:missing:No
      // such file or directory}" leaves "2:missing:No such file or directory", with colons at 1
      // and 9: band 2, name "missing", and the rest as the reason, which may hold colons of its
      // own.
      const std::string inner = line.substr(8, line.size() - 9);
      const std::size_t first = inner.find(':'), second = inner.find(':', first + 1);
      lines.push_back(CannotRead(std::stoi(inner.substr(0, first)), paths_[inner.substr(first + 1, second - first - 1)],
                                 inner.substr(second + 1)));
    }
    return lines;
  }

  // k counts from 0. For "short+old" the first 100 samples come from the file and the rest stay
  // old; "long" loses its 5000 extra bytes in the resize. A source name that was never prepared
  // would give a plane of zeros, as the map makes an empty entry for it.
  std::vector<std::uint8_t> ExpectedBand(const std::string& source, int k) {
    std::vector<std::uint8_t> old = Pattern(100 + k);
    if (source == "old") return old;
    if (source == "short+old") {
      std::copy(contents_["short"].begin(), contents_["short"].end(), old.begin());
      return old;
    }
    std::vector<std::uint8_t> bytes = contents_[source];
    bytes.resize(kPlaneSamples);
    return bytes;
  }

  static TempFolder* folder_;
  static std::map<std::string, std::string> paths_;
  static std::map<std::string, std::vector<std::uint8_t>> contents_;
};

TempFolder* Loader::folder_ = nullptr;
std::map<std::string, std::string> Loader::paths_;
std::map<std::string, std::vector<std::uint8_t>> Loader::contents_;

TEST_P(Loader, Choices) {
  const LoaderCase& c = GetParam();
  // The result of mkfifo is not looked at in the set-up, so this tells a pipe that was not made
  // from a loader that misreports it.
  ASSERT_TRUE(std::filesystem::is_fifo(paths_["pipe"]));
  if (c.needsPermissions && ::geteuid() == 0) GTEST_SKIP() << "file permissions do not stop root";
  InProcessSession session;
  CZandrelDoc& document = session.Document();
  SetUpEarlierSession(document);
  std::string script;
  // The answers are queued before the key that opens the choosers, and each load takes its own. A
  // case with two loads gives two such groups in one session.
  for (const std::vector<std::string>& load : c.loads) {
    for (const std::string& choice : load)
      script += choice == "cancel" ? "file cancel\n" : "file \"" + paths_[choice] + "\"\n";
    script += "key Ctrl+O\n";
  }
  script += "state\n";
  const SessionRun run = session.Run(script);
  ASSERT_EQ(run.exitStatus, 0) << run.err;

  // Messages appear while the loads run and the state line comes from the last command, so it goes
  // at the end. Comparing all lines also proves that nothing else was printed.
  std::vector<std::string> expected = Messages(c);
  expected.push_back(std::string("state lastOp=2 selBand=3 waitRadMin=1 waitMin=0 waitMax=1 pickedMin=0 pickedMax=0 ") +
                     "loaded=" + c.loaded + " allLoaded=" + std::to_string(c.allLoaded) + " fileName=" + c.fileName);
  EXPECT_EQ(run.OutLines(), expected);
  for (int k = 0; k < kBandCount; ++k) {
    const std::vector<std::uint8_t> band(document.m_band[k].begin(), document.m_band[k].end());
    EXPECT_TRUE(band == ExpectedBand(c.bands[k], k)) << "band " << k + 1 << " should hold " << c.bands[k];
    // The counts that the commands draw are always those of the planes, whatever the loader read.
    EXPECT_TRUE(SameCounts(document.BandCounts(k + 1), PlainCount(document.m_band[k].data()))) << "band " << k + 1;
  }
  // The result plane was filled with seed 200 before the loads, and no case may touch it, whether
  // the load completes or fails.
  const std::vector<std::uint8_t> result(document.m_result.begin(), document.m_result.end());
  EXPECT_TRUE(result == Pattern(200)) << "loading changed m_result";
  EXPECT_EQ(document.m_file, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Loader, Loader, ::testing::ValuesIn(kLoaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

// After a new File Open the last operation's result and OpCode are as they were, so its
// "Display Picture" still draws the old result.
TEST(LoaderResult, ReloadKeepsTheLastOperation) {
  TempFolder folder;
  InProcessSession session;
  std::string script = "size 2052 2052\n";
  for (const char* set : {"b", "c"}) {
    for (int i = 1; i <= 7; ++i) {
      const std::string path = folder / (set + std::to_string(i));
      // Set b has seeds 61 to 67 and set c 81 to 87, so the second load changes every band.
      WriteFile(path, Pattern((set[0] == 'b' ? 60 : 80) + i));
      script += "file \"" + path + "\"\n";
    }
    script += "key Ctrl+O\n";
    // Only the first set is followed by an operation. The result dumped after the second load can
    // therefore come from nowhere but the first.
    if (set[0] == 'b') script += "band 2\ncommand \"Image Processing > Invert > Histogram\"\n";
    script += "dump result \"" + folder / (std::string(set) + ".result") + "\"\nstate\n";
  }
  script += "command \"Image Processing > Invert > Display Inverted Picture\"\n";
  const SessionRun run = session.Run(script);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string state = "state lastOp=2 selBand=2 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 "
                            "loaded=1111111 allLoaded=1 fileName=";
  // Both state lines come before the cursor lines, which belong to the display command at the end
  // of the script.
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{state + "b7", state + "c7", "cursor wait", "cursor arrow"}));
  // Seed 62 is band 2 of set b, the band selected for the inversion; had the reload recomputed the
  // result, c.result would follow seed 82.
  std::vector<std::uint8_t> inverted = Pattern(62);
  for (std::uint8_t& sample : inverted) sample = static_cast<std::uint8_t>(255 - sample);
  EXPECT_TRUE(ReadFile(folder / "b.result") == inverted);
  EXPECT_TRUE(ReadFile(folder / "c.result") == inverted);
  // The plane is drawn from pixel (2, 2), and the window was sized at the start to hold all of it.
  // Multiplying by 0x010101 repeats a sample in the three colour bytes: 0x40 becomes 0x404040.
  const ClientPicture& picture = session.View().Picture();
  for (int r = 0; r < kPlaneSide; ++r)
    for (int c = 0; c < kPlaneSide; ++c)
      ASSERT_EQ(picture.At(c + 2, r + 2), inverted[static_cast<std::size_t>(r) * kPlaneSide + c] * 0x010101u)
          << r << "," << c;
}

// A relative answer is taken in the chooser's folder: the working folder at first, then the
// folder of the file chosen before; m_fileName keeps only the name.
TEST(LoaderPaths, RelativeChoicesStartInThePreviousChoicesFolder) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "sub" / "deeper");
  TempFolder elsewhere;
  // Each row depends on the ones before it. After "sub/a.raw" the chooser is in sub, so "b.raw"
  // means sub/b.raw and "../c.raw" leads back to the working folder; the absolute answer then
  // moves it to the other folder, where the last name is looked up.
  const struct {
    std::string answer;  // as the script gives it
    std::string file;    // the file it must name, relative to the working folder or absolute
  } choices[] = {
      {"sub/a.raw", "sub/a.raw"},
      {"b.raw", "sub/b.raw"},
      {"../c.raw", "c.raw"},
      {"sub/deeper/d.raw", "sub/deeper/d.raw"},
      {"./e.raw", "sub/deeper/e.raw"},
      {elsewhere / "f.raw", elsewhere / "f.raw"},
      {"g band.raw", elsewhere / "g band.raw"},
  };
  // Decoys with the same names in the working folder catch a path taken in the wrong folder.
  for (const char* decoy : {"b.raw", "d.raw", "e.raw", "g band.raw", "sub/c.raw"})
    WriteFile(folder / decoy, Pattern(90));
  std::string script;
  for (int i = 0; i < 7; ++i) {
    // Files are created at the place they should be read from, while the script gets only the
    // answer, so a wrong base folder finds a decoy or nothing.
    const std::string path =
        std::filesystem::path(choices[i].file).is_absolute() ? choices[i].file : folder / choices[i].file;
    WriteFile(path, Pattern(70 + i));
    script += "file \"" + choices[i].answer + "\"\n";
  }
  script += "key Ctrl+O\n";
  // These relative names are taken in the working folder, not in the chooser's last one, as the
  // checks below read them from there.
  for (int k = 1; k <= 7; ++k) script += "dump band " + std::to_string(k) + " band" + std::to_string(k) + ".out\n";
  script += "state\n";
  const SessionRun run = RunSession(folder, script);
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  // The name is printed in quotes here because it holds a blank; names without one, as in the
  // tests above, appear bare.
  EXPECT_EQ(run.OutLines(), (std::vector<std::string>{
                                "state lastOp=0 selBand=0 waitRadMin=0 waitMin=0 waitMax=0 pickedMin=0 pickedMax=0 "
                                "loaded=1111111 allLoaded=1 fileName=\"g band.raw\""}));
  // Band k was written with seed 70 + k - 1, and the decoys all have seed 90, so a band read from
  // a decoy cannot match.
  for (int k = 1; k <= 7; ++k)
    EXPECT_TRUE(ReadFile(folder / ("band" + std::to_string(k) + ".out")) == Pattern(70 + k - 1))
        << "band " << k << " was not read from " << choices[k - 1].file;
}

}  // namespace
}  // namespace zandrel::testing
