/*
 * Recognises a TIFF by its first four bytes and counts its directories by following their chain of
 * offsets. The header gives the byte order and field widths, which then govern each later read.
 * Reads are positioned, so the descriptor's own offset plays no part. A broken chain ends the walk
 * but keeps the count so far.
 */
#include "scene/gdal/tiff_directories.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <string_view>

#include "scene/gdal/regular_file.h"

namespace zandrel::gdal {
namespace {

struct Layout {
  bool bigEndian = false;
  bool big = false;  // BigTIFF: 8-byte counts and offsets, 20-byte entries
};

// Takes the most significant byte first: little-endian 2A 00 is read from index 1 down, giving 42.
std::uint64_t Number(const unsigned char* bytes, int size, bool bigEndian) {
  std::uint64_t value = 0;
  for (int i = 0; i < size; ++i) {
    const int at = bigEndian ? i : size - 1 - i;
    value = (value << 8) | bytes[at];
  }
  return value;
}

// Short reads are continued; end of file before the last byte counts as failure.
bool ReadAt(int fd, std::uint64_t offset, unsigned char* out, std::size_t bytes) {
  std::size_t got = 0;
  while (got < bytes) {
    const ssize_t part = ::pread(fd, out + got, bytes - got, static_cast<off_t>(offset + got));
    if (part <= 0) return false;
    got += static_cast<std::size_t>(part);
  }
  return true;
}

}  // namespace

bool IsTiffHeader(const std::string& header) {
  if (header.size() < 4) return false;
  const std::string_view start(header.data(), 4);
  return start == std::string_view("II*\0", 4) || start == std::string_view("MM\0*", 4) ||
         start == std::string_view("II+\0", 4) || start == std::string_view("MM\0+", 4);
}

std::optional<int> CountTiffDirectories(const std::string& real) {
  std::string reason;
  const std::optional<OpenedFile> opened = OpenRegularFile(real, nullptr, reason);
  if (!opened) return std::nullopt;
  const int fd = opened->descriptor.Get();
  struct stat status {};
  if (::fstat(fd, &status) != 0) return std::nullopt;
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::array<unsigned char, 16> header{};
  // A file too short for its header has 0 directories, unlike one that cannot be opened, which
  // gives nothing.
  if (!ReadAt(fd, 0, header.data(), 8)) return 0;
  Layout layout;
  layout.bigEndian = header[0] == 'M';
  layout.big = Number(header.data() + 2, 2, layout.bigEndian) == 43;
  std::uint64_t next = 0;
  if (layout.big) {
    if (!ReadAt(fd, 0, header.data(), 16)) return 0;
    next = Number(header.data() + 8, 8, layout.bigEndian);
  } else {
    next = Number(header.data() + 4, 4, layout.bigEndian);
  }
  const int countBytes = layout.big ? 8 : 2;
  const int entryBytes = layout.big ? 20 : 12;
  const int offsetBytes = layout.big ? 8 : 4;
  int directories = 0;
  // With <=, the count can reach 1025, which tells a longer chain from one of exactly 1024.
  while (next != 0 && next < size && directories <= kMostTiffDirectories) {
    unsigned char field[8];
    if (!ReadAt(fd, next, field, static_cast<std::size_t>(countBytes))) break;
    ++directories;
    const std::uint64_t entries = Number(field, countBytes, layout.bigEndian);
    // An entry count past the file's end leaves no next offset to read.
    if (entries > size / static_cast<std::uint64_t>(entryBytes)) break;
    // The next offset follows the entries: a classic directory at 8 with 10 entries has it at 8 +
    // 2 + 120 = 130.
    const std::uint64_t at = next + static_cast<std::uint64_t>(countBytes) + entries * static_cast<std::uint64_t>(entryBytes);
    if (at >= size || !ReadAt(fd, at, field, static_cast<std::size_t>(offsetBytes))) break;
    next = Number(field, offsetBytes, layout.bigEndian);
  }
  return directories;
}

}  // namespace zandrel::gdal
