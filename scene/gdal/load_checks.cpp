/*
 * Shares what running loads learnt of their files, so that later stages need not find it out
 * again. LoadScope counts the loads under a global mutex: the first creates the record, the last
 * lets go of it, and Current hands out shared ownership in between. Each record guards its maps
 * with its own mutex. Raster checks are given back only while the file's identity is unchanged,
 * whereas paths and folder listings stay as first kept.
 */
#include "scene/gdal/load_checks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace zandrel::gdal {
namespace {

// The time becomes one count of nanoseconds, so that changes within a second can still differ: 2 s
// and 5 ns give 2000000005.
FileIdentity IdentityOfStatus(const struct stat& status) {
  return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino),
          static_cast<std::int64_t>(status.st_size),
          static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec};
}

// The record of the running loads, and how many of them run.
std::mutex g_loadsMutex;
std::shared_ptr<CheckedFiles> g_current;
int g_loads = 0;

}  // namespace

FileIdentity IdentityOfPath(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? IdentityOfStatus(status) : FileIdentity{};
}

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 ? IdentityOfStatus(status) : FileIdentity{};
}

CheckedFiles::LoadScope::LoadScope() {
  const std::lock_guard lock(g_loadsMutex);
  if (g_loads++ == 0) g_current = std::make_shared<CheckedFiles>();
}

CheckedFiles::LoadScope::~LoadScope() {
  std::shared_ptr<CheckedFiles> ended;  // its descriptors closed outside the lock
  // Declared after ended, so released before it, as locals are destroyed in reverse order. A
  // holder of Current's pointer can keep the record alive longer.
  const std::lock_guard lock(g_loadsMutex);
  if (--g_loads == 0) ended = std::move(g_current);
}

std::shared_ptr<CheckedFiles> CheckedFiles::Current() {
  const std::lock_guard lock(g_loadsMutex);
  return g_current;
}

CheckedFiles::~CheckedFiles() {
  for (const auto& [real, fd] : opened_) ::close(fd);
}

std::optional<std::string> CheckedFiles::CanonicalOf(const std::string& path) const {
  const std::lock_guard lock(mutex_);
  const auto found = canonical_.find(path);
  if (found == canonical_.end()) return std::nullopt;
  return found->second;
}

void CheckedFiles::KeepCanonical(const std::string& path, const std::string& real) {
  const std::lock_guard lock(mutex_);
  canonical_.emplace(path, real);
}

int CheckedFiles::CopyOfOpened(const std::string& real) {
  const std::lock_guard lock(mutex_);
  const auto found = opened_.find(real);
  // The copy shares its file offset with the kept descriptor; reads by pread leave that offset
  // alone.
  return found == opened_.end() ? -1 : ::fcntl(found->second, F_DUPFD_CLOEXEC, 0);
}

void CheckedFiles::KeepOpened(const std::string& real, int fd) {
  const std::lock_guard lock(mutex_);
  // Skipping is no failure: CopyOfOpened then gives -1, and IdentityNow asks by path.
  if (opened_.size() >= kMostKeptFiles || opened_.contains(real)) return;
  const int copy = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
  if (copy >= 0) opened_.emplace(real, copy);
}

// The caller must hold mutex_, which is not recursive and so is not locked here. A kept descriptor
// comes first, since it still means the opened file after another is renamed over its path.
FileIdentity CheckedFiles::IdentityNow(const std::string& real) const {
  const auto found = opened_.find(real);
  return found != opened_.end() ? IdentityOfDescriptor(found->second) : IdentityOfPath(real);
}

std::optional<RasterCheck> CheckedFiles::RasterCheckOf(const std::string& key, const std::string& real) {
  const std::lock_guard lock(mutex_);
  const auto found = checked_.find(key + '\n' + real);
  if (found == checked_.end()) return std::nullopt;
  const FileIdentity now = IdentityNow(real);
  if (now.size < 0 || now != found->second.identity) {
    checked_.erase(found);
    return std::nullopt;
  }
  return found->second.check;
}

void CheckedFiles::KeepRasterCheck(const std::string& key, const std::string& real, const RasterCheck& check) {
  const std::lock_guard lock(mutex_);
  const FileIdentity now = IdentityNow(real);
  // Unlike the emplace calls, this replaces an earlier entry, so the latest check stands.
  if (now.size >= 0) checked_.insert_or_assign(key + '\n' + real, Checked{check, now});
}

std::optional<std::vector<std::string>> CheckedFiles::NamesIn(const std::string& folder) const {
  const std::lock_guard lock(mutex_);
  const auto found = names_.find(folder);
  if (found == names_.end()) return std::nullopt;
  return found->second;
}

void CheckedFiles::KeepNamesIn(const std::string& folder, const std::vector<std::string>& names) {
  const std::lock_guard lock(mutex_);
  names_.emplace(folder, names);
}

}  // namespace zandrel::gdal
