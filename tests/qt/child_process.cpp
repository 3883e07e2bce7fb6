/*
 * Runs a single test in a fresh process of the same test binary. The parent forks and re-executes
 * itself with an environment variable set and a filter naming the test; that variable makes
 * registration take effect in the new process. Output passes through a temporary file, read after
 * the child ends.
 */
#include "tests/qt/child_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <vector>

#include "tests/session_support.h"

namespace zandrel::testing {
namespace {

constexpr const char* kChildPlatformVariable = "ZANDREL_TEST_CHILD_PLATFORM";
constexpr const char* kSuite = "ChildTests";

class ChildTest : public ::testing::Test {
 public:
  explicit ChildTest(std::function<void()> body) : body_(std::move(body)) {}
  void TestBody() override { body_(); }

 private:
  std::function<void()> body_;
};

}  // namespace

bool InChildRun() { return std::getenv(kChildPlatformVariable) != nullptr; }

std::string ChildPlatform() { return InChildRun() ? std::getenv(kChildPlatformVariable) : "offscreen"; }

bool RegisterChildTest(const std::string& name, std::function<void()> body) {
  // Outside a child run nothing is registered, so an ordinary run of the binary neither lists nor
  // runs these tests.
  if (!InChildRun()) return false;
  ::testing::RegisterTest(kSuite, name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                          [body]() -> ::testing::Test* { return new ChildTest(body); });
  return true;
}

ChildRun RunChildTest(const std::string& name, const std::string& platform,
                      const std::map<std::string, std::string>& environment) {
  TempFolder folder;
  const std::string outPath = folder / "output.txt";
  const pid_t child = ::fork();
  // The default exitStatus of -1 makes a failed fork read as a failed run.
  if (child < 0) return {};
  if (child == 0) {
    const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(out, 1);
    ::dup2(out, 2);
    ::setenv(kChildPlatformVariable, platform.c_str(), 1);
    // Set after the platform variable, so an entry of the same name would replace it.
    for (const auto& [variable, value] : environment) ::setenv(variable.c_str(), value.c_str(), 1);
    std::string filter = std::string("--gtest_filter=") + kSuite + "." + name;
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), filter.data(), nullptr};
    ::execv("/proc/self/exe", argv);
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  ChildRun run;
  // A child killed by a signal gives 128 plus its number, as shells do: SIGABRT (6) gives 134.
  run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(outPath, std::ios::binary);
  run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // A filter that matches nothing passes too: the child must have run the test.
  if (run.output.find("[  PASSED  ] 1 test") == std::string::npos && run.exitStatus == 0) run.exitStatus = -2;
  return run;
}

}  // namespace zandrel::testing
