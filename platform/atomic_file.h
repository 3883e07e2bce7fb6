// Writing a file whole or not at all. The bytes go to a new temporary file in the target's
// folder, which is flushed to the disk and then renamed over the target, and the folder is
// synced; until the rename, and after any failure, the target keeps what it held and the
// temporary file is removed. The temporary file has no name until it is complete (O_TMPFILE),
// so that a writer killed half way leaves nothing in the folder; where the file system cannot
// make such a file, it is a hidden file named after the target and the writer's process, which
// a later write of the same target removes once that process is gone. A target that exists but
// is no regular file (a device, a pipe) holds no contents to keep: it is written in place. A
// symbolic link is followed, so that the file it names is replaced, not the link.
//
// A write never does more than the user could do by hand: a file that the user may not write
// (a 0444 file, for anyone but root) is refused with the system's reason, as a shell's redirect
// is, by the real user's right to write it (access(2)); root may write it, as in a shell. A file
// with other hard links is refused too: a new file in its place would leave the other names with
// the old contents.
#pragma once
#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>

namespace zandrel {

class AtomicFile {
 public:
  AtomicFile() = default;
  // Removes the temporary file unless it was committed.
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Creates the temporary file beside path (or opens a non-regular target); false on failure.
  bool Open(const std::string& path);
  // Writes all of data; false on failure, after which nothing more is written.
  bool Write(const void* data, std::size_t size);
  bool Write(std::string_view text) { return Write(text.data(), text.size()); }
  // Syncs the temporary file, renames it over the target and syncs the folder. False on failure,
  // with the target as it was.
  bool Commit();
  // As Commit, and hands over a descriptor open for writing on the file now at the target, for
  // appending to it later (the caller closes it); -1 on failure.
  int CommitAndKeepOpen();

  // Whether the target is written in place (it is no regular file).
  bool InPlace() const { return inPlace_; }
  // Where the bytes go: the temporary file (a /proc/self/fd/ name while it has no name of its
  // own), or the target written in place. Another writer may write this file by name (a printer
  // driver), before Commit.
  const std::string& WritePath() const { return writePath_; }
  // The errno of the first failure.
  int Error() const { return error_; }

 private:
  bool Fail(int error);
  void Discard();
  bool OpenTemporary(const std::string& folder, const std::string& name);
  // Gives the unnamed temporary file its hidden name beside the target, for the rename.
  bool NameTemporary();

  int fd_ = -1;
  bool inPlace_ = false;
  std::string target_;
  std::string writePath_;
  bool unnamed_ = false;  // the temporary file has no name yet
  int error_ = 0;
};

// Writes contents as the whole of path through an AtomicFile; false with errno set on failure.
bool WriteWholeFile(const std::string& path, std::string_view contents);

// The error of a refused target that has other hard links.
inline constexpr int kTargetHasOtherLinks = EMLINK;
// Why a write failed, for a message: the system's reason, or the write's own for a target with
// other hard links.
std::string WriteFailureReason(int error);

}  // namespace zandrel
