// A band plane: 2048 rows of 2048 unsigned 8-bit samples, row-major, top row first.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace zandrel {

inline constexpr int kPlaneSide = 2048;
inline constexpr std::size_t kPlaneSamples = static_cast<std::size_t>(kPlaneSide) * kPlaneSide;  // 4,194,304
inline constexpr int kBandCount = 7;

using BandPlane = std::array<std::uint8_t, kPlaneSamples>;

}  // namespace zandrel
