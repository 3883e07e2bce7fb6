// Running the program on a session script from a test, in a temporary folder of its own.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zandrel::testing {

struct SessionRun {
  int exitStatus = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  std::vector<std::string> OutLines() const;
};

// A fresh folder under the system's temporary folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// Writes the script into folder as session.txt and runs `zandrel --script session.txt ARGS`
// there, with standard input closed.
SessionRun RunSession(const TempFolder& folder, const std::string& script, const std::vector<std::string>& args = {});

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);

// A binary PPM as written by a screenshot: width, height and 0x00BBGGRR pixels.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Picture ReadPpm(const std::string& path);

}  // namespace zandrel::testing
