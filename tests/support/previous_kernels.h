// The kernels as they were before they were made faster, kept only as references: the new ones
// must give the same bytes and bits on every input.
#pragma once
#include <cstdint>
#include <span>

#include "kernels/oif.h"
#include "kernels/plane_picture.h"

namespace zandrel::previous {

// The pixel-by-pixel gather of the last sample of every client row and column.
void DrawPlanePicture(PicturePixels picture, const std::uint8_t* red, const std::uint8_t* green,
                      const std::uint8_t* blue);

// Both OIF passes in one thread, every accumulator of a position before the next position.
void AccumulateOifSums(std::span<const std::uint8_t* const> bands, OifSums& sums);

}  // namespace zandrel::previous
