// One row of a plane picture: the plane rows that give its colours and the pixels they go to.
#pragma once
#include <cstdint>

#include "kernels/picture_columns.h"

namespace zandrel {

struct PictureRow {
  const std::uint8_t* red = nullptr;  // the plane rows; the same row three times for grey
  const std::uint8_t* green = nullptr;
  const std::uint8_t* blue = nullptr;
  std::uint32_t* pixels = nullptr;  // pixel 0 of the picture row
};

// Writes every pixel of the row that the plan gives a column, in the best instruction set this
// machine has. The plan must be the one for the phase of row.pixels. Streamed chunks go to
// memory past the caches: a picture is written once and read once, later, by whatever shows it.
void DrawPictureRow(const PictureColumns& plan, const PictureRow& row);
// Makes the pixels of the rows drawn so far visible to every later reader.
void FinishPictureRows();

}  // namespace zandrel
