/*
 * Finds a JPEG's size, component count and coding mode without decoding image data. ReadJpegFrame
 * hops from segment to segment by the length each states, until a start-of-frame marker turns up
 * or the bytes stop fitting that pattern. It does not test the file's first two bytes, which
 * IsJpegHeader does on bytes its caller holds.
 */
#include "scene/gdal/jpeg_frame.h"

#include <unistd.h>

#include <array>

#include "scene/gdal/regular_file.h"

namespace zandrel::gdal {
namespace {

// Markers are read one after another; real files reach their frame within a few of them.
constexpr int kMostMarkers = 4096;

bool ReadAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t bytes) {
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t part = ::pread(fd, out + got, bytes - got, static_cast<off_t>(offset + got));
    if (part <= 0) return false;
    got += static_cast<std::size_t>(part);
  }
  return true;
}

// Start of frame: 0xC0 to 0xCF but for the tables (0xC4 Huffman, 0xC8 reserved, 0xCC arithmetic).
bool IsFrameMarker(unsigned char marker) {
  return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool IsProgressive(unsigned char marker) { return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE; }

}  // namespace

bool IsJpegHeader(const std::string& header) {
  return header.size() >= 3 && static_cast<unsigned char>(header[0]) == 0xFF &&
         static_cast<unsigned char>(header[1]) == 0xD8 && static_cast<unsigned char>(header[2]) == 0xFF;
}

std::optional<JpegFrame> ReadJpegFrame(const std::string& real) {
  std::string reason;
  const std::optional<OpenedFile> opened = OpenRegularFile(real, nullptr, reason);
  if (!opened) return std::nullopt;
  const int fd = opened->descriptor.Get();
  std::uint64_t at = 2;
  for (int marker = 0; marker < kMostMarkers; ++marker) {
    std::array<unsigned char, 4> head{};
    if (!ReadAt(fd, at, head.data(), head.size()) || head[0] != 0xFF) return std::nullopt;
    // Fill bytes before a marker.
    if (head[1] == 0xFF) {
      // FF FF C0 is tried again one byte on, as FF C0; each fill byte uses up a turn of the loop.
      ++at;
      continue;
    }
    const std::uint64_t length = (std::uint64_t{head[2]} << 8) | head[3];
    if (IsFrameMarker(head[1])) {
      std::array<unsigned char, 6> frame{};
      // Past the marker and length come precision, height, width and component count: 08 04 38 07
      // 80 03 is 1920 x 1080 with 3 components.
      if (!ReadAt(fd, at + 4, frame.data(), frame.size())) return std::nullopt;
      JpegFrame read;
      read.progressive = IsProgressive(head[1]);
      read.height = (std::int64_t{frame[1]} << 8) | frame[2];
      read.width = (std::int64_t{frame[3]} << 8) | frame[4];
      read.components = frame[5];
      return read;
    }
    // The length counts its own two bytes but not the marker's: 16 moves on by 18, and less than 2
    // is malformed.
    if (length < 2) return std::nullopt;
    at += 2 + length;
  }
  return std::nullopt;
}

}  // namespace zandrel::gdal
