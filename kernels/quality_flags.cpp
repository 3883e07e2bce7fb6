/*
 * Turns raw quality-band values into one byte of flags, and such bytes into comma-separated words
 * and back. DecodeQuality picks one of three decoders by layout, and the row version applies it
 * value by value. Writing and parsing both walk kFlagOrder and take their words from
 * QualityFlagWord, so the two directions share one vocabulary. Nothing is kept between calls.
 */
#include "kernels/quality_flags.h"

#include <array>

namespace zandrel {
namespace {

// Sets the order of the words in a written list. A flag left out here would be neither written nor
// recognised by the parser.
constexpr std::array<QualityFlag, 7> kFlagOrder = {kFlagFill,       kFlagCloud, kFlagDilatedCloud, kFlagCirrus,
                                                   kFlagCloudShadow, kFlagSnow, kFlagWater};

constexpr bool Bit(std::uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }
// A two-bit confidence starting at bit: 0 none, 1 low, 2 medium, 3 high.
constexpr bool HighConfidence(std::uint32_t value, int bit) { return ((value >> bit) & 3u) == 3u; }

// Source bits and flag bits sit at different places, so each is mapped by itself: 24 has bits 3
// and 4 set and gives kFlagCloud | kFlagCloudShadow, which is 2 + 16 = 18.
std::uint8_t QaPixel(std::uint32_t value, bool cirrusBit) {
  std::uint8_t flags = 0;
  if (Bit(value, 0)) flags |= kFlagFill;
  if (Bit(value, 1)) flags |= kFlagDilatedCloud;
  if (cirrusBit && Bit(value, 2)) flags |= kFlagCirrus;
  if (Bit(value, 3)) flags |= kFlagCloud;
  if (Bit(value, 4)) flags |= kFlagCloudShadow;
  if (Bit(value, 5)) flags |= kFlagSnow;
  if (Bit(value, 7)) flags |= kFlagWater;
  return flags;
}

std::uint8_t Bqa(std::uint32_t value, bool cirrusConfidence) {
  std::uint8_t flags = 0;
  if (Bit(value, 0)) flags |= kFlagFill;
  if (Bit(value, 4)) flags |= kFlagCloud;
  // Both bits must be set: 384 >> 7 is 3 and flags shadow, while 256 >> 7 is 2, a medium
  // confidence, and does not.
  if (HighConfidence(value, 7)) flags |= kFlagCloudShadow;
  if (HighConfidence(value, 9)) flags |= kFlagSnow;
  if (cirrusConfidence && HighConfidence(value, 11)) flags |= kFlagCirrus;
  return flags;
}

std::uint8_t SceneClass(std::uint32_t value) {
  switch (value) {
    case 0:  // no data
    case 1:  // saturated or defective
      return kFlagFill;
    case 3: return kFlagCloudShadow;
    case 6: return kFlagWater;
    case 8:  // cloud, medium probability
    case 9:  // cloud, high probability
      return kFlagCloud;
    case 10: return kFlagCirrus;
    case 11: return kFlagSnow;
    case 2:  // dark area or topographic shadow
    case 4:  // vegetation
    case 5:  // not vegetated
    case 7:  // unclassified
      return 0;
    // As fill, an unknown class falls under kDefaultMaskFlags.
    default: return kFlagFill;  // not one of the published classes
  }
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::uint8_t DecodeQuality(QualityLayout layout, std::uint32_t value) {
  switch (layout) {
    case QualityLayout::LandsatQaPixel: return QaPixel(value, true);
    case QualityLayout::LandsatQaPixelTmEtm: return QaPixel(value, false);
    case QualityLayout::LandsatBqaOli: return Bqa(value, true);
    case QualityLayout::LandsatBqaTmEtm: return Bqa(value, false);
    case QualityLayout::Sentinel2Scl: return SceneClass(value);
  }
  // Reached only by a layout that is none of the enumerators.
  return 0;
}

void DecodeQualityRow(QualityLayout layout, const std::uint16_t* values, std::size_t count, std::uint8_t* flags) {
  for (std::size_t i = 0; i < count; ++i) flags[i] = DecodeQuality(layout, values[i]);
}

std::string_view QualityFlagWord(QualityFlag flag) {
  switch (flag) {
    case kFlagFill: return "fill";
    case kFlagCloud: return "cloud";
    case kFlagDilatedCloud: return "dilated";
    case kFlagCirrus: return "cirrus";
    case kFlagCloudShadow: return "shadow";
    case kFlagSnow: return "snow";
    case kFlagWater: return "water";
  }
  return {};
}

std::string QualityFlagList(std::uint8_t flags) {
  std::string list;
  // Bits outside the seven flags are ignored, so 18 gives "cloud,shadow" and 0x80 alone gives
  // "clear".
  for (QualityFlag flag : kFlagOrder)
    if ((flags & flag) != 0) list += (list.empty() ? "" : ",") + std::string(QualityFlagWord(flag));
  return list.empty() ? "clear" : list;
}

std::optional<std::uint8_t> ParseQualityFlagList(std::string_view list, std::string& error) {
  std::uint8_t flags = 0;
  bool any = false;
  std::size_t start = 0;
  // With <= a trailing comma still yields one more, empty entry: after "cloud," start is 6, equal
  // to the size, and the list is refused. For "cloud" start becomes 6 past a size of 5 and the
  // loop ends.
  while (start <= list.size()) {
    const std::size_t comma = std::min(list.find(',', start), list.size());
    const std::string_view word = Trimmed(list.substr(start, comma - start));
    start = comma + 1;
    if (word.empty()) {
      error = "the mask's list has an empty entry";
      return std::nullopt;
    }
    std::uint8_t named = 0;
    if (word == "default") named = kDefaultMaskFlags;
    else if (word == "none") named = 0;
    else
      for (QualityFlag flag : kFlagOrder)
        if (word == QualityFlagWord(flag)) named = flag;
    // Zero stands both for "none" and for a word that matched nothing, so the word itself has to
    // tell them apart.
    const bool known = named != 0 || word == "none";
    if (!known) {
      error = "'" + std::string(word) + "' is not a mask flag (fill, cloud, dilated, cirrus, shadow, snow, water)";
      return std::nullopt;
    }
    // "default" may overlap flags already named, so "cloud,default" passes; "none" has no bit to
    // repeat.
    if (named != 0 && (flags & named) == named && word != "default") {
      error = "the mask's list names '" + std::string(word) + "' twice";
      return std::nullopt;
    }
    flags |= named;
    any = true;
  }
  if (!any) {
    error = "the mask's list is empty";
    return std::nullopt;
  }
  return flags;
}

}  // namespace zandrel
