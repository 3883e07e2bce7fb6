// The exit statuses that a batch system acts on, one cause a row: 0 done; 1 a write or a
// resource that failed, worth a retry; 2 bad input (the command line, the script, the scene),
// never worth one. A settings file that cannot be written changes no status.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/exit_status.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A client area of 8192 x 8192 takes 256 MiB: past this limit of the address space, which the
// program's start fits well inside.
constexpr rlim_t kAddressSpaceBytes = 240u << 20;

enum class Setup { None, StandardOutputFull, AddressSpaceLimited, SettingsUnwritable };

struct StatusCase {
  const char* name;
  std::vector<std::string> args;  // session.txt holds the script
  std::string script;
  Setup setup;
  int status;
  std::string message;  // a part of standard error
};

void PrintTo(const StatusCase& test, std::ostream* out) { *out << test.name; }

const StatusCase kStatusCases[] = {
    {"Done", {"--scene", "scene.tif"}, "state\ndump band 1 band1.pgm\n", Setup::None, kExitDone, ""},
    // Bad input: never worth a retry.
    {"UnknownOption", {"--sceen", "scene.tif"}, "state\n", Setup::None, kExitBadInput, "unknown option --sceen"},
    {"BadOptionValue", {"--threads", "many"}, "state\n", Setup::None, kExitBadInput, "--threads needs"},
    {"MalformedScriptLine", {}, "state\nfrobnicate\n", Setup::None, kExitBadInput, "session.txt:2: "},
    {"UnknownMenuPath", {}, "command \"No > Such > Item\"\n", Setup::None, kExitBadInput, "session.txt:1: "},
    {"ModalWithoutAnswer", {}, "key Ctrl+O\n", Setup::None, kExitBadInput, "session.txt:1: "},
    {"MissingScript", {"--script", "none.txt"}, "", Setup::None, kExitBadInput, "none.txt"},
    {"MissingScene", {"--scene", "none.tif"}, "state\n", Setup::None, kExitBadInput,
     "cannot load the scene from none.tif"},
    {"SceneOfNoFormat", {"--scene", "session.txt"}, "state\n", Setup::None, kExitBadInput,
     "cannot load the scene from session.txt"},
    {"TaskPastTheList", {"--scene-list", "list.txt", "--task", "2"}, "state\n", Setup::None, kExitBadInput,
     "task 2 is past the end of the scene list"},
    // A failed write or resource: worth a retry.
    {"DumpOnAFullDevice", {"--scene", "scene.tif"}, "dump band 1 /dev/full\n", Setup::None, kExitRetry,
     "session.txt:1: cannot write /dev/full: No space left on device"},
    {"DumpIntoAMissingFolder", {"--scene", "scene.tif"}, "dump band 1 gone/band1.tif\n", Setup::None, kExitRetry,
     "session.txt:1: cannot write gone/band1.tif"},
    {"ScreenshotIntoAMissingFolder", {"--demo"}, "command 32773\nscreenshot gone/shot.png\n", Setup::None,
     kExitRetry, "session.txt:2: cannot write gone/shot.png"},
    {"StandardOutputFull", {"--scene", "scene.tif"}, "state\ndump band 1 band1.pgm\n", Setup::StandardOutputFull,
     kExitRetry, "No space left on device"},
    {"OutOfMemory", {"--threads", "1"}, "size 8192 8192\nstate\n", Setup::AddressSpaceLimited, kExitRetry,
     "zandrel: out of memory"},
    // The settings are not the session's work.
    {"SettingsUnwritable", {"--scene", "scene.tif"}, "state\ndump band 1 band1.pgm\n", Setup::SettingsUnwritable,
     kExitDone, "cannot lock the settings file"},
};

class ExitStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, SaysWhatABatchSystemShouldDo) {
  const StatusCase& test = GetParam();
  if (test.setup == Setup::AddressSpaceLimited && kSanitized)
    GTEST_SKIP() << "AddressSanitizer's shadow memory does not fit a limited address space";
  TempFolder folder;
  RasterLayout layout;
  layout.bands = 3;
  layout.value = [](int b, int x, int y) { return (x + y * b) % 253; };
  WriteRaster(folder / "scene.tif", layout);
  std::ofstream(folder / "list.txt") << "scene.tif\n";
  std::ofstream(folder / "session.txt") << test.script;
  WriteFile(folder / "blocker", {1});
  const ScopedEnvironment config(
      "XDG_CONFIG_HOME", (folder / (test.setup == Setup::SettingsUnwritable ? "blocker/config" : "config")).c_str());
  std::vector<std::string> args = {"--script", "session.txt"};
  args.insert(args.end(), test.args.begin(), test.args.end());
  const std::function<void()> inChild = [&] {
    if (test.setup == Setup::StandardOutputFull) {
      const int full = ::open("/dev/full", O_WRONLY);
      if (full >= 0) ::dup2(full, STDOUT_FILENO);
    }
    if (test.setup == Setup::AddressSpaceLimited) {
      const rlimit limit{kAddressSpaceBytes, kAddressSpaceBytes};
      ::setrlimit(RLIMIT_AS, &limit);
    }
  };
  const SessionRun run = RunProgram(folder, args, "", inChild);
  EXPECT_EQ(run.exitStatus, test.status) << run.err;
  EXPECT_NE(run.err.find(test.message), std::string::npos) << run.err;
  if (test.status == kExitDone) {
    EXPECT_TRUE(fs::exists(folder / "band1.pgm"));
  }
}

INSTANTIATE_TEST_SUITE_P(Causes, ExitStatus, ::testing::ValuesIn(kStatusCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace zandrel::testing
