// A long replay in the window keeps its memory flat. Each block opens the modal windows that a
// session opens most (seven file choosers, a message box, a dialog that refuses a value and
// its warning, the print dialog) and shows pictures and plots; the program's resident memory is sampled from
// /proc while it runs. Memory that grew with every chooser or message box (their icons' pixmaps
// kept by Qt's pixmap cache, a chooser's model built anew) shows as steady growth here.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/qt/window_test_support.h"

#if defined(__SANITIZE_ADDRESS__)
#define ZANDREL_UNDER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZANDREL_UNDER_ASAN 1
#endif
#endif

namespace zandrel::testing {
namespace {

constexpr int kBlocks = 100;
constexpr int kBandRows = 8;
// What the resident memory may grow by between the second quarter of the run and its end:
// a little for caches that fill up once, far below a growth per block.
constexpr long kAllowedGrowthKiB = 4 * 1024;
constexpr auto kSampleInterval = std::chrono::milliseconds(20);

std::string Block() {
  std::string block = "file scene/band1.raw\n";
  for (int k = 2; k <= 7; ++k) block += "file band" + std::to_string(k) + ".raw\n";
  block += "key Ctrl+O\ncommand \"OIF > OIF without band 6\"\nn x\nn 2\nband 2\ncommand 32826\nfile cancel\nkey Ctrl+P\n";
  for (int k = 0; k < 7; ++k) block += "command " + std::to_string(32773 + k) + "\ncommand 32780\n";
  return block;
}

// The VmRSS line of /proc/PID/status in KiB, or -1 once the process is gone.
long ResidentKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

long Median(std::vector<long> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? -1 : values[values.size() / 2];
}

TEST(LongReplay, WindowMemoryStaysFlat) {
#if ZANDREL_UNDER_ASAN
  GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine: resident memory says nothing here";
#endif
  TempFolder folder;
  IsolateEnvironment(folder);
  WriteShortBands(folder, kBandRows, [](int k, int, int) { return static_cast<std::uint8_t>(k * 30); });
  std::string script;
  for (int i = 0; i < kBlocks; ++i) script += Block();
  std::ofstream(folder.Path() / "long.txt", std::ios::binary) << script;

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
    std::freopen("/dev/null", "w", stdout);
    std::freopen("/dev/null", "w", stderr);
    ::execl(ZANDREL_BINARY, ZANDREL_BINARY, "--replay", "long.txt", "--exit", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  std::vector<long> samples;
  int status = 0;
  while (::waitpid(child, &status, WNOHANG) == 0) {
    if (const long resident = ResidentKiB(child); resident > 0) samples.push_back(resident);
    std::this_thread::sleep_for(kSampleInterval);
  }
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the replay failed";
  ASSERT_GE(samples.size(), 40u) << "too few samples to tell";
  const std::size_t n = samples.size();
  const long early = Median({samples.begin() + n / 4, samples.begin() + n * 7 / 20});
  const long late = Median({samples.begin() + n * 9 / 10, samples.end()});
  EXPECT_LE(late - early, kAllowedGrowthKiB) << "resident memory grew from " << early << " KiB to " << late << " KiB over "
                                             << kBlocks * 3 / 4 << " blocks";
}

}  // namespace
}  // namespace zandrel::testing
