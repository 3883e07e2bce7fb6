// Every documented bit of Landsat's QA_PIXEL (Collection 2) and BQA (Collection 1) and every class
// of Sentinel-2's SCL decodes into the flags the published tables give it, one case a row; and the
// mask's list reads and writes as View > Mask and the script take it.
#include <gtest/gtest.h>

#include <string>

#include "kernels/quality_flags.h"
#include "scene/mask_list.h"

namespace zandrel {
namespace {

// Checks two parts of the quality masking from tables of cases: the decoding of raw quality
// samples into mask flags, and the text form of the mask list. A decode row pairs a layout and a
// raw value with the flags it must give, and the parameterised test runs it through the
// single-value decoder and then the row decoder. The list rows are walked in one loop: a good text
// is parsed, compared, written out and parsed again, while a bad one must fail with a fitting
// reason. No state passes from one case to the next.
struct DecodeCase {
  const char* name;
  QualityLayout layout;
  std::uint32_t value;
  std::uint8_t flags;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// DecodeCase. Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const DecodeCase& test, std::ostream* out) { *out << test.name; }

constexpr std::uint8_t None = 0;
// Puts a value into the field whose lowest bit is first: Bits(7, 3) sets bits 7 and 8, which is
// 384. The value is not masked, so one too wide for its field spills into the next.
constexpr std::uint32_t Bits(int first, std::uint32_t value) { return value << first; }

using L = QualityLayout;

// The decimal rows are whole samples with several fields set at once. 21824 is bits 6, 8, 10, 12
// and 14, so each two-bit confidence holds 1 and nothing is flagged; 22280 drops bit 6 and adds
// bits 3 and 9, and bit 3 alone makes it cloud. In BQA, 2720 is bits 5, 7, 9 and 11, and 2800 adds
// bits 4 and 6.
const DecodeCase kDecodeCases[] = {
    // Collection 2 QA_PIXEL, Landsat 8-9: one bit at a time.
    {"QaPixelFill", L::LandsatQaPixel, Bits(0, 1), kFlagFill},
    {"QaPixelDilatedCloud", L::LandsatQaPixel, Bits(1, 1), kFlagDilatedCloud},
    {"QaPixelCirrus", L::LandsatQaPixel, Bits(2, 1), kFlagCirrus},
    {"QaPixelCloud", L::LandsatQaPixel, Bits(3, 1), kFlagCloud},
    {"QaPixelCloudShadow", L::LandsatQaPixel, Bits(4, 1), kFlagCloudShadow},
    {"QaPixelSnow", L::LandsatQaPixel, Bits(5, 1), kFlagSnow},
    {"QaPixelClear", L::LandsatQaPixel, Bits(6, 1), None},
    {"QaPixelWater", L::LandsatQaPixel, Bits(7, 1), kFlagWater},
    {"QaPixelCloudConfidenceHigh", L::LandsatQaPixel, Bits(8, 3), None},
    {"QaPixelShadowConfidenceHigh", L::LandsatQaPixel, Bits(10, 3), None},
    {"QaPixelSnowConfidenceHigh", L::LandsatQaPixel, Bits(12, 3), None},
    {"QaPixelCirrusConfidenceHigh", L::LandsatQaPixel, Bits(14, 3), None},
    {"QaPixelClearLandLowConfidences", L::LandsatQaPixel, 21824, None},
    {"QaPixelFillValue", L::LandsatQaPixel, 1, kFlagFill},
    {"QaPixelCloudHighConfidence", L::LandsatQaPixel, 22280, kFlagCloud},
    {"QaPixelCloudAndDilated", L::LandsatQaPixel, 22280 | Bits(1, 1), kFlagCloud | kFlagDilatedCloud},
    {"QaPixelEveryFlag", L::LandsatQaPixel, 0xFFFF, kAllQualityFlags},
    // Landsat 4-7: bit 2 is unused.
    {"QaPixelTmEtmCirrusBitUnused", L::LandsatQaPixelTmEtm, Bits(2, 1), None},
    {"QaPixelTmEtmClearLand", L::LandsatQaPixelTmEtm, 5440, None},
    {"QaPixelTmEtmCloud", L::LandsatQaPixelTmEtm, Bits(3, 1), kFlagCloud},
    {"QaPixelTmEtmEveryFlagButCirrus", L::LandsatQaPixelTmEtm, 0xFFFF, kAllQualityFlags & ~kFlagCirrus},
    // Collection 1 BQA, Landsat 8.
    {"BqaOliFill", L::LandsatBqaOli, Bits(0, 1), kFlagFill},
    {"BqaOliTerrainOcclusion", L::LandsatBqaOli, Bits(1, 1), None},
    {"BqaOliSaturation", L::LandsatBqaOli, Bits(2, 3), None},
    {"BqaOliCloud", L::LandsatBqaOli, Bits(4, 1), kFlagCloud},
    {"BqaOliCloudConfidenceHighAlone", L::LandsatBqaOli, Bits(5, 3), None},
    {"BqaOliShadowConfidenceLow", L::LandsatBqaOli, Bits(7, 1), None},
    {"BqaOliShadowConfidenceMedium", L::LandsatBqaOli, Bits(7, 2), None},
    {"BqaOliShadowConfidenceHigh", L::LandsatBqaOli, Bits(7, 3), kFlagCloudShadow},
    {"BqaOliSnowConfidenceMedium", L::LandsatBqaOli, Bits(9, 2), None},
    {"BqaOliSnowConfidenceHigh", L::LandsatBqaOli, Bits(9, 3), kFlagSnow},
    {"BqaOliCirrusConfidenceMedium", L::LandsatBqaOli, Bits(11, 2), None},
    {"BqaOliCirrusConfidenceHigh", L::LandsatBqaOli, Bits(11, 3), kFlagCirrus},
    {"BqaOliClear", L::LandsatBqaOli, 2720, None},
    {"BqaOliCloudHighConfidence", L::LandsatBqaOli, 2800, kFlagCloud},
    {"BqaOliFillValue", L::LandsatBqaOli, 1, kFlagFill},
    // Collection 1 BQA, Landsat 4-7: bits 11-12 are unused.
    {"BqaTmEtmCirrusBitsUnused", L::LandsatBqaTmEtm, Bits(11, 3), None},
    {"BqaTmEtmClear", L::LandsatBqaTmEtm, 672, None},
    {"BqaTmEtmCloudHighConfidence", L::LandsatBqaTmEtm, 752, kFlagCloud},
    {"BqaTmEtmShadowHigh", L::LandsatBqaTmEtm, Bits(7, 3), kFlagCloudShadow},
    // Sentinel-2 scene classification.
    {"SclNoData", L::Sentinel2Scl, 0, kFlagFill},
    {"SclSaturatedOrDefective", L::Sentinel2Scl, 1, kFlagFill},
    {"SclDarkAreaShadow", L::Sentinel2Scl, 2, None},
    {"SclCloudShadow", L::Sentinel2Scl, 3, kFlagCloudShadow},
    {"SclVegetation", L::Sentinel2Scl, 4, None},
    {"SclNotVegetated", L::Sentinel2Scl, 5, None},
    {"SclWater", L::Sentinel2Scl, 6, kFlagWater},
    {"SclUnclassified", L::Sentinel2Scl, 7, None},
    {"SclCloudMedium", L::Sentinel2Scl, 8, kFlagCloud},
    {"SclCloudHigh", L::Sentinel2Scl, 9, kFlagCloud},
    {"SclThinCirrus", L::Sentinel2Scl, 10, kFlagCirrus},
    {"SclSnow", L::Sentinel2Scl, 11, kFlagSnow},
    {"SclBeyondTheClasses", L::Sentinel2Scl, 12, kFlagFill},
    {"SclLargest", L::Sentinel2Scl, 255, kFlagFill},
};

class QualityDecoding : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(QualityDecoding, GivesThePublishedFlags) {
  const DecodeCase& test = GetParam();
  // The flags are bytes, so the message spells both sides out as flag names.
  EXPECT_EQ(DecodeQuality(test.layout, test.value), test.flags)
      << QualityFlagList(DecodeQuality(test.layout, test.value)) << " instead of " << QualityFlagList(test.flags);
  // The row form gives the same for every value it is handed.
  const std::uint16_t values[3] = {static_cast<std::uint16_t>(test.value), 0, static_cast<std::uint16_t>(test.value)};
  // The 0 between the two copies makes neighbouring samples differ, so a row decoder that mixes up
  // positions shows. Its own result is not compared: what 0 means depends on the layout (fill in
  // SCL, no flag in the others) and the row does not carry it.
  std::uint8_t flags[3] = {};
  DecodeQualityRow(test.layout, values, 3, flags);
  EXPECT_EQ(flags[0], test.flags);
  EXPECT_EQ(flags[2], test.flags);
}

// The name becomes the end of the test's name, so each must be unique and hold only letters,
// digits or underscores.
INSTANTIATE_TEST_SUITE_P(Layouts, QualityDecoding, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The field good decides how the rest is read: flags and oif count only for a text that parses.
struct ListCase {
  const char* text;
  bool good;
  std::uint8_t flags;
  bool oif;
  const char* written;  // as MaskListText writes it back; or the reason's part for a bad list
};

// The written order is fixed, whatever order the text had: "water, snow" comes back as
// "snow,water", without the space. "default" is written out as its four flags. "none" is a valid
// empty mask, but "oif" alone is refused because it is not a flag.
const ListCase kListCases[] = {
    {"default", true, kDefaultMaskFlags, false, "fill,cloud,cirrus,shadow"},
    {"fill,cloud,shadow,cirrus", true, kDefaultMaskFlags, false, "fill,cloud,cirrus,shadow"},
    {"water, snow", true, kFlagWater | kFlagSnow, false, "snow,water"},
    {"dilated,oif", true, kFlagDilatedCloud, true, "dilated,oif"},
    {"default,dilated,snow,water", true, kAllQualityFlags, false, "fill,cloud,dilated,cirrus,shadow,snow,water"},
    {"none", true, 0, false, "none"},
    {"oif", false, 0, false, "names no flag"},
    {"cloud,haze", false, 0, false, "'haze' is not a mask flag"},
    {"cloud,cloud", false, 0, false, "names 'cloud' twice"},
    {"cloud,,fill", false, 0, false, "empty entry"},
    {"", false, 0, false, "names no flag"},
    {"oif,cloud,oif", false, 0, false, "'oif' twice"},
};

TEST(MaskList, ReadsAndWritesAsTheScriptTakesIt) {
  for (const ListCase& test : kListCases) {
    // A fresh list and error for each row, so nothing left by an earlier text can make a later one
    // pass.
    MaskList list;
    std::string error;
    const bool parsed = ParseMaskList(test.text, list, error);
    // Stops the whole test on a mismatch, since the checks below depend on which way the parse
    // went.
    ASSERT_EQ(parsed, test.good) << test.text << ": " << error;
    if (!test.good) {
      // Only a part of the reason is looked for, so the wording around it may change.
      EXPECT_NE(error.find(test.written), std::string::npos) << test.text << ": " << error;
      continue;
    }
    EXPECT_EQ(list.flags, test.flags) << test.text;
    EXPECT_EQ(list.oif, test.oif) << test.text;
    EXPECT_EQ(MaskListText(list), test.written) << test.text;
    MaskList back;
    // The written text must itself be valid input and give an equal list, so writing and reading
    // cannot drift apart.
    ASSERT_TRUE(ParseMaskList(MaskListText(list), back, error)) << error;
    EXPECT_EQ(back, list) << test.text;
  }
}

}  // namespace
}  // namespace zandrel
