/*
 * Serves GDAL's seeks and reads with pread, so the position lives in offset_ alone and the
 * descriptor's own file position is never used. Read and PRead both fetch through ReadAt, which
 * checks for a stopped load and counts the read. Read moves offset_ and may refill the buffer;
 * PRead touches neither.
 */
#include "scene/gdal/descriptor_handle.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <utility>

#include "scene/gdal/scene_file_system.h"

namespace zandrel::gdal {
namespace {

// Headers are read a few bytes at a time; blocks, far larger, bypass the buffer.
constexpr std::size_t kBufferBytes = 64 << 10;

}  // namespace

DescriptorHandle::DescriptorHandle(FileDescriptor file) : file_(std::move(file)) {}

int DescriptorHandle::Seek(vsi_l_offset offset, int whence) {
  vsi_l_offset base = 0;
  if (whence == SEEK_CUR) {
    base = offset_;
  } else if (whence == SEEK_END) {
    struct stat status {};
    if (::fstat(file_.Get(), &status) != 0) return -1;
    base = static_cast<vsi_l_offset>(status.st_size);
  } else if (whence != SEEK_SET) {
    errno = EINVAL;
    return -1;
  }
  // The buffer stays valid across a seek because it is matched by file offset, so a short step
  // back needs no new read.
  offset_ = base + offset;
  eof_ = false;
  return 0;
}

std::int64_t DescriptorHandle::ReadAt(void* buffer, std::size_t bytes, vsi_l_offset offset) const {
  if (SceneReadStopped()) {
    errno = ECANCELED;
    return -1;
  }
  CountSceneRead();
  std::size_t got = 0;
  while (got < bytes) {
    // Past the largest off_t the cast below would turn negative, so such an offset counts as the
    // end of the file.
    if (offset + got > static_cast<vsi_l_offset>(std::numeric_limits<off_t>::max())) break;
    const ssize_t part = ::pread(file_.Get(), static_cast<char*>(buffer) + got, bytes - got,
                                 static_cast<off_t>(offset + got));
    if (part < 0 && errno == EINTR) continue;
    if (part < 0) return -1;
    if (part == 0) break;
    got += static_cast<std::size_t>(part);
  }
  return static_cast<std::int64_t>(got);
}

size_t DescriptorHandle::Read(void* buffer, size_t size, size_t count) {
  if (size == 0 || count == 0) return 0;
  if (count > std::numeric_limits<std::size_t>::max() / size) {
    errno = EINVAL;
    return 0;
  }
  const std::size_t bytes = size * count;
  char* out = static_cast<char*>(buffer);
  std::size_t done = 0;
  while (done < bytes) {
    // With the buffer holding bytes 0 to 65535, a read of 100 at 65500 takes 36 here, refills at
    // 65536 and takes the other 64.
    if (offset_ >= bufferStart_ && offset_ < bufferStart_ + bufferLength_) {
      const std::size_t at = static_cast<std::size_t>(offset_ - bufferStart_);
      const std::size_t taken = std::min(bytes - done, bufferLength_ - at);
      std::memcpy(out + done, buffer_.data() + at, taken);
      done += taken;
      offset_ += taken;
      continue;
    }
    const std::size_t left = bytes - done;
    if (left >= kBufferBytes) {
      const std::int64_t got = ReadAt(out + done, left, offset_);
      if (got > 0) {
        done += static_cast<std::size_t>(got);
        offset_ += static_cast<vsi_l_offset>(got);
      }
      // ReadAt already retries short reads, so less than asked means the end or an error; both set
      // eof_.
      if (got < static_cast<std::int64_t>(left)) eof_ = true;
      break;
    }
    buffer_.resize(kBufferBytes);
    const std::int64_t got = ReadAt(buffer_.data(), kBufferBytes, offset_);
    bufferStart_ = offset_;
    // A failed refill leaves length 0, so the old bytes are never matched.
    bufferLength_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (bufferLength_ == 0) {
      eof_ = true;
      break;
    }
  }
  // Only whole items count: 10 bytes of size 4 give 2, though offset_ moved by 10.
  return done / size;
}

size_t DescriptorHandle::Write(const void*, size_t, size_t) {
  errno = EBADF;
  return 0;
}

int DescriptorHandle::Close() {
  file_.Close();
  return 0;
}

size_t DescriptorHandle::PRead(void* buffer, size_t size, vsi_l_offset offset) const {
  const std::int64_t got = ReadAt(buffer, size, offset);
  return got > 0 ? static_cast<std::size_t>(got) : 0;
}

}  // namespace zandrel::gdal
