// The rows of a plane picture, compiled once per instruction set. A chunk of four pixels loads
// the 16 row bytes that hold its samples and puts each pixel's sample into place with one byte
// shuffle: three times for grey (0x00gggggg), or once per plane into its own byte for colour.
// A picture no larger than the plane is stored past the caches, which halves its memory traffic:
// no line is read before it is overwritten. Chunks whose samples lie farther apart, and the
// targets without byte shuffles, go pixel by pixel; either way every pixel shows the same sample
// as in the per-sample loop.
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
#if HWY_ARCH_X86
#include <emmintrin.h>
#endif
#include "kernels/plane_picture_rows.h"

HWY_BEFORE_NAMESPACE();
namespace zandrel {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The pixels of one chunk one at a time. Streamed, since a plain store into a line whose other
// pixels are still on their way to memory waits for them.
inline void ChunkOneByOne(const PictureColumns& plan, std::size_t c, const PictureRow& row, bool grey, bool streamed,
                          std::uint32_t* out) {
  for (int k = 0; k < kChunkPixels; ++k) {
    const std::int32_t column = plan.columns[c * kChunkPixels + k];
    if (column < 0) continue;
    const std::uint32_t pixel =
        grey ? row.red[column] * 0x010101u
             : static_cast<std::uint32_t>(row.red[column]) + 256u * row.green[column] + 65536u * row.blue[column];
#if HWY_ARCH_X86
    if (streamed) {
      _mm_stream_si32(reinterpret_cast<int*>(out + k), static_cast<int>(pixel));
      continue;
    }
#endif
    (void)streamed;
    out[k] = pixel;
  }
}

void DrawPictureRowVector(const PictureColumns& plan, const PictureRow& row) {
  std::uint32_t* out = row.pixels + plan.firstPixel;
  const std::size_t chunks = static_cast<std::size_t>(plan.chunkCount);
  const bool grey = row.red == row.green && row.green == row.blue;
#if HWY_TARGET == HWY_SCALAR
  for (std::size_t c = 0; c < chunks; ++c) ChunkOneByOne(plan, c, row, grey, false, out + c * kChunkPixels);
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
  const bool streamed = plan.streamed;
  // The plan's arrays as plain pointers: the stores go through bytes, which could alias them.
  const ChunkKind* HWY_RESTRICT kinds = plan.kinds.data();
  const std::int32_t* HWY_RESTRICT bases = plan.bases.data();
  const std::uint8_t* HWY_RESTRICT chunkIndices = plan.indices.data();
  const std::uint8_t* HWY_RESTRICT chunkWritten = plan.written.data();
  for (std::size_t c = 0; c < chunks; ++c) {
    std::uint8_t* target = reinterpret_cast<std::uint8_t*>(out + c * kChunkPixels);
    const ChunkKind kind = kinds[c];
    if (kind == ChunkKind::OneByOne) {
      ChunkOneByOne(plan, c, row, grey, streamed, out + c * kChunkPixels);
      continue;
    }
    const std::size_t base = static_cast<std::size_t>(bases[c]);
    const auto indices = hn::LoadU(d, chunkIndices + c * kChunkBytes);
    hn::Vec<decltype(d)> pixels;
    if (grey) {
      pixels = hn::TableLookupBytesOr0(hn::LoadU(d, row.red + base), indices);
    } else {
      pixels = hn::Or(hn::Or(hn::TableLookupBytesOr0(hn::LoadU(d, row.red + base), hn::Or(indices, onlyRed)),
                             hn::TableLookupBytesOr0(hn::LoadU(d, row.green + base), hn::Or(indices, onlyGreen))),
                      hn::TableLookupBytesOr0(hn::LoadU(d, row.blue + base), hn::Or(indices, onlyBlue)));
    }
    if (kind == ChunkKind::GatherWithGaps) {
      const auto written = hn::MaskFromVec(hn::LoadU(d, chunkWritten + c * kChunkBytes));
      pixels = hn::IfThenElse(written, pixels, hn::Load(d, target));
    }
    // The plan puts every gathered chunk on a 16-byte boundary.
    if (streamed)
      hn::Stream(pixels, d, target);
    else
      hn::Store(pixels, d, target);
  }
#endif
}

}  // namespace HWY_NAMESPACE
}  // namespace zandrel
HWY_AFTER_NAMESPACE();

#endif  // include guard
