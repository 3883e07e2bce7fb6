#include "scene/gdal/regular_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "scene/gdal/load_checks.h"

namespace zandrel::gdal {
namespace {

constexpr std::array<long, 14> kKernelFileSystems = {
    PROC_SUPER_MAGIC,   SYSFS_MAGIC,         DEBUGFS_MAGIC, TRACEFS_MAGIC,      SECURITYFS_MAGIC,
    CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC, BPF_FS_MAGIC,  DEVPTS_SUPER_MAGIC, PSTOREFS_MAGIC,
    EFIVARFS_MAGIC,     SELINUX_MAGIC,       0x62656570 /* configfs */, 0x65735543 /* fusectl */};

bool IsKernelFileSystem(const struct statfs& info) {
  return std::find(kKernelFileSystems.begin(), kKernelFileSystems.end(), static_cast<long>(info.f_type)) !=
         kKernelFileSystems.end();
}

// The canonical path as a place only, no link followed on the way: realpath gave a path without
// links, so a link met now was swapped in since, and the open fails (ELOOP).
FileDescriptor OpenPlace(const std::string& real) {
  open_how how{};
  how.flags = O_PATH | O_NOFOLLOW | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS;
  const long fd = ::syscall(SYS_openat2, AT_FDCWD, real.c_str(), &how, sizeof how);
  if (fd >= 0) return FileDescriptor(static_cast<int>(fd));
  // Kernels before 5.6, or a sandbox that filters the call: the last part of the path at least is no link.
  if (errno == ENOSYS || errno == EPERM || errno == E2BIG)
    return FileDescriptor(::open(real.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  return FileDescriptor();
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

std::optional<OpenedFile> Fail(OpenFailure kind, std::string why, std::string& reason, OpenFailure* failure) {
  reason = std::move(why);
  if (failure != nullptr) *failure = kind;
  return std::nullopt;
}

// Why a file of this kind is refused; empty for a regular file.
std::string KindProblem(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return std::strerror(EISDIR);
  if (!S_ISREG(status.st_mode)) return "it is not a regular file";
  return {};
}

constexpr const char* kKernelView = "it is a view of the system (/proc, /sys), not a file on a disk";
constexpr const char* kNoPlace = "it has no place on a disk";

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.Release();
  }
  return *this;
}

int FileDescriptor::Release() { return std::exchange(fd_, -1); }

void FileDescriptor::Close() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

bool OnKernelFileSystem(int fd) {
  struct statfs info {};
  return ::fstatfs(fd, &info) != 0 || IsKernelFileSystem(info);
}

bool OnKernelFileSystem(const std::string& path) {
  struct statfs info {};
  return ::statfs(path.c_str(), &info) != 0 || IsKernelFileSystem(info);
}

std::optional<OpenedFile> OpenRegularFile(const std::string& path, const PlaceCheck& allowed, std::string& reason,
                                          OpenFailure* failure) {
  if (path.empty() || path.find('\0') != std::string::npos)
    return Fail(OpenFailure::Missing, std::strerror(ENOENT), reason, failure);
  const std::shared_ptr<CheckedFiles> load = CheckedFiles::Current();
  std::optional<std::string> known = load ? load->CanonicalOf(path) : std::nullopt;
  // A name the load has looked at was a regular file on a disk then: its place is checked below.
  const bool lookedAt = known.has_value();
  if (!known) {
    char* resolved = ::realpath(path.c_str(), nullptr);
    if (resolved == nullptr) {
      const int error = errno;
      // A name with no place on a disk that still leads somewhere: a pipe or socket of /proc/self/fd.
      struct stat status {};
      if (::stat(path.c_str(), &status) == 0) {
        const std::string problem = KindProblem(status);
        return Fail(OpenFailure::Refused, problem.empty() ? kNoPlace : problem, reason, failure);
      }
      return Fail(OpenFailure::Missing, std::strerror(error), reason, failure);
    }
    known = resolved;
    std::free(resolved);
  }
  std::string real = std::move(*known);
  std::string why;
  if (allowed && !allowed(real, why)) return Fail(OpenFailure::Refused, why, reason, failure);
  // Opened and checked before in this load: a copy of that descriptor.
  if (load) {
    if (FileDescriptor copy(load->CopyOfOpened(real)); copy) return OpenedFile{std::move(copy), std::move(real)};
  }
  // Looked at first without any open, so that a pipe or device is never opened, not even as a place.
  if (!lookedAt) {
    struct stat named {};
    if (::stat(real.c_str(), &named) != 0) return Fail(OpenFailure::Missing, std::strerror(errno), reason, failure);
    if (std::string problem = KindProblem(named); !problem.empty())
      return Fail(OpenFailure::Refused, problem, reason, failure);
    if (OnKernelFileSystem(real)) return Fail(OpenFailure::Refused, kKernelView, reason, failure);
  }
  const FileDescriptor place = OpenPlace(real);
  if (!place) return Fail(OpenFailure::Refused, std::strerror(errno), reason, failure);
  struct stat placed {};
  if (::fstat(place.Get(), &placed) != 0) return Fail(OpenFailure::Missing, std::strerror(errno), reason, failure);
  if (std::string problem = KindProblem(placed); !problem.empty())
    return Fail(OpenFailure::Refused, problem, reason, failure);
  if (OnKernelFileSystem(place.Get())) return Fail(OpenFailure::Refused, kKernelView, reason, failure);
  // Opened through the checked place: the same file, whatever has been renamed since.
  FileDescriptor file(
      ::open(("/proc/self/fd/" + std::to_string(place.Get())).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  // Without /proc, by its canonical name again, which must still be that file.
  if (!file && errno == ENOENT) file = FileDescriptor(::open(real.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW));
  if (!file) return Fail(OpenFailure::Missing, std::strerror(errno), reason, failure);
  struct stat opened {};
  if (::fstat(file.Get(), &opened) != 0 || !SameFile(opened, placed) || !KindProblem(opened).empty())
    return Fail(OpenFailure::Refused, "it changed while it was opened", reason, failure);
  if (load) {
    load->KeepCanonical(path, real);
    load->KeepOpened(real, file.Get());
  }
  return OpenedFile{std::move(file), std::move(real)};
}

bool ReadRegularFile(const std::string& path, std::size_t largest, const std::string& tooLarge, std::string& text,
                     std::string& reason) {
  std::optional<OpenedFile> opened = OpenRegularFile(path, nullptr, reason);
  if (!opened) return false;
  struct stat status {};
  if (::fstat(opened->descriptor.Get(), &status) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (static_cast<std::uintmax_t>(status.st_size) > largest) {
    reason = tooLarge;
    return false;
  }
  text.assign(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    // By offset: the descriptor may be a copy of one that the load keeps, whose position is shared.
    const ssize_t part = ::pread(opened->descriptor.Get(), text.data() + got, text.size() - got, static_cast<off_t>(got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) {
      reason = std::strerror(errno);
      return false;
    }
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  text.resize(got);
  return true;
}

}  // namespace zandrel::gdal
