#include "tests/session_support.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zandrel::testing {
namespace {

std::string Slurp(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

std::vector<std::string> SessionRun::OutLines() const {
  std::vector<std::string> lines;
  std::istringstream in(out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TempFolder::TempFolder() {
  std::random_device random;
  path_ = std::filesystem::temp_directory_path() /
          ("zandrel-test-" + std::to_string(::getpid()) + "-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder() {
  std::error_code error;
  std::filesystem::remove_all(path_, error);
}

SessionRun RunSession(const TempFolder& folder, const std::string& script, const std::vector<std::string>& args) {
  const std::filesystem::path scriptPath = folder.Path() / "session.txt";
  std::ofstream(scriptPath, std::ios::binary) << script;
  const std::filesystem::path outPath = folder.Path() / "stdout.txt";
  const std::filesystem::path errPath = folder.Path() / "stderr.txt";

  const pid_t child = ::fork();
  if (child < 0) throw std::runtime_error("fork failed");
  if (child == 0) {
    if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    std::vector<std::string> argv = {ZANDREL_BINARY, "--script", scriptPath.string()};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> pointers;
    for (std::string& argument : argv) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    ::execv(pointers[0], pointers.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  SessionRun run;
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.out = Slurp(outPath);
  run.err = Slurp(errPath);
  return run;
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<std::uint8_t> ReadFile(const std::string& path) {
  const std::string text = Slurp(path);
  return std::vector<std::uint8_t>(text.begin(), text.end());
}

Picture ReadPpm(const std::string& path) {
  const std::string data = Slurp(path);
  Picture picture;
  std::istringstream header(data);
  std::string magic;
  int maxValue = 0;
  header >> magic >> picture.width >> picture.height >> maxValue;
  if (magic != "P6" || maxValue != 255) throw std::runtime_error("not a binary PPM: " + path);
  std::size_t offset = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t count = static_cast<std::size_t>(picture.width) * picture.height;
  if (data.size() < offset + count * 3) throw std::runtime_error("short PPM: " + path);
  picture.pixels.resize(count);
  for (std::size_t i = 0; i < count; ++i, offset += 3) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint32_t>(static_cast<unsigned char>(data[offset + k])); };
    picture.pixels[i] = byte(0) | (byte(1) << 8) | (byte(2) << 16);
  }
  return picture;
}

}  // namespace zandrel::testing
