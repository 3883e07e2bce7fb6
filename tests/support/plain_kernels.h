// The pictures and the OIF sums written plainly from their definitions, one sample at a time,
// as references for the kernels, which reach the same bytes and bits by other ways.
#pragma once
#include <cstdint>
#include <span>

#include "kernels/oif.h"
#include "kernels/plane_picture.h"

namespace zandrel::plain {

// Paints every sample (r, c), rows then columns in storage order, at client pixel
// ((c x (W - 4)) / 2048 + 2, (r x (H - 4)) / 2048 + 2) when that lies in the picture, in the
// colour red + 256 green + 65536 blue; so each pixel ends with the last sample that lands on it.
// A picture beyond the largest side is left as it is.
void PaintPlanePicture(PicturePixels picture, const std::uint8_t* red, const std::uint8_t* green,
                       const std::uint8_t* blue);

// The two passes of the OIF's statistics over the positions in storage order: first the sums
// (each band's sample added in band order), then the squared deviations of each band and the
// products of each pair's deviations (a ascending, then b ascending), every accumulator rounded
// after each addition.
void AccumulateOifSums(std::span<const std::uint8_t* const> bands, OifSums& sums);

}  // namespace zandrel::plain
