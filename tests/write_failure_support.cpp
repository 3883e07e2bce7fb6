/*
 * Gives tests places where writes fail, by mounting a small tmpfs inside a private mount namespace
 * and then filling it or remounting it read-only. Check Mounted() before Fill(), which would
 * otherwise write to the file system beneath. Environment changes are undone on destruction, and a
 * scan lists leftover temporary files.
 */
#include "tests/write_failure_support.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace zandrel::testing {
namespace {

// A mount namespace of the process's own, once: mounts made later stay inside the process.
bool PrivateMounts(std::string& problem) {
  // The static runs the lambda once; later calls return the same outcome, a failure included.
  static std::string failure = [] {
    if (::unshare(CLONE_NEWNS) != 0) return std::string("unshare: ") + std::strerror(errno);
    // A new namespace keeps shared propagation, so without this step later mounts could reach the
    // outside.
    if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
      return std::string("making mounts private: ") + std::strerror(errno);
    return std::string();
  }();
  problem = failure;
  return failure.empty();
}

}  // namespace

SmallFileSystem::SmallFileSystem(std::filesystem::path folder, std::size_t bytes) : folder_(std::move(folder)) {
  if (!PrivateMounts(problem_)) return;
  const std::string options = "size=" + std::to_string(bytes) + ",mode=0755";
  if (::mount("tmpfs", folder_.c_str(), "tmpfs", 0, options.c_str()) != 0) {
    problem_ = std::string("mount: ") + std::strerror(errno);
    return;
  }
  mounted_ = true;
}

SmallFileSystem::~SmallFileSystem() {
  // A detached unmount succeeds even while files there are still open.
  if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
}

void SmallFileSystem::Fill() {
  const int fd = ::open((folder_ / "filler").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return;
  static const char block[4096] = {};
  // Halving from 4096 to 1 fills the remainder that a larger block no longer fits.
  for (std::size_t size = sizeof block; size > 0; size /= 2)
    while (::write(fd, block, size) == static_cast<ssize_t>(size)) {
    }
  ::close(fd);
}

bool SmallFileSystem::MakeReadOnly() {
  return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

ScopedEnvironment::ScopedEnvironment(std::string name, const char* value) : name_(std::move(name)) {
  // had_ tells an empty variable from an unset one, which the destructor must remove again.
  if (const char* old = std::getenv(name_.c_str())) {
    had_ = true;
    old_ = old;
  }
  if (value != nullptr) ::setenv(name_.c_str(), value, 1);
  else ::unsetenv(name_.c_str());
}

ScopedEnvironment::~ScopedEnvironment() {
  if (had_) ::setenv(name_.c_str(), old_.c_str(), 1);
  else ::unsetenv(name_.c_str());
}

std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder) {
  std::vector<std::string> found;
  std::error_code error;
  // With the error code, a missing folder yields an empty list instead of an exception.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (name.starts_with(".") && name.find(".tmp-") != std::string::npos) found.push_back(it->path().string());
  }
  return found;
}

}  // namespace zandrel::testing
