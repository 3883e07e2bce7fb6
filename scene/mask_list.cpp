/*
 * Reads and writes the mask list: "oif" is split off here into a switch of its own, while the
 * other words are rejoined with commas and left to ParseQualityFlagList.
 */
#include "scene/mask_list.h"

#include "kernels/quality_flags.h"

namespace zandrel {

bool ParseMaskList(std::string_view text, MaskList& list, std::string& error) {
  MaskList parsed;
  std::string flags;
  std::size_t start = 0;
  // At start == size one more pass takes an empty last word, so "fill," reaches
  // ParseQualityFlagList as "fill,", its comma kept.
  while (start <= text.size()) {
    const std::size_t comma = std::min(text.find(',', start), text.size());
    std::string_view word = text.substr(start, comma - start);
    while (!word.empty() && word.front() == ' ') word.remove_prefix(1);
    while (!word.empty() && word.back() == ' ') word.remove_suffix(1);
    if (word == "oif") {
      if (parsed.oif) {
        error = "the mask's list names 'oif' twice";
        return false;
      }
      parsed.oif = true;
    } else {
      flags += (flags.empty() ? "" : ",") + std::string(word);
    }
    start = comma + 1;
  }
  if (flags.empty()) {
    error = "the mask's list names no flag (fill, cloud, dilated, cirrus, shadow, snow, water, default or none)";
    return false;
  }
  const std::optional<std::uint8_t> decoded = ParseQualityFlagList(flags, error);
  if (!decoded) return false;
  parsed.flags = *decoded;
  // Assigned only after every check, so a failed parse leaves the caller's list as it was.
  list = parsed;
  return true;
}

std::string MaskListText(const MaskList& list) {
  const std::string flags = list.flags == 0 ? "none" : QualityFlagList(list.flags);
  return list.oif ? flags + ",oif" : flags;
}

}  // namespace zandrel
