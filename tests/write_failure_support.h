// Places where writing fails, for tests of what a failed write leaves behind: a small file
// system, full or read-only, mounted for the test process in a mount namespace of its own (so
// that nothing outside the process sees it, and it goes when the process ends).
#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zandrel::testing {

class SmallFileSystem {
 public:
  // Mounts a tmpfs of about `bytes` at folder (which must exist); Mounted() says whether the
  // process may (root with CAP_SYS_ADMIN).
  SmallFileSystem(std::filesystem::path folder, std::size_t bytes);
  ~SmallFileSystem();
  SmallFileSystem(const SmallFileSystem&) = delete;
  SmallFileSystem& operator=(const SmallFileSystem&) = delete;

  bool Mounted() const { return mounted_; }
  // Takes every free block with a filler file, so that the next write of a byte fails.
  void Fill();
  // Remounts it read-only; false when that fails.
  bool MakeReadOnly();
  // Why it could not be mounted.
  const std::string& Problem() const { return problem_; }

 private:
  std::filesystem::path folder_;
  bool mounted_ = false;
  std::string problem_;
};

// Sets (or, with nullptr, unsets) an environment variable for the life of the object.
class ScopedEnvironment {
 public:
  ScopedEnvironment(std::string name, const char* value);
  ~ScopedEnvironment();
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

// The temporary files that an atomic write makes beside its target (".NAME.tmp-..."), anywhere
// below folder: a failed write leaves none.
std::vector<std::string> TemporaryFiles(const std::filesystem::path& folder);

}  // namespace zandrel::testing
