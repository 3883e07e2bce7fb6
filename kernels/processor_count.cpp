// The processor count: the affinity mask, the cgroup's quota and the user's limit. A cgroup's
// folder is its mount point joined with the process's path in that hierarchy (less the mount's
// own root, which a container's view starts below); a quota set on an ancestor holds as well, so
// each folder up to the mount point is read and the tightest quota wins.
#include "kernels/processor_count.h"

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string_view>
#include <thread>
#include <vector>

namespace zandrel {
namespace {

namespace fs = std::filesystem;

// A mount table or a quota file is a few kilobytes; one larger than this is not read.
constexpr std::size_t kMostFileBytes = 4 << 20;
// The affinity mask's size is doubled from one cpu_set_t up to this many processors.
constexpr int kMostProcessorsInMask = 1 << 16;
// The kept quota: none holds, or not read yet.
constexpr int kNoQuota = 0;
constexpr int kQuotaNotRead = -1;

std::atomic<int> g_limit{0};
std::atomic<int> g_quota{kQuotaNotRead};

std::optional<std::string> ReadSmallFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) return std::nullopt;
  std::string text;
  char buffer[4096];
  while (file.read(buffer, sizeof buffer) || file.gcount() > 0) {
    text.append(buffer, static_cast<std::size_t>(file.gcount()));
    if (text.size() > kMostFileBytes) return std::nullopt;
  }
  return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

std::string_view Trim(std::string_view text) {
  const std::size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool ParseWhole(std::string_view text, long long& value) {
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The mount table writes blanks, tabs, line breaks and backslashes of paths as \OOO.
std::string Unescaped(std::string_view field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    const auto octal = [&](std::size_t at) { return at < field.size() && field[at] >= '0' && field[at] <= '7'; };
    if (field[i] == '\\' && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
      out += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

bool HasItem(std::string_view list, std::string_view item) {
  const std::vector<std::string_view> items = Split(list, ',');
  return std::find(items.begin(), items.end(), item) != items.end();
}

enum class Layout { V1, V2 };

struct CgroupMount {
  Layout layout;
  std::string root;   // the folder of the hierarchy that the mount shows
  std::string point;  // where it is mounted
};

// The mounts of cgroup v2 and of v1's processor controller.
std::vector<CgroupMount> ProcessorMounts(std::string_view mountInfo) {
  std::vector<CgroupMount> mounts;
  for (const std::string_view line : Split(mountInfo, '\n')) {
    // ID PARENT MAJOR:MINOR ROOT POINT OPTIONS [OPTIONAL...] - TYPE SOURCE SUPER_OPTIONS
    const std::vector<std::string_view> fields = Split(line, ' ');
    const auto dash = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || dash == fields.end() || fields.end() - dash < 4) continue;
    const std::string_view type = dash[1], superOptions = dash[3];
    if (type == "cgroup2") {
      mounts.push_back({Layout::V2, Unescaped(fields[3]), Unescaped(fields[4])});
    } else if (type == "cgroup" && HasItem(superOptions, "cpu")) {
      mounts.push_back({Layout::V1, Unescaped(fields[3]), Unescaped(fields[4])});
    }
  }
  return mounts;
}

// The process's path in the hierarchy of that layout: v2's line "0::PATH", v1's line whose
// controllers hold "cpu".
std::optional<std::string> CgroupPath(std::string_view cgroupList, Layout layout) {
  for (const std::string_view line : Split(cgroupList, '\n')) {
    const std::size_t first = line.find(':');
    const std::size_t second = first == std::string_view::npos ? first : line.find(':', first + 1);
    if (second == std::string_view::npos) continue;
    const std::string_view id = line.substr(0, first), controllers = line.substr(first + 1, second - first - 1);
    const bool matches = layout == Layout::V2 ? id == "0" && controllers.empty() : HasItem(controllers, "cpu");
    if (matches) return std::string(line.substr(second + 1));
  }
  return std::nullopt;
}

// Processors, rounded up, of QUOTA microseconds in each PERIOD; nothing for no quota.
std::optional<int> ProcessorsOf(long long quota, long long period) {
  if (quota <= 0 || period <= 0) return std::nullopt;
  const long long processors = quota / period + (quota % period != 0 ? 1 : 0);
  return static_cast<int>(std::min<long long>(processors, std::numeric_limits<int>::max()));
}

std::optional<int> QuotaInFolder(const fs::path& folder, Layout layout) {
  long long quota = 0, period = 0;
  if (layout == Layout::V2) {
    const std::optional<std::string> text = ReadSmallFile(folder / "cpu.max");
    if (!text) return std::nullopt;
    const std::vector<std::string_view> words = Split(Trim(*text), ' ');
    if (words.size() != 2 || words[0] == "max") return std::nullopt;
    if (!ParseWhole(words[0], quota) || !ParseWhole(words[1], period)) return std::nullopt;
  } else {
    const std::optional<std::string> quotaText = ReadSmallFile(folder / "cpu.cfs_quota_us");
    const std::optional<std::string> periodText = ReadSmallFile(folder / "cpu.cfs_period_us");
    if (!quotaText || !periodText) return std::nullopt;
    if (!ParseWhole(Trim(*quotaText), quota) || !ParseWhole(Trim(*periodText), period)) return std::nullopt;
  }
  return ProcessorsOf(quota, period);
}

std::optional<int> Tighter(std::optional<int> a, std::optional<int> b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// The tightest quota from the process's cgroup folder up to the mount point.
std::optional<int> QuotaAlongTheMount(const CgroupMount& mount, const std::string& path) {
  // Below the mount's root the path goes on inside the mount; a path outside it (another
  // namespace's view) leaves the mount point itself.
  const fs::path root = fs::path(mount.root).lexically_normal();
  const fs::path relative = fs::path(path).lexically_normal().lexically_relative(root);
  const fs::path point = fs::path(mount.point).lexically_normal();
  fs::path folder = point;
  if (!relative.empty() && relative != "." && *relative.begin() != "..") folder = (point / relative).lexically_normal();
  std::optional<int> quota;
  for (;;) {
    quota = Tighter(quota, QuotaInFolder(folder, mount.layout));
    if (folder == point || !folder.has_relative_path() || folder.parent_path() == folder) break;
    folder = folder.parent_path();
  }
  return quota;
}

int AffinityCount() {
  for (int processors = CPU_SETSIZE; processors <= kMostProcessorsInMask; processors *= 2) {
    cpu_set_t* set = CPU_ALLOC(processors);
    if (set == nullptr) break;
    const std::size_t size = CPU_ALLOC_SIZE(processors);
    const bool read = sched_getaffinity(0, size, set) == 0;
    const int count = read ? CPU_COUNT_S(size, set) : 0;
    CPU_FREE(set);
    if (read) return std::max(1, count);
    if (errno != EINVAL) break;  // EINVAL: the kernel's mask is larger than this one
  }
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

int KeptQuota() {
  int quota = g_quota.load(std::memory_order_acquire);
  if (quota != kQuotaNotRead) return quota;
  int expected = kQuotaNotRead;
  g_quota.compare_exchange_strong(expected, CgroupProcessorQuota(CgroupFiles{}).value_or(kNoQuota),
                                  std::memory_order_acq_rel);
  return g_quota.load(std::memory_order_acquire);
}

}  // namespace

std::optional<int> CgroupProcessorQuota(const CgroupFiles& files) {
  const std::optional<std::string> mountInfo = ReadSmallFile(files.mountInfo);
  const std::optional<std::string> cgroupList = ReadSmallFile(files.cgroupList);
  if (!mountInfo || !cgroupList) return std::nullopt;
  std::optional<int> quota;
  for (const CgroupMount& mount : ProcessorMounts(*mountInfo)) {
    const std::optional<std::string> path = CgroupPath(*cgroupList, mount.layout);
    if (path) quota = Tighter(quota, QuotaAlongTheMount(mount, *path));
  }
  return quota;
}

void ReadCgroupQuotaFrom(const CgroupFiles& files) {
  g_quota.store(CgroupProcessorQuota(files).value_or(kNoQuota), std::memory_order_release);
}

void LimitProcessors(int most) { g_limit.store(std::max(0, most), std::memory_order_relaxed); }

int UsableProcessors() {
  int processors = AffinityCount();
  if (const int quota = KeptQuota(); quota != kNoQuota) processors = std::min(processors, quota);
  if (const int limit = g_limit.load(std::memory_order_relaxed); limit > 0) processors = std::min(processors, limit);
  return std::max(1, processors);
}

}  // namespace zandrel
