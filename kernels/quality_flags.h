// The quality bands of Landsat and Sentinel-2 decoded into one set of flags, bit by bit by each
// product's published layout:
//   Landsat Collection 2 QA_PIXEL: bit 0 fill, 1 dilated cloud, 2 cirrus (Landsat 8-9 only; the
//     bit is unused on 4-7 and not read there), 3 cloud, 4 cloud shadow, 5 snow, 7 water.
//   Landsat Collection 1 BQA: bit 0 designated fill, 4 cloud; the two-bit confidences count as
//     their flag when high (3): bits 7-8 cloud shadow, 9-10 snow / ice, 11-12 cirrus (Landsat 8
//     only; unused on 4-7). Collection 1 has no dilated cloud and no water.
//   Sentinel-2 SCL classes: 0 no data and 1 saturated or defective are fill, 3 cloud shadow,
//     6 water, 8 and 9 cloud (medium and high probability), 10 thin cirrus, 11 snow or ice;
//     2 (dark area or topographic shadow), 4 vegetation, 5 not vegetated and 7 unclassified
//     carry no flag; a value that is none of the published classes (12 and above) counts as fill.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zandrel {

// One bit per flag; a pixel carries any number of them.
enum QualityFlag : std::uint8_t {
  kFlagFill = 1 << 0,
  kFlagCloud = 1 << 1,
  kFlagDilatedCloud = 1 << 2,
  kFlagCirrus = 1 << 3,
  kFlagCloudShadow = 1 << 4,
  kFlagSnow = 1 << 5,
  kFlagWater = 1 << 6,
};
inline constexpr std::uint8_t kAllQualityFlags = 0x7F;
// What a mask leaves out unless told otherwise.
inline constexpr std::uint8_t kDefaultMaskFlags = kFlagFill | kFlagCloud | kFlagCloudShadow | kFlagCirrus;

enum class QualityLayout {
  LandsatQaPixel,        // Collection 2, Landsat 8-9
  LandsatQaPixelTmEtm,   // Collection 2, Landsat 4-7 (and MSS): no cirrus bit
  LandsatBqaOli,         // Collection 1, Landsat 8
  LandsatBqaTmEtm,       // Collection 1, Landsat 4-7: no cirrus confidence
  Sentinel2Scl,
};

// The flags of one value of the quality band.
std::uint8_t DecodeQuality(QualityLayout layout, std::uint32_t value);

// The flags of count values, in order.
void DecodeQualityRow(QualityLayout layout, const std::uint16_t* values, std::size_t count, std::uint8_t* flags);

// The flags' words, as a mask list writes them: fill, cloud, dilated, cirrus, shadow, snow, water.
std::string_view QualityFlagWord(QualityFlag flag);
// Every flag set, as words joined by commas in the order above; "clear" for none.
std::string QualityFlagList(std::uint8_t flags);
// A comma-separated list of flag words back into flags; "default" stands for the default flags,
// "none" for no flag. Nothing, with the word at fault, for an unknown or repeated word or an
// empty list.
std::optional<std::uint8_t> ParseQualityFlagList(std::string_view list, std::string& error);

}  // namespace zandrel
