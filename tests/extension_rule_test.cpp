// One rule for the files the program writes: the format follows the name's extension in any case.
// Export View to shot.PNG writes a PNG (as shot.png does), a screenshot to SHOT.PNG too, a dump to
// band.PGM a PGM; a name without the type's extension gets it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/image_files.h"
#include "platform/letter_case.h"
#include "platform/raster.h"
#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

bool StartsWith(const std::vector<std::uint8_t>& bytes, const std::string& prefix) {
  return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin(), [](char a, std::uint8_t b) {
           return static_cast<std::uint8_t>(a) == b;
         });
}

TEST(ExtensionRule, AnyCaseNamesTheFormat) {
  TempFolder folder;
  const SessionRun run = RunSession(folder,
                                    "file shot.PNG\ncommand \"File > Export View...\"\nfile view.Png\n"
                                    "command \"File > Export View...\"\nfile plain\ncommand \"File > Export View...\"\n"
                                    "screenshot SHOT.PNG\nscreenshot shot.PPM\ndump band 1 band.PGM\n",
                                    {"--demo"});
  ASSERT_EQ(run.exitStatus, 0) << run.err;
  const std::string png = "\x89PNG";
  EXPECT_TRUE(StartsWith(ReadFile(folder / "shot.PNG"), png));
  EXPECT_TRUE(StartsWith(ReadFile(folder / "view.Png"), png));
  EXPECT_TRUE(StartsWith(ReadFile(folder / "plain.png"), png)) << "a name without the extension gets it";
  EXPECT_TRUE(StartsWith(ReadFile(folder / "SHOT.PNG"), png));
  EXPECT_TRUE(StartsWith(ReadFile(folder / "shot.PPM"), "P6"));
  EXPECT_TRUE(StartsWith(ReadFile(folder / "band.PGM"), "P5\n2048 2048\n255\n"));
  for (const auto& [name, suffix, expected] :
       {std::tuple{"a.PNG", ".png", true}, {"a.png", ".png", true}, {"a.pNg", ".png", true}, {"apng", ".png", false},
        {".png", ".png", true}, {"a.png.txt", ".png", false}, {"", ".png", false}})
    EXPECT_EQ(HasExtension(name, suffix), expected) << name;
}

// The view's texts grow with the text scale: at 2 the program's font is twice as large.
TEST(TextScale, TextsGrowWithIt) {
  const TextExtent one = MeasureText("Click minimum point");
  SetTextScale(2);
  const TextExtent two = MeasureText("Click minimum point");
  SetTextScale(1);
  EXPECT_NEAR(two.width, 2 * one.width, one.width / 5);
  EXPECT_NEAR(two.height, 2 * one.height, 3);
  EXPECT_EQ(MeasureText("Click minimum point").width, one.width) << "back at scale 1, the font of scale 1";
}

}  // namespace
}  // namespace zandrel::testing
