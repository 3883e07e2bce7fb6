// Running the program on a session script from a test, in a temporary folder of its own.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <memory>
#include <vector>

namespace zandrel {
class CZandrelApp;
class CZandrelDoc;
class CZandrelView;
class HeadlessSession;
}  // namespace zandrel

namespace zandrel::testing {

struct SessionRun {
  int exitStatus = -1;
  std::string out;  // standard output
  std::string err;  // standard error
  long peakMemoryKb = 0;  // the program's largest resident set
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

// Runs `zandrel ARGS` in folder with `input` as its standard input; inChild, when given, runs
// in the child process just before the program starts (to set a limit or the environment).
SessionRun RunProgram(const TempFolder& folder, const std::vector<std::string>& args, const std::string& input = "",
                      const std::function<void()>& inChild = {});
// The same with another program file (a copy of the program elsewhere).
SessionRun RunProgramFile(const std::string& program, const TempFolder& folder, const std::vector<std::string>& args,
                          const std::string& input = "", const std::function<void()>& inChild = {});

// The program's headless session inside the test process, started as `zandrel --script` starts
// it, so that tests can set up and inspect the document and the view around a script. Scripts
// run one after another on the same session; their printed lines are captured, not printed.
class InProcessSession {
 public:
  InProcessSession();
  ~InProcessSession();
  InProcessSession(const InProcessSession&) = delete;
  InProcessSession& operator=(const InProcessSession&) = delete;

  // Runs a script; the exit status and the lines it printed on standard output and error.
  SessionRun Run(const std::string& script, const std::string& name = "session.txt");
  CZandrelDoc& Document() const;
  CZandrelView& View() const;

 private:
  std::unique_ptr<CZandrelApp> app_;
  std::unique_ptr<HeadlessSession> session_;
};

// The answers and the accelerator of a File Open that loads the seven files in order.
std::string FileOpenScript(const std::vector<std::string>& bandFiles);

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
std::vector<std::uint8_t> ReadFile(const std::string& path);
// The whole file's bytes as a string; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);
// text with every `from` replaced by `to`, left to right.
std::string ReplaceAll(std::string text, const std::string& from, const std::string& to);

// A binary PPM as written by a screenshot: width, height and 0x00BBGGRR pixels.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
Picture ReadPpm(const std::string& path);

}  // namespace zandrel::testing
