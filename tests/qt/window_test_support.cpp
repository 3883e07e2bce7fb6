#include "tests/qt/window_test_support.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "tests/qt/child_process.h"

namespace zandrel::testing {

void IsolateEnvironment(const TempFolder& folder) {
  const std::filesystem::path runtime = folder.Path() / "runtime";
  std::filesystem::create_directories(runtime);
  ::chmod(runtime.c_str(), 0700);
  ::setenv("XDG_CONFIG_HOME", (folder.Path() / "config").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("HOME", (folder.Path() / "home").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

SessionRun RunReplay(const TempFolder& folder, const std::string& script, const std::vector<std::string>& args) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    ADD_FAILURE() << "window tests need a display: run them under Xvfb with DISPLAY set";
    return {};
  }
  IsolateEnvironment(folder);
  const std::filesystem::path scriptPath = folder.Path() / "session.txt";
  std::ofstream(scriptPath, std::ios::binary) << script;
  std::vector<std::string> arguments = args;
  arguments.insert(arguments.end(), {"--replay", scriptPath.string(), "--exit"});
  return RunProgram(folder, arguments);
}

namespace {

// The offscreen application of the test process, made before the first test unless another
// test file's environment has made one.
class OffscreenApplication : public ::testing::Environment {
 public:
  void SetUp() override {
    if (QCoreApplication::instance() != nullptr) return;
    ::setenv("QT_QPA_PLATFORM", ChildPlatform().c_str(), 1);
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override { application_.reset(); }

 private:
  int argc_ = 1;
  char name_[21] = "zandrel_window_tests";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};
[[maybe_unused]] ::testing::Environment* const kOffscreenApplication =
    ::testing::AddGlobalTestEnvironment(new OffscreenApplication);

}  // namespace

}  // namespace zandrel::testing
