// The frame of a JPEG file, read from its markers before GDAL opens it: a progressive JPEG is
// decoded whole at once (libjpeg keeps every coefficient of the image until the last scan), so
// that what a read of it takes is the whole image, whatever its blocks.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace zandrel::gdal {

struct JpegFrame {
  bool progressive = false;
  std::int64_t width = 0, height = 0;
  int components = 0;
  // The coefficients libjpeg keeps for a progressive image: two bytes a sample of every component,
  // the image rounded up to whole blocks of 8 x 8.
  std::int64_t CoefficientBytes() const { return ((width + 7) / 8 * 8) * ((height + 7) / 8 * 8) * components * 2; }
};

// Whether the header (the file's first bytes) is that of a JPEG.
bool IsJpegHeader(const std::string& header);

// The frame of the JPEG at the canonical path; nothing when no frame is found.
std::optional<JpegFrame> ReadJpegFrame(const std::string& real);

}  // namespace zandrel::gdal
