#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>

namespace zandrel {
namespace {

namespace fs = std::filesystem;

// Past the file-size limit (ulimit -f) the kernel sends SIGXFSZ, which would end the process in
// the middle of a write; ignored, the write fails with EFBIG and is reported like any other.
void IgnoreFileSizeSignal() {
  static const bool ignored = [] {
    std::signal(SIGXFSZ, SIG_IGN);
    return true;
  }();
  (void)ignored;
}

// The symbolic links of the last component followed to the file they name, as open() would.
constexpr int kMaxLinks = 40;

bool FollowLinks(std::string& path, int& error) {
  for (int hop = 0; hop < kMaxLinks; ++hop) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return true;
    std::error_code failure;
    const fs::path target = fs::read_symlink(path, failure);
    if (failure) {
      error = failure.value();
      return false;
    }
    path = target.is_absolute() ? target.string() : (fs::path(path).parent_path() / target).string();
  }
  error = ELOOP;
  return false;
}

// A name that no file of the folder has yet: hidden, with the target's name (shortened so that
// the whole stays within a folder entry's 255 bytes), the writer's process and a random part.
constexpr std::size_t kMaxNamePart = 200;

std::string TemporaryPrefix(const std::string& name) { return "." + name.substr(0, kMaxNamePart) + ".tmp-"; }

std::string TemporaryName(const std::string& name) {
  static std::mt19937_64 random{std::random_device{}() ^ static_cast<std::uint64_t>(::getpid())};
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string temporary = TemporaryPrefix(name) + std::to_string(::getpid()) + "-";
  for (int i = 0; i < 8; ++i) temporary += kLetters[random() % (sizeof kLetters - 1)];
  return temporary;
}

// Removes the hidden temporary files of the same target that writers which are gone left behind
// (killed between naming their file and the rename, or where the file system makes no unnamed
// files). A file of a live process, or of another user, is left alone.
void RemoveLeftTemporaries(const std::string& folder, const std::string& name) {
  const std::string prefix = TemporaryPrefix(name);
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return;
  while (const dirent* entry = ::readdir(entries)) {
    const std::string_view found = entry->d_name;
    if (!found.starts_with(prefix)) continue;
    const std::string_view rest = found.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string_view::npos) continue;
    const std::string pid(rest.substr(0, dash));
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    const long writer = std::strtol(pid.c_str(), nullptr, 10);
    if (writer <= 0 || writer == ::getpid() || ::kill(static_cast<pid_t>(writer), 0) == 0 || errno != ESRCH) continue;
    const std::string path = folder + "/" + std::string(found);
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
      ::unlink(path.c_str());
  }
  ::closedir(entries);
}

// A file without a name, in the folder, that a link gives one once it is complete.
std::string DescriptorPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

constexpr int kMaxNameTries = 100;

// Makes the folder's entries (the rename) durable.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

std::string FolderOf(const std::string& path) {
  const std::string folder = fs::path(path).parent_path().string();
  return folder.empty() ? std::string(".") : folder;
}

}  // namespace

AtomicFile::~AtomicFile() { Discard(); }

bool AtomicFile::Fail(int error) {
  if (error_ == 0) error_ = error != 0 ? error : EIO;
  return false;
}

void AtomicFile::Discard() {
  const int reason = errno;
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  // An unnamed file goes with its descriptor.
  if (!inPlace_ && !unnamed_ && !writePath_.empty()) ::unlink(writePath_.c_str());
  writePath_.clear();
  unnamed_ = false;
  errno = reason;
}

bool AtomicFile::OpenTemporary(const std::string& folder, const std::string& name) {
  RemoveLeftTemporaries(folder, name);
  // 0666 less the umask, as a file created in place would have.
  fd_ = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ >= 0) {
    unnamed_ = true;
    writePath_ = DescriptorPath(fd_);
    return true;
  }
  // Not every file system makes unnamed files; a folder that takes no file at all fails here too.
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return Fail(errno);
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    const std::string temporary = (fs::path(folder) / TemporaryName(name)).string();
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      writePath_ = temporary;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool AtomicFile::NameTemporary() {
  const std::string descriptor = writePath_;
  const std::string name = fs::path(target_).filename().string();
  const std::string folder = FolderOf(target_);
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt) {
    const std::string temporary = (fs::path(folder) / TemporaryName(name)).string();
    if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, temporary.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      writePath_ = temporary;
      unnamed_ = false;
      return true;
    }
    if (errno != EEXIST) return Fail(errno);
  }
  return Fail(EEXIST);
}

