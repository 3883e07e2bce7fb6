// The mask's list as View > Mask and the script's `mask LIST on|off` write it: quality flags
// (fill, cloud, dilated, cirrus, shadow, snow, water; "default" for fill, cloud, shadow and
// cirrus; "none") joined by commas, and the word "oif" where the OIF leaves masked samples out too.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace zandrel {

struct MaskList {
  std::uint8_t flags = 0;
  bool oif = false;
  friend bool operator==(const MaskList&, const MaskList&) = default;
};

// False with the reason for an unknown or repeated word, or a list of no flag ("oif" alone).
bool ParseMaskList(std::string_view text, MaskList& list, std::string& error);
// The flags in their order ("none" for no flag), then ",oif" where it is set.
std::string MaskListText(const MaskList& list);

}  // namespace zandrel
