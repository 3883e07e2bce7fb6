// Reading a session script line by line as its bytes arrive, from a file, standard input or
// memory, holding one line at a time: memory does not grow with the length of a script, and a
// program at the other end of a pipe can drive a session line by line.
#pragma once
#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>

namespace zandrel {

// Where the bytes of a script come from.
class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  // Up to size bytes, without waiting for more once some have arrived; 0 at the end, -1 with
  // errno on failure.
  virtual ssize_t Read(char* buffer, std::size_t size) = 0;
  // Back to the first byte for another pass; false when the bytes can be read once only.
  virtual bool Rewind() = 0;
  // The source in a message: "FILE" or "from standard input".
  virtual std::string Description() const = 0;
  // How many bytes a read may ask for at once.
  virtual std::size_t ReadSize() const { return std::size_t{64} * 1024; }
  // The canonical folder the script lies in, where the files of a saved session are taken: the
  // working folder for a script without a file of its own (a pipe, memory).
  virtual std::string Folder() const;
};

// A script file, or standard input for "-". A regular file (standard input too, when it is
// redirected from one) can be read twice: once to check it, once to run it.
class ScriptFile : public ScriptSource {
 public:
  ScriptFile() = default;
  ~ScriptFile() override;
  ScriptFile(const ScriptFile&) = delete;
  ScriptFile& operator=(const ScriptFile&) = delete;

  // False with the message when path cannot be read, or is a folder.
  bool Open(const std::string& path, std::string& error);
  bool CanRewind() const { return regular_; }

  ssize_t Read(char* buffer, std::size_t size) override;
  bool Rewind() override;
  std::string Description() const override { return description_; }
  std::string Folder() const override;

 private:
  int fd_ = -1;
  bool owned_ = false;
  bool regular_ = false;
  off_t start_ = 0;
  std::string description_;
  std::string path_;
};

// A script in memory, handed out at most chunk bytes per read (to try every split of a line).
class MemoryScript : public ScriptSource {
 public:
  explicit MemoryScript(std::string_view text, std::size_t chunk = static_cast<std::size_t>(-1))
      : text_(text), chunk_(chunk == 0 ? 1 : chunk) {}
  ssize_t Read(char* buffer, std::size_t size) override;
  bool Rewind() override {
    offset_ = 0;
    return true;
  }
  std::string Description() const override { return "from memory"; }
  // A short text needs no large buffer: a recorder reads each line it writes back.
  std::size_t ReadSize() const override { return std::clamp<std::size_t>(text_.size(), 16, 64 * 1024); }

 private:
  std::string_view text_;
  std::size_t chunk_;
  std::size_t offset_ = 0;
};

// Splits the bytes of a source into lines at line feeds. A UTF-8 byte-order mark at the start
// is skipped; a last line without a line feed is a line too.
class ScriptLineReader {
 public:
  // A longer line is an error, so that a single line cannot take the memory.
  static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

  explicit ScriptLineReader(ScriptSource& source, std::size_t maxLineBytes = kMaxLineBytes);

  enum class Result { Line, End, TooLong, ReadFailed };
  // The next line, without its line feed; its number is LineNumber(). After anything but
  // Line, the reader stays at the end.
  Result Next(std::string& line);
  int LineNumber() const { return number_; }
  const ScriptSource& Source() const { return source_; }
  std::size_t MaxLineBytes() const { return maxLineBytes_; }
  // "the line is longer than N bytes"
  std::string TooLongMessage() const;
  // "cannot read the session script SOURCE: reason"
  std::string ReadFailure() const;

 private:
  // Reads more bytes into the buffer; false at the end or on failure.
  bool Fill();

  ScriptSource& source_;
  std::size_t maxLineBytes_;
  std::unique_ptr<char[]> buffer_;
  std::size_t capacity_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  bool atStart_ = true;
  bool finished_ = false;
  int number_ = 0;
  int error_ = 0;
};

}  // namespace zandrel