bool AtomicFile::Open(const std::string& path) {
  IgnoreFileSizeSignal();
  Discard();
  error_ = 0;
  inPlace_ = false;
  target_ = path;
  if (target_.empty()) return Fail(ENOENT);
  int error = 0;
  if (!FollowLinks(target_, error)) return Fail(error);
  const std::string name = fs::path(target_).filename().string();
  struct stat status {};
  const bool exists = ::stat(target_.c_str(), &status) == 0;
  if (!exists && errno != ENOENT) return Fail(errno);
  if ((exists && S_ISDIR(status.st_mode)) || name.empty() || name == "." || name == "..") return Fail(EISDIR);
  if (exists && S_ISREG(status.st_mode)) {
    // The real user's right to write the file, which a rename over it would not ask for.
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, 0) != 0) return Fail(errno);
    if (status.st_nlink > 1) return Fail(kTargetHasOtherLinks);
  }
  if (exists && !S_ISREG(status.st_mode)) {
    // Not waiting for a reader of a fifo: without one, the open fails at once (ENXIO).
    fd_ = ::open(target_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd_ < 0) return Fail(errno);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    inPlace_ = true;
    writePath_ = target_;
    return true;
  }
  if (!OpenTemporary(FolderOf(target_), name)) return false;
  if (exists) {
    // A replaced file keeps its permissions and, where the process may give it, its owner.
    ::fchmod(fd_, status.st_mode & 07777);
    if (status.st_uid != ::geteuid() || status.st_gid != ::getegid()) {
      const bool ownerKept = ::fchown(fd_, status.st_uid, status.st_gid) == 0;
      (void)ownerKept;
    }
  }
  return true;
}

bool AtomicFile::Write(const void* data, std::size_t size) {
  if (fd_ < 0 || error_ != 0) return Fail(EBADF);
  const char* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t written = ::write(fd_, bytes, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return Fail(errno);
    }
    if (written == 0) return Fail(EIO);
    bytes += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

int AtomicFile::CommitAndKeepOpen() {
  if (fd_ < 0 || error_ != 0) {
    Fail(EBADF);
    Discard();
    return -1;
  }
  if (!inPlace_) {
    if (::fsync(fd_) != 0) {
      Fail(errno);
      Discard();
      return -1;
    }
    if (unnamed_ && !NameTemporary()) {
      Discard();
      return -1;
    }
    if (::rename(writePath_.c_str(), target_.c_str()) != 0) {
      Fail(errno);
      Discard();
      return -1;
    }
    // Renamed: the target is the new file, whatever follows. Syncing the folder makes the
    // rename durable; where that fails the new file is in place all the same.
    writePath_.clear();
    SyncFolder(FolderOf(target_));
  }
  const int fd = fd_;
  fd_ = -1;
  writePath_.clear();
  return fd;
}

bool AtomicFile::Commit() {
  const int fd = CommitAndKeepOpen();
  if (fd < 0) return false;
  if (::close(fd) != 0) Fail(errno);
  return error_ == 0;
}

std::string WriteFailureReason(int error) {
  if (error == kTargetHasOtherLinks)
    return "it has other hard links, which would keep the old contents if it were replaced; it was left as it was";
  return std::strerror(error != 0 ? error : EIO);
}

bool WriteWholeFile(const std::string& path, std::string_view contents) {
  int error = 0;
  {
    AtomicFile file;
    if (file.Open(path) && file.Write(contents) && file.Commit()) return true;
    error = file.Error();
  }
  errno = error;
  return false;
}

}  // namespace zandrel
