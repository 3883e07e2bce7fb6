// The rows of a plane picture, compiled once per instruction set. A chunk of four pixels loads
// the 16 row bytes that hold its samples and puts each pixel's sample into place with one byte
// shuffle: three times for grey (0x00gggggg), or once per plane into its own byte for colour.
// Chunks whose samples lie farther apart, and the targets without byte shuffles, go pixel by
// pixel; either way every pixel shows the same sample as in the per-sample loop.
#if defined(ZANDREL_KERNELS_PLANE_PICTURE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef ZANDREL_KERNELS_PLANE_PICTURE_INL_H_
#undef ZANDREL_KERNELS_PLANE_PICTURE_INL_H_
#else
#define ZANDREL_KERNELS_PLANE_PICTURE_INL_H_
#endif

#include <cstddef>
#include <cstdint>

#include "hwy/highway.h"
#include "kernels/picture_columns.h"
#include "kernels/plane_picture_rows.h"

HWY_BEFORE_NAMESPACE();
namespace zandrel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The pixels of one chunk one at a time.
inline void ChunkOneByOne(const PictureColumns& plan, std::size_t c, const PictureRow& row, bool grey,
                          std::uint32_t* out) {
  for (int k = 0; k < kChunkPixels; ++k) {
    const std::int32_t column = plan.columns[c * kChunkPixels + k];
    if (column < 0) continue;
    out[k] = grey ? row.red[column] * 0x010101u
                  : static_cast<std::uint32_t>(row.red[column]) + 256u * row.green[column] + 65536u * row.blue[column];
  }
}

void DrawPictureRowVector(const PictureColumns& plan, const PictureRow& row) {
  std::uint32_t* out = row.pixels + plan.firstPixel;
  const std::size_t chunks = static_cast<std::size_t>(plan.chunkCount);
  const bool grey = row.red == row.green && row.green == row.blue;
#if HWY_TARGET == HWY_SCALAR
  for (std::size_t c = 0; c < chunks; ++c) ChunkOneByOne(plan, c, row, grey, out + c * kChunkPixels);
#else
  const hn::Full128<std::uint8_t> d;
  // Byte b of a pixel: red keeps byte 0 of the grey indices, green byte 1, blue byte 2.
  HWY_ALIGN static constexpr std::uint8_t kOnlyRed[16] = {0, 0x80, 0x80, 0x80, 0, 0x80, 0x80, 0x80,
                                                          0, 0x80, 0x80, 0x80, 0, 0x80, 0x80, 0x80};
  HWY_ALIGN static constexpr std::uint8_t kOnlyGreen[16] = {0x80, 0, 0x80, 0x80, 0x80, 0, 0x80, 0x80,
                                                            0x80, 0, 0x80, 0x80, 0x80, 0, 0x80, 0x80};
  HWY_ALIGN static constexpr std::uint8_t kOnlyBlue[16] = {0x80, 0x80, 0, 0x80, 0x80, 0x80, 0, 0x80,
                                                           0x80, 0x80, 0, 0x80, 0x80, 0x80, 0, 0x80};
  const auto onlyRed = hn::Load(d, kOnlyRed);
  const auto onlyGreen = hn::Load(d, kOnlyGreen);
  const auto onlyBlue = hn::Load(d, kOnlyBlue);
  for (std::size_t c = 0; c < chunks; ++c) {
    std::uint8_t* target = reinterpret_cast<std::uint8_t*>(out + c * kChunkPixels);
    const ChunkKind kind = plan.kinds[c];
    if (kind == ChunkKind::OneByOne) {
      ChunkOneByOne(plan, c, row, grey, out + c * kChunkPixels);
      continue;
    }
    const std::size_t base = static_cast<std::size_t>(plan.bases[c]);
    const auto indices = hn::LoadU(d, &plan.indices[c * kChunkBytes]);
    hn::Vec<decltype(d)> pixels;
    if (grey) {
      pixels = hn::TableLookupBytesOr0(hn::LoadU(d, row.red + base), indices);
    } else {
      pixels = hn::Or(hn::Or(hn::TableLookupBytesOr0(hn::LoadU(d, row.red + base), hn::Or(indices, onlyRed)),
                             hn::TableLookupBytesOr0(hn::LoadU(d, row.green + base), hn::Or(indices, onlyGreen))),
                      hn::TableLookupBytesOr0(hn::LoadU(d, row.blue + base), hn::Or(indices, onlyBlue)));
    }
    if (kind == ChunkKind::GatherWithGaps) {
      const auto written = hn::MaskFromVec(hn::LoadU(d, &plan.written[c * kChunkBytes]));
      pixels = hn::IfThenElse(written, pixels, hn::LoadU(d, target));
    }
    hn::StoreU(pixels, d, target);
  }
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#endif  // include guard
