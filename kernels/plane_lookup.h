// Maps every sample of a plane through a 256-entry table.
#pragma once
#include <array>
#include <cstdint>

namespace zandrel {

using LookupTable = std::array<std::uint8_t, 256>;

// destination[i] = table[source[i]] for the 4,194,304 samples, in storage order.
void MapThroughTable(const std::uint8_t* source, std::uint8_t* destination, const LookupTable& table);

}  // namespace zandrel
