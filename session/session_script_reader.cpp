/*
 * Turns the bytes of a script into lines while holding no more than one buffer and the current
 * line. Next scans the unread bytes between begin_ and end_ for a line feed, and calls Fill for
 * another read from the source once they run out. A line may therefore be pieced together from
 * several reads. The first End, TooLong or ReadFailed sets finished_, after which Next returns
 * only End.
 */
#include "session/session_script_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "document/session_paths.h"

namespace zandrel {
namespace {

constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
// Less the terminating zero of the literal: 4 - 1 = 3 bytes.
constexpr std::size_t kByteOrderMarkBytes = sizeof kByteOrderMark - 1;

}  // namespace

std::string ScriptSource::Folder() const {
  char* working = ::realpath(".", nullptr);
  if (working == nullptr) return ".";
  const std::string folder = working;
  std::free(working);
  return folder;
}

std::string ScriptFile::Folder() const {
  if (path_ != "-") return SessionFolder(path_);
  // Standard input redirected from a file lies in that file's folder; a pipe in none.
  char* resolved = regular_ ? ::realpath("/proc/self/fd/0", nullptr) : nullptr;
  // A pipe, or a path that cannot be resolved, falls back to the working folder.
  if (resolved == nullptr) return ScriptSource::Folder();
  const std::string file = resolved;
  std::free(resolved);
  return SessionFolder(file);
}

ScriptFile::~ScriptFile() {
  // Standard input is not owned, so it stays open.
  if (owned_ && fd_ >= 0) ::close(fd_);
}

bool ScriptFile::Open(const std::string& path, std::string& error) {
  const bool standardInput = path == "-";
  path_ = path;
  description_ = standardInput ? std::string("from standard input") : path;
  // A folder opens on Linux but fails on the first read: it is refused by name.
  std::error_code status;
  if (!standardInput && std::filesystem::is_directory(path, status)) {
    error = "cannot read the session script " + description_ + ": it is a folder";
    return false;
  }
  fd_ = standardInput ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  owned_ = !standardInput;
  if (fd_ < 0) {
    error = "cannot read the session script " + description_ + ": " + std::strerror(errno);
    return false;
  }
  struct stat file {};
  regular_ = ::fstat(fd_, &file) == 0 && S_ISREG(file.st_mode);
  if (regular_) {
    // Standard input may arrive already partly read, so Rewind returns to this offset, not to 0.
    start_ = ::lseek(fd_, 0, SEEK_CUR);
    regular_ = start_ >= 0;
  }
  return true;
}

ssize_t ScriptFile::Read(char* buffer, std::size_t size) {
  while (true) {
    const ssize_t count = ::read(fd_, buffer, size);
    // A signal that interrupts the read is neither an end nor a failure: read again.
    if (count >= 0 || errno != EINTR) return count;
  }
}

bool ScriptFile::Rewind() { return regular_ && ::lseek(fd_, start_, SEEK_SET) == start_; }

ssize_t MemoryScript::Read(char* buffer, std::size_t size) {
  const std::size_t count = std::min({size, chunk_, text_.size() - offset_});
  std::memcpy(buffer, text_.data() + offset_, count);
  offset_ += count;
  return static_cast<ssize_t>(count);
}

ScriptLineReader::ScriptLineReader(ScriptSource& source, std::size_t maxLineBytes)
    : source_(source),
      maxLineBytes_(maxLineBytes),
      buffer_(new char[source.ReadSize()]),
      capacity_(source.ReadSize()) {}

bool ScriptLineReader::Fill() {
  if (begin_ == end_) begin_ = end_ = 0;
  // Sliding the unread bytes to the front makes room; a read of size 0 would look like the end.
  if (end_ == capacity_) {
    std::memmove(buffer_.get(), buffer_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  const ssize_t count = source_.Read(buffer_.get() + end_, capacity_ - end_);
  // Next takes a nonzero error_ as failure, so a missing errno becomes EIO.
  if (count < 0) error_ = errno != 0 ? errno : EIO;
  if (count <= 0) return false;
  end_ += static_cast<std::size_t>(count);
  return true;
}

ScriptLineReader::Result ScriptLineReader::Next(std::string& line) {
  line.clear();
  if (finished_) return Result::End;
  if (atStart_) {
    atStart_ = false;
    // Reads may split the mark: at one byte each, this takes three. A shorter script keeps its
    // bytes for the loop below.
    while (end_ - begin_ < kByteOrderMarkBytes && Fill()) {
    }
    if (end_ - begin_ >= kByteOrderMarkBytes &&
        std::memcmp(buffer_.get() + begin_, kByteOrderMark, kByteOrderMarkBytes) == 0)
      begin_ += kByteOrderMarkBytes;
  }
  ++number_;
  bool started = false;
  while (true) {
    // An error met while looking for the mark is reported without reading again.
    if (begin_ == end_ && (error_ != 0 || !Fill())) {
      finished_ = true;
      if (error_ != 0) return Result::ReadFailed;
      // "a\nb" ends with the line "b", but "a\n" gives no empty line after "a".
      return started ? Result::Line : Result::End;
    }
    const char* from = buffer_.get() + begin_;
    const auto* feed = static_cast<const char*>(std::memchr(from, '\n', end_ - begin_));
    const std::size_t count = feed != nullptr ? static_cast<std::size_t>(feed - from) : end_ - begin_;
    // Checked before appending: with a limit of 4, "abcd" passes and "abcde" does not.
    if (line.size() + count > maxLineBytes_) {
      finished_ = true;
      line.clear();
      return Result::TooLong;
    }
    line.append(from, count);
    started = true;
    begin_ += count;
    if (feed != nullptr) {
      ++begin_;
      return Result::Line;
    }
  }
}

std::string ScriptLineReader::TooLongMessage() const {
  return "the line is longer than " + std::to_string(maxLineBytes_) + " bytes";
}

std::string ScriptLineReader::ReadFailure() const {
  return "cannot read the session script " + source_.Description() + ": " + std::strerror(error_);
}

}  // namespace zandrel
