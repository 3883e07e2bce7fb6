/*
 * Runs scripts for the tests in two ways that both end in a SessionRun. RunSession and RunProgram
 * lead to RunProgramFile, which starts a child process with its standard streams tied to files in
 * the test's folder and reads them back once it has ended. InProcessSession instead keeps one
 * application alive in the test process, so state carries over from script to script, and it swaps
 * the buffers of std::cout and std::cerr during a run. The remaining helpers write scripts and
 * read back the files that a run leaves.
 */
#include "tests/session_support.h"

#include "session/session_runner.h"
#include "session/session_script.h"
#include "app/zandrel_app.h"
#include "app/zandrel_view.h"
#include "platform/headless/headless_session.h"
#include "platform/window_system.h"
#include "document/zandrel_doc.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zandrel::testing {

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
  // The search goes on after the inserted text, so a replacement that contains the searched text
  // ends: a to aa turns aba into aabaa. The searched text must not be empty, as an empty one is
  // found at each position.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> SessionRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  // A final newline adds no empty line, but blank lines between others are kept.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TempFolder::TempFolder() {
  std::random_device random;
  // The process id and a random number keep tests that run at the same time apart.
  path_ = std::filesystem::temp_directory_path() /
          ("zandrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  // With an error code remove_all reports a failed removal there instead of throwing out of the
  // destructor.
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

SessionRun RunSession(const TempFolder& folder, const std::string& script, const std::vector<std::string>& args) {
  const std::filesystem::path scriptPath = folder.Path() / "session.txt";
  // The temporary stream closes at the end of this statement, so the script is complete on disk
  // before the program starts.
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::vector<std::string> arguments = {"--script", scriptPath.string()};
  arguments.insert(arguments.end(), args.begin(), args.end());
  return RunProgram(folder, arguments);
}

SessionRun RunProgram(const TempFolder& folder, const std::vector<std::string>& args, const std::string& input,
                      const std::function<void()>& inChild) {
  return RunProgramFile(ZANDREL_BINARY, folder, args, input, inChild);
}

SessionRun RunProgramFile(const std::string& program, const TempFolder& folder, const std::vector<std::string>& args,
                          const std::string& input, const std::function<void()>& inChild) {
  const std::filesystem::path inPath = folder.Path() / "stdin.txt";
  // Input and output go through files, not pipes, so a long output cannot block the child while
  // the parent waits. Empty input reads as end of file at once.
  std::ofstream(inPath, std::ios::binary) << input;
  const std::filesystem::path outPath = folder.Path() / "stdout.txt";
  const std::filesystem::path errPath = folder.Path() / "stderr.txt";

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    // The child leaves by _exit, which skips the exit handlers and buffered output it inherited
    // from the test process. A relative program path would be looked up from this folder.
    if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
    const int in = ::open(inPath.c_str(), O_RDONLY);
    // Truncated, so a second run in the same folder does not show the first run's output.
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    // The pointers are taken once argv is complete, because adding a string could move the others.
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    // Limits and environment changes made here survive execv, and the parent process is not
    // affected.
    if (inChild) inChild();
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  int status = 0;
  // wait4 gives the usage of this one child, so earlier runs do not raise the peak.
  struct rusage usage {};
  ::wait4(child, &status, 0, &usage);
  SessionRun run;
  run.peakMemoryKb = usage.ru_maxrss;
  // Death by a signal becomes 128 plus its number, as in a shell: signal 9 gives 137.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = ReadText(outPath);
  run.err = ReadText(errPath);
  return run;
}

InProcessSession::InProcessSession() : app_(std::make_unique<CZandrelApp>()) {
  session_ = std::make_unique<HeadlessSession>(*app_);
  // Installed before InitInstance, so the application starts with the headless session in place.
  InstallWindowSystem(session_.get());
  if (!app_->InitInstance()) throw std::runtime_error("the application did not start");
  View().RepaintInvalidated();  // the start-up repaint, so that tests may draw before the first event
}

// The body runs before the members are destroyed, so the session is withdrawn while it still
// exists. It then goes before the application it refers to.
InProcessSession::~InProcessSession() { InstallWindowSystem(nullptr); }

CZandrelDoc& InProcessSession::Document() const { return *static_cast<CZandrelDoc*>(app_->Document()); }
CZandrelView& InProcessSession::View() const { return *static_cast<CZandrelView*>(app_->View()); }

// The name is just the label in messages; no file is read.
SessionRun InProcessSession::Run(const std::string& script, const std::string& name) {
  std::ostringstream out, err;
  std::streambuf* const oldOut = std::cout.rdbuf(out.rdbuf());
  std::streambuf* const oldErr = std::cerr.rdbuf(err.rdbuf());
  SessionRun run;
  try {
    run.exitStatus = RunSessionScript(ParseSessionScript(script), name, *session_, Document(), View());
  } catch (...) {
    // The buffers must be put back before the exception leaves, since the string streams they
    // point to end with this function.
    std::cout.rdbuf(oldOut);
    std::cerr.rdbuf(oldErr);
    throw;
  }
  std::cout.rdbuf(oldOut);
  std::cerr.rdbuf(oldErr);
  run.out = out.str();
  run.err = err.str();
  return run;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string FileOpenScript(const std::vector<std::string>& bandFiles) {
  std::string script;
  for (const std::string& file : bandFiles) {
    std::string quoted = "\"";
    // A quote or backslash gets a backslash before it, so a"b is written as a\"b and the tokenizer
    // restores the name.
    for (char c : file) quoted += c == '"' || c == '\\' ? std::string("\\") + c : std::string(1, c);
    script += "file " + quoted + "\"\n";
  }
  return script + "key Ctrl+O\n";
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  const std::string text = ReadText(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

Picture ReadPpm(const std::string& path) {
  const std::string data = ReadText(path);
  Picture picture;
  std::istringstream header(data);
  std::string magic;
  int maxValue = 0;
  header >> magic >> picture.width >> picture.height >> maxValue;
  if (magic != "P6" || maxValue != 255) throw std::runtime_error("not a binary PPM: " + path);
  // Skips exactly one byte after the maximum value, since the first pixel bytes may look like
  // blanks. For a 37 by 23 picture reading stops at 12 and the pixels start at 13.
  std::size_t offset = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  if (data.size() < offset + count * 3) throw std::runtime_error("short PPM: " + path);
  picture.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i, offset += 3) {
    // Without the step through unsigned char, a byte of 255 could be sign-extended and spoil the
    // other colours.
    const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + k])); };
    picture.pixels[i] = byte(0) | (byte(1) << 8) | (byte(2) << 16);
  }
  return picture;
}

}  // namespace zandrel::testing
