// Opening a file to read under the kind part of the scene rule: a regular file on a disk, read
// through the very descriptor that was checked, so that nothing can be swapped in between the
// check and the read. A device, pipe, socket or folder is never opened for reading, by whatever
// name leads to it (a link, /dev/stdin, /proc/self/fd/0): its kind is looked at first without
// opening it, then the file is taken as a place only (O_PATH, which runs nothing of a device and
// waits for no writer of a pipe), checked again on that descriptor, and opened through it.
#pragma once
#include <functional>
#include <optional>
#include <string>

namespace zandrel::gdal {

// An open file descriptor, closed with the object.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() { Close(); }
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.Release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int Release();
  void Close();

 private:
  int fd_ = -1;
};

struct OpenedFile {
  FileDescriptor descriptor;  // open for reading
  std::string real;           // the canonical path it was opened by
};

// Why a file was not opened: it is not there to open (no such file, no permission, a link loop:
// the system's reason), or the rule refuses it.
enum class OpenFailure { Missing, Refused };

// Asked with the canonical path (every link followed) before the file is opened at all; false,
// with the reason, refuses it.
using PlaceCheck = std::function<bool(const std::string& real, std::string& reason)>;

// The file opened for reading when it is a regular file on a disk that `allowed` (when given)
// accepts; nothing otherwise, with the reason and the kind of failure.
std::optional<OpenedFile> OpenRegularFile(const std::string& path, const PlaceCheck& allowed, std::string& reason,
                                          OpenFailure* failure = nullptr);

// The whole of a regular file of at most `largest` bytes, read through a descriptor checked as
// above; false with the reason (`tooLarge` when it is larger).
bool ReadRegularFile(const std::string& path, std::size_t largest, const std::string& tooLarge, std::string& text,
                     std::string& reason);

// Whether the open file lies on a kernel file system (/proc, /sys, ...), whose "regular" files
// are views of the process or the machine.
bool OnKernelFileSystem(int fd);
// The same by path; true when the path cannot be looked at.
bool OnKernelFileSystem(const std::string& path);

}  // namespace zandrel::gdal
