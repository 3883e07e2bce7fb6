#include "scene/gdal/imagine_entries.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zandrel::gdal {
namespace {

constexpr std::string_view kImagineTag("EHFA_HEADER_TAG\0", 16);
// The file's header: the tag, then where the file's description lies; that description gives the
// root entry's place 8 bytes in.
constexpr std::uint64_t kHeaderPointerAt = 16;
constexpr std::uint64_t kRootPointerInFile = 8;
// An entry starts with next, previous, parent, child, data and data size, four bytes each
// (little-endian), then its name and type.
constexpr std::size_t kEntryFields = 6;
constexpr std::size_t kEntryBytes = 128;
enum EntryField { kNext = 0, kChild = 3, kData = 4, kDataSize = 5 };

bool ReadWords(int fd, std::uint64_t offset, std::uint32_t* words, std::size_t count) {
  std::array<unsigned char, 4 * kEntryFields> bytes{};
  const std::size_t wanted = 4 * count;
  std::size_t got = 0;
  while (got < wanted) {
    const ssize_t part = ::pread(fd, bytes.data() + got, wanted - got, static_cast<off_t>(offset + got));
    if (part <= 0) return false;
    got += static_cast<std::size_t>(part);
  }
  for (std::size_t i = 0; i < count; ++i)
    words[i] = std::uint32_t{bytes[4 * i]} | std::uint32_t{bytes[4 * i + 1]} << 8 |
               std::uint32_t{bytes[4 * i + 2]} << 16 | std::uint32_t{bytes[4 * i + 3]} << 24;
  return true;
}

}  // namespace

bool IsImagineHeader(const std::string& header) { return std::string_view(header).starts_with(kImagineTag); }

std::string ImagineEntriesProblem(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return {};
  const auto size = static_cast<std::uint64_t>(status.st_size);
  std::uint32_t pointer = 0;
  // A file too short for its header, or whose description lies outside it, holds no entries GDAL
  // reads: it fails to open.
  if (!ReadWords(fd, kHeaderPointerAt, &pointer, 1) || !ReadWords(fd, pointer + std::uint64_t{kRootPointerInFile}, &pointer, 1))
    return {};
  std::vector<std::uint32_t> pending = {pointer};
  std::unordered_set<std::uint32_t> seen;
  std::uint64_t dataBytes = 0;
  while (!pending.empty()) {
    const std::uint32_t at = pending.back();
    pending.pop_back();
    if (at == 0 || !seen.insert(at).second) continue;
    if (seen.size() > static_cast<std::size_t>(kMostImagineEntries))
      return "it has more than " + std::to_string(kMostImagineEntries) + " entries";
    std::array<std::uint32_t, kEntryFields> entry{};
    if (at + std::uint64_t{kEntryBytes} > size || !ReadWords(fd, at, entry.data(), kEntryFields))
      return "an entry of it lies beyond its end";
    const std::uint64_t dataSize = entry[kDataSize];
    if (dataSize > 0 && entry[kData] + dataSize > size)
      return "an entry of it gives " + std::to_string(dataSize) + " bytes of data, which reach beyond its end";
    dataBytes += dataSize;
    if (dataBytes > static_cast<std::uint64_t>(kLargestImagineData))
      return "its entries give more than " + std::to_string(kLargestImagineData >> 20) + " MiB of data";
    pending.push_back(entry[kNext]);
    pending.push_back(entry[kChild]);
  }
  return {};
}

}  // namespace zandrel::gdal
