// Maps every sample of a plane through a 256-entry table.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zandrel {

using LookupTable = std::array<std::uint8_t, 256>;

// destination[i] = table[source[i]] for the 4,194,304 samples, in storage order.
void MapThroughTable(const std::uint8_t* source, std::uint8_t* destination, const LookupTable& table);

// destination[i] = table[source[i]] for i < count. The two are the same buffer or do not overlap;
// neither needs any alignment.
void MapSamplesThroughTable(const std::uint8_t* source, std::uint8_t* destination, std::size_t count,
                            const LookupTable& table);

// The instruction sets (Highway target bits) that the table map is compiled for and this machine
// runs, best first: the tests and benchmarks pick each in turn with hwy::SetSupportedTargetsForTest.
std::vector<std::int64_t> TableMapInstructionSets();

}  // namespace zandrel
