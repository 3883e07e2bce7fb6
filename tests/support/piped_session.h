// The program on `zandrel --script -` (or other arguments) in a folder, with pipes to its
// standard input and from its standard output, for tests that talk to a running session line by
// line.
#pragma once
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/session_support.h"

namespace zandrel::testing {

inline constexpr int kHangGuardMilliseconds = 20000;

// The program on `--script -` (or other arguments) with pipes to its standard input and from its
// standard output.
class PipedSession {
 public:
  explicit PipedSession(const TempFolder& folder) : PipedSession(folder, {"--script", "-"}) {}
  // `zandrel ARGUMENTS` with environment added to this process's.
  PipedSession(const TempFolder& folder, const std::vector<std::string>& arguments,
               const std::map<std::string, std::string>& environment = {}) {
    std::vector<std::string> words{ZANDREL_BINARY};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) throw std::runtime_error("pipe failed");
    child_ = ::fork();
    if (child_ < 0) throw std::runtime_error("fork failed");
    if (child_ == 0) {
      if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
      for (const auto& [variable, value] : environment) ::setenv(variable.c_str(), value.c_str(), 1);
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::close(in[1]);
      ::close(out[0]);
      ::execv(ZANDREL_BINARY, argv.data());
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    to_ = in[1];
    from_ = out[0];
  }
  ~PipedSession() {
    if (to_ >= 0) ::close(to_);
    if (from_ >= 0) ::close(from_);
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
  }

  void Send(const std::string& text) { ASSERT_EQ(::write(to_, text.data(), text.size()), static_cast<ssize_t>(text.size())); }
  // The next line the program prints; empty when none comes within 20 seconds (a guard against
  // a hang, not a measure of speed) or the output ends.
  std::string Receive() {
    while (buffered_.find('\n') == std::string::npos) {
      struct pollfd ready = {from_, POLLIN, 0};
      if (::poll(&ready, 1, kHangGuardMilliseconds) <= 0) return {};
      char bytes[4096];
      const ssize_t count = ::read(from_, bytes, sizeof bytes);
      if (count <= 0) return {};
      buffered_.append(bytes, static_cast<std::size_t>(count));
    }
    const std::size_t end = buffered_.find('\n');
    std::string line = buffered_.substr(0, end);
    buffered_.erase(0, end + 1);
    return line;
  }
  // Closes its standard input: the script ends.
  void CloseInput() {
    if (to_ >= 0) ::close(to_);
    to_ = -1;
  }
  // Closes its standard input and gives its exit status.
  int Finish() {
    CloseInput();
    int status = 0;
    ::waitpid(child_, &status, 0);
    child_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t child_ = -1;
  int to_ = -1;
  int from_ = -1;
  std::string buffered_;
};

}  // namespace zandrel::testing
