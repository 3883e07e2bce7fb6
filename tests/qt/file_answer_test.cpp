// A `file` answer names exactly one file in both modes: headless, and in the window, where the
// path is handed to the real chooser as one name. Odd names load that very file; a folder as a
// File Open answer is reported by the loader and not loaded, the same way in both.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/qt/window_test_support.h"

namespace zandrel::testing {
namespace {

constexpr int kSide = 2048;
constexpr int kRows = 4;

// The name as a script writes it: in double quotes, with \" \\ and \n escaped.
std::string Quoted(const std::string& name) {
  std::string out = "\"";
  for (char c : name) {
    if (c == '"') out += "\\\"";
    else if (c == '\\') out += "\\\\";
    else if (c == '\n') out += "\\n";
    else out += c;
  }
  return out + '"';
}

std::vector<std::uint8_t> Pattern(int seed) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(kRows) * kSide);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i * 7 + seed * 31);
  return bytes;
}

struct NameCase {
  const char* what;
  std::string name;  // band 1's file, in the folder "odd"
};

void PrintTo(const NameCase& test, std::ostream* out) { *out << test.what; }

const NameCase kNames[] = {
    {"Quote", "quo\"te"},
    {"Newline", "new\nline"},
    {"Backslash", "back\\slash"},
    {"Tab", "tab\tname"},
    {"Blanks", "  blanks around  "},
    {"Hash", "#hash"},
    {"Cancel", "cancel"},
    {"Unicode", "b\xC3\xA4nd \xE2\x84\x96" "1 \xF0\x9F\x9B\xB0.raw"},
    {"LongName", std::string(246, 'n') + ".raw"},
    {"ListOfNames", "\"a\" \"b\""},
};

class FileAnswerTest : public ::testing::TestWithParam<NameCase> {};

// Band 1 from the odd name, the six others from plain files: band 1 holds the odd file's bytes,
// and both modes print the same.
TEST_P(FileAnswerTest, LoadsExactlyTheNamedFileInBothModes) {
  const NameCase& test = GetParam();
  TempFolder folder;
  IsolateEnvironment(folder);
  std::filesystem::create_directories(folder.Path() / "odd");
  const std::vector<std::uint8_t> band1 = Pattern(1);
  WriteFile((folder.Path() / "odd" / test.name).string(), band1);
  // A file named like a part of the name, which a name read as typed text would load.
  WriteFile(folder / "odd/b", Pattern(9));
  std::string script = "file " + Quoted((folder.Path() / "odd" / test.name).string()) + "\n";
  for (int k = 2; k <= 7; ++k) {
    WriteFile(folder / ("band" + std::to_string(k) + ".raw"), Pattern(k));
    script += "file " + Quoted(folder / ("band" + std::to_string(k) + ".raw")) + "\n";
  }
  script += "key Ctrl+O\nstate\ndump band 1 band1.out\n";
  const SessionRun headless = RunSession(folder, script);
  const std::vector<std::uint8_t> headlessBand = ReadFile(folder / "band1.out");
  std::filesystem::remove(folder / "band1.out");
  const SessionRun window = RunReplay(folder, script);
  const std::vector<std::uint8_t> windowBand = ReadFile(folder / "band1.out");

  ASSERT_EQ(headless.exitStatus, 0) << headless.err;
  EXPECT_EQ(window.exitStatus, 0) << window.err;
  EXPECT_EQ(window.OutLines(), headless.OutLines());
  ASSERT_EQ(headlessBand.size(), static_cast<std::size_t>(kSide) * kSide);
  EXPECT_TRUE(std::equal(band1.begin(), band1.end(), headlessBand.begin())) << "headless";
  ASSERT_EQ(windowBand.size(), headlessBand.size());
  EXPECT_TRUE(windowBand == headlessBand) << "the window loaded another file";
  ASSERT_FALSE(headless.OutLines().empty());
  EXPECT_NE(headless.OutLines().back().find("loaded=1111111"), std::string::npos) << headless.OutLines().back();
}

INSTANTIATE_TEST_SUITE_P(OddNames, FileAnswerTest, ::testing::ValuesIn(kNames),
                         [](const ::testing::TestParamInfo<NameCase>& info) { return std::string(info.param.what); });

// A folder answered to File Open: the loader reports it and stops, the same in both modes; the
// recording of the window names the folder as it was chosen.
TEST(FileAnswerFolder, IsReportedAndNotLoadedInBothModes) {
  TempFolder folder;
  IsolateEnvironment(folder);
  std::filesystem::create_directories(folder.Path() / "a folder");
  const std::string script = "file \"a folder\"\nkey Ctrl+O\nstate\n";
  const SessionRun headless = RunSession(folder, script);
  const SessionRun window = RunReplay(folder, script, {"--record", "out.txt"});
  ASSERT_EQ(headless.exitStatus, 0) << headless.err;
  EXPECT_EQ(window.exitStatus, 0) << window.err;
  EXPECT_EQ(window.OutLines(), headless.OutLines());
  ASSERT_GE(headless.OutLines().size(), 2u);
  EXPECT_NE(headless.OutLines()[0].find("Cannot read band 1"), std::string::npos) << headless.OutLines()[0];
  EXPECT_NE(headless.OutLines().back().find("loaded=0000000"), std::string::npos);
  std::ifstream recorded(folder / "out.txt");
  const std::string text((std::istreambuf_iterator<char>(recorded)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("\nfile \"" + (folder / "a folder") + "\"\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace zandrel::testing
