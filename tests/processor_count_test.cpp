// The processor count: a cgroup's quota read from fake cgroup folders (both layouts, a
// container's view, ancestors, unset and malformed values), the least of mask, quota and limit,
// and what takes it: the pool of threads and the scene's readers (the threads that read the
// scene's files counted in this process, the threads the program starts seen by strace), and a
// real cgroup v1 where this machine lets one be made.
#include "kernels/processor_count.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "kernels/parallel_tasks.h"
#include "scene/gdal/step_cache.h"
#include "scene/scene_import.h"
#include "tests/scene_rasters.h"
#include "tests/session_support.h"
#include "tests/write_failure_support.h"

namespace {

// The threads that read files in this process while counting is on (the scene's readers read
// through pread: scene/gdal/descriptor_handle.h).
std::atomic<bool> g_counting{false};
std::mutex g_readersMutex;
std::set<pid_t> g_readers;

void NoteReader() {
  if (!g_counting.load()) return;
  const std::lock_guard lock(g_readersMutex);
  g_readers.insert(::gettid());
}

}  // namespace

// Every read by offset of this test program comes here first: the reader noted, then the C
// library's own.
extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
  using Read = ssize_t (*)(int, void*, size_t, off_t);
  static const Read next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "pread"));
  NoteReader();
  return next(fd, buffer, count, offset);
}
extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
  using Read = ssize_t (*)(int, void*, size_t, off_t);
  static const Read next = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "pread64"));
  NoteReader();
  return next(fd, buffer, count, offset);
}

namespace zandrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kStrace = "/usr/bin/strace";

void Write(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

// A fake /proc/self/mountinfo line for a cgroup mount of ROOT at POINT.
std::string MountLine(int id, const std::string& root, const std::string& point, const std::string& type,
                      const std::string& superOptions) {
  return std::to_string(id) + " 27 0:" + std::to_string(id) + " " + root + " " + point +
         " rw,nosuid,nodev,noexec,relatime shared:9 - " + type + " cgroup " + superOptions + "\n";
}

// A cgroup layout: the mount table and cgroup list (with FAKE for the folder's path) and the
// files to write below the folder.
struct QuotaCase {
  const char* name;
  std::vector<std::array<std::string, 4>> mounts;  // root, point below FAKE, type, super options
  std::string cgroupList;
  std::vector<std::pair<std::string, std::string>> files;  // path below FAKE, text
  std::optional<int> quota;
};

const QuotaCase kQuotaCases[] = {
    {"V2OneProcessor", {{"/", "unified", "cgroup2", "rw"}}, "0::/job\n",
     {{"unified/job/cpu.max", "100000 100000\n"}}, 1},
    {"V2HalfAProcessorIsOne", {{"/", "unified", "cgroup2", "rw"}}, "0::/job\n",
     {{"unified/job/cpu.max", "50000 100000\n"}}, 1},
    {"V2RoundedUp", {{"/", "unified", "cgroup2", "rw"}}, "0::/job\n", {{"unified/job/cpu.max", "150000 100000\n"}}, 2},
    {"V2Unlimited", {{"/", "unified", "cgroup2", "rw"}}, "0::/job\n", {{"unified/job/cpu.max", "max 100000\n"}},
     std::nullopt},
    {"V2AncestorIsTighter", {{"/", "unified", "cgroup2", "rw"}}, "0::/pod/job\n",
     {{"unified/pod/cpu.max", "300000 100000\n"}, {"unified/pod/job/cpu.max", "max 100000\n"}}, 3},
    {"V2ChildIsTighter", {{"/", "unified", "cgroup2", "rw"}}, "0::/pod/job\n",
     {{"unified/pod/cpu.max", "800000 100000\n"}, {"unified/pod/job/cpu.max", "200000 100000\n"}}, 2},
    // A container's view: the mount shows the container's own cgroup at its point.
    {"V2ContainerView", {{"/kubepods/pod1/c1", "unified", "cgroup2", "rw"}}, "0::/kubepods/pod1/c1\n",
     {{"unified/cpu.max", "200000 100000\n"}}, 2},
    // A cgroup namespace: the process's path is / inside the mount.
    {"V2Namespace", {{"/", "unified", "cgroup2", "rw"}}, "0::/\n", {{"unified/cpu.max", "400000 100000\n"}}, 4},
    {"V1OneProcessor", {{"/", "cpu,cpuacct", "cgroup", "rw,cpu,cpuacct"}},
     "9:memory:/job\n4:cpu,cpuacct:/job\n0::/\n",
     {{"cpu,cpuacct/job/cpu.cfs_quota_us", "100000\n"}, {"cpu,cpuacct/job/cpu.cfs_period_us", "100000\n"}}, 1},
    {"V1RoundedUp", {{"/", "cpu", "cgroup", "rw,cpu"}}, "1:cpu:/job\n",
     {{"cpu/job/cpu.cfs_quota_us", "250000\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}}, 3},
    {"V1Unlimited", {{"/", "cpu", "cgroup", "rw,cpu"}}, "1:cpu:/job\n",
     {{"cpu/job/cpu.cfs_quota_us", "-1\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
    // v1's cpu controller alone counts: a quota-like file under the memory controller does not.
    {"V1OtherControllerOnly", {{"/", "memory", "cgroup", "rw,memory"}}, "9:memory:/job\n",
     {{"memory/job/cpu.cfs_quota_us", "100000\n"}, {"memory/job/cpu.cfs_period_us", "100000\n"}}, std::nullopt},
    // Both layouts mounted (as on this machine): the tighter quota of the two.
    {"Hybrid",
     {{"/", "cpu", "cgroup", "rw,cpu"}, {"/", "unified", "cgroup2", "rw"}},
     "1:cpu:/job\n0::/job\n",
     {{"cpu/job/cpu.cfs_quota_us", "400000\n"}, {"cpu/job/cpu.cfs_period_us", "100000\n"},
      {"unified/job/cpu.max", "200000 100000\n"}},
     2},
    // The mount table writes a blank of a path as \040.
    {"EscapedMountPoint", {{"/", "cgroup\\040two", "cgroup2", "rw"}}, "0::/job\n",
     {{"cgroup two/job/cpu.max", "100000 100000\n"}}, 1},
    {"NoCgroupMounted", {}, "0::/job\n", {{"unified/job/cpu.max", "100000 100000\n"}}, std::nullopt},
    {"MalformedQuota", {{"/", "unified", "cgroup2", "rw"}}, "0::/job\n", {{"unified/job/cpu.max", "lots 100000\n"}},
     std::nullopt},
    {"ZeroPeriod", {{"/", "unified", "cgroup2", "rw"}}, "0::/job\n", {{"unified/job/cpu.max", "100000 0\n"}},
     std::nullopt},
    {"NoQuotaFile", {{"/", "unified", "cgroup2", "rw"}}, "0::/job\n", {}, std::nullopt},
};

// Writes the case's fake folder; gives the files to read it by.
CgroupFiles FakeCgroup(const TempFolder& folder, const QuotaCase& test) {
  std::string mountInfo = MountLine(20, "/", "/", "ext4", "rw");
  int id = 30;
  for (const auto& [root, point, type, options] : test.mounts)
    mountInfo += MountLine(id++, root, folder.Path().string() + "/" + point, type, options);
  Write(folder.Path() / "mountinfo", mountInfo);
  Write(folder.Path() / "cgroup", test.cgroupList);
  for (const auto& [path, text] : test.files) Write(folder.Path() / path, text);
  return CgroupFiles{(folder.Path() / "mountinfo").string(), (folder.Path() / "cgroup").string()};
}

class CgroupQuota : public ::testing::TestWithParam<QuotaCase> {};

TEST_P(CgroupQuota, IsReadFromTheProcessCgroup) {
  TempFolder folder;
  EXPECT_EQ(CgroupProcessorQuota(FakeCgroup(folder, GetParam())), GetParam().quota);
}

INSTANTIATE_TEST_SUITE_P(Layouts, CgroupQuota, ::testing::ValuesIn(kQuotaCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The processors of this process's mask, counted plainly.
int AffinityProcessors() {
  cpu_set_t set;
  EXPECT_EQ(sched_getaffinity(0, sizeof set, &set), 0);
  int count = 0;
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) count += CPU_ISSET(cpu, &set) ? 1 : 0;
  return count;
}

// A quota of `processors` read from a fake cgroup, for the life of the object; then none.
class FakeQuota {
 public:
  // 0: no quota ("max").
  explicit FakeQuota(int processors) {
    const std::string quotaText = processors > 0 ? std::to_string(processors * 100000) : "max";
    const QuotaCase quota{"", {{"/", "unified", "cgroup2", "rw"}}, "0::/job\n",
                          {{"unified/job/cpu.max", quotaText + " 100000\n"}}, processors};
    ReadCgroupQuotaFrom(FakeCgroup(folder_, quota));
  }
  ~FakeQuota() { ReadCgroupQuotaFrom(CgroupFiles{"/nonexistent/mountinfo", "/nonexistent/cgroup"}); }

 private:
  TempFolder folder_;
};

TEST(UsableProcessors, TheLeastOfMaskQuotaAndLimit) {
  const int mask = AffinityProcessors();
  {
    const FakeQuota none(0);
    EXPECT_EQ(UsableProcessors(), mask);
    LimitProcessors(1);
    EXPECT_EQ(UsableProcessors(), 1);
    LimitProcessors(mask + 5);
    EXPECT_EQ(UsableProcessors(), mask);
    LimitProcessors(0);
  }
  {
    const FakeQuota one(1);
    EXPECT_EQ(UsableProcessors(), 1);
  }
  {
    const FakeQuota many(mask + 3);
    EXPECT_EQ(UsableProcessors(), mask);
  }
  // The mask is read on every call: a process held to one processor uses one.
  cpu_set_t saved, one;
  ASSERT_EQ(sched_getaffinity(0, sizeof saved, &saved), 0);
  CPU_ZERO(&one);
  for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
    if (CPU_ISSET(cpu, &saved)) {
      CPU_SET(cpu, &one);
      break;
    }
  ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
  const int pinned = UsableProcessors();
  sched_setaffinity(0, sizeof saved, &saved);
  EXPECT_EQ(pinned, 1);
}

// The threads that ran a call's pieces.
std::set<std::thread::id> ThreadsOfPieces(int pieces) {
  std::mutex mutex;
  std::set<std::thread::id> threads;
  RunTasksInParallel(pieces, [&](int) {
    // Long enough pieces that every thread allowed takes one.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::lock_guard<std::mutex> lock(mutex);
    threads.insert(std::this_thread::get_id());
  });
  return threads;
}

TEST(UsableProcessors, ThePoolOfThreadsTakesIt) {
  if (AffinityProcessors() < 2) GTEST_SKIP() << "one processor: every count is one";
  // Workers kept from a call with every processor must not join a call held to fewer.
  EXPECT_GE(ThreadsOfPieces(16).size(), 2u);
  {
    const FakeQuota one(1);
    EXPECT_EQ(ThreadsOfPieces(16), std::set<std::thread::id>{std::this_thread::get_id()});
  }
  LimitProcessors(2);
  EXPECT_LE(ThreadsOfPieces(16).size(), 2u);
  LimitProcessors(0);
}

// A Landsat 8 scene of seven bands, 200 x 200.
std::string SevenBandScene(const TempFolder& folder) {
  LandsatProduct landsat;
  landsat.bandSuffixes = {"2", "3", "4", "5", "6", "7", "10"};
  RasterLayout layout;
  layout.width = 200, layout.height = 200, layout.type = GDT_UInt16;
  for (const std::string& suffix : landsat.bandSuffixes) {
    const int band = std::stoi(suffix);
    layout.value = [band](int, int x, int y) { return 5000.0 + (x * band + y * 3) % 900; };
    WriteRaster(folder / LandsatBandFile(landsat, suffix), layout);
  }
  return WriteLandsatMetadata(folder.Path().string(), landsat);
}

// The threads that read the scene's files in a load, and its planes.
struct CountedLoad {
  int threads = 0;
  std::vector<std::uint8_t> planes;
};

CountedLoad LoadCounted(const std::string& metadata) {
  SceneRequest request;
  request.files = {metadata};
  // A load of the same window again would take the last one's samples and read nothing.
  gdal::TakeKeptPlanes();
  {
    const std::lock_guard lock(g_readersMutex);
    g_readers.clear();
  }
  g_counting = true;
  SceneLoadResult result = LoadScene(request);
  g_counting = false;
  CountedLoad load;
  {
    const std::lock_guard lock(g_readersMutex);
    load.threads = static_cast<int>(g_readers.size());
  }
  EXPECT_TRUE(result) << SceneLoadMessage(result.Error());
  if (result)
    for (int k = 0; k < kBandCount; ++k)
      load.planes.insert(load.planes.end(), result.Scene().planes[k].begin(), result.Scene().planes[k].end());
  return load;
}

TEST(UsableProcessors, AQuotaOfOneProcessorGivesOneReader) {
  TempFolder folder;
  const std::string metadata = SevenBandScene(folder);
  LoadCounted(metadata);  // GDAL's start, and the workers the program keeps, before counting
  CountedLoad one, three;
  {
    const FakeQuota quota(1);
    one = LoadCounted(metadata);
  }
  {
    const FakeQuota quota(3);
    three = LoadCounted(metadata);
  }
  EXPECT_EQ(one.threads, 1) << "one processor: the load reads on its own thread alone";
  // Seven planes of one part each on three processors: at most three readers, the workers kept
  // from the first load among them (how many of them the load takes depends on when each wakes:
  // that three processors give three readers is the program's count of threads below).
  EXPECT_LE(three.threads, std::min(3, AffinityProcessors()));
  EXPECT_TRUE(one.planes == three.planes) << "the planes depend on the number of readers";
}

// The threads that the program starts (strace's clone lines) for a scene load.
int ProgramThreads(const TempFolder& folder, const std::vector<std::string>& options,
                   const std::function<void()>& inChild = {}) {
  std::ofstream(folder / "empty.txt").close();
  std::vector<std::string> args = {"-f", "-qq", "-e", "trace=clone,clone3", "-o", folder / "clones.txt",
                                   ZANDREL_BINARY, "--script", "empty.txt", "--settings", "none"};
  args.insert(args.end(), options.begin(), options.end());
  // LeakSanitizer cannot run under a tracer.
  const char* sanitizer = std::getenv("ASAN_OPTIONS");
  const ScopedEnvironment noLeakCheck("ASAN_OPTIONS",
                                      (std::string(sanitizer != nullptr ? sanitizer : "") + ":detect_leaks=0").c_str());
  const SessionRun run = RunProgramFile(kStrace, folder, args, "", inChild);
  EXPECT_EQ(run.exitStatus, 0) << run.err;
  std::ifstream trace(folder / "clones.txt");
  int clones = 0;
  for (std::string line; std::getline(trace, line);)
    if (line.find("clone") != std::string::npos && line.find("= ?") == std::string::npos &&
        line.find("resumed>") == std::string::npos)
      ++clones;
  return clones;
}

TEST(UsableProcessors, TheProgramsReadersTakeThreads) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed: the threads cannot be seen";
  if (AffinityProcessors() < 3) GTEST_SKIP() << "fewer than three processors";
  TempFolder folder;
  const std::string metadata = SevenBandScene(folder);
  const int one = ProgramThreads(folder, {"--threads", "1", "--scene", metadata});
  const int three = ProgramThreads(folder, {"--threads", "3", "--scene", metadata});
  // The scene module sees the limit too: two readers more with three processors than with one.
  EXPECT_EQ(three - one, 2) << one << " threads with --threads 1, " << three << " with --threads 3";
}

// A cgroup with a quota of one processor, made below the process's own processor controller
// (cgroup v1's cpu hierarchy, else cgroup v2's where its cpu controller is on), removed with the
// object once its processes are gone; Made() false where this machine lets none be made.
class RealCgroup {
 public:
  RealCgroup() {
    const std::string name = "zandrel-test-" + std::to_string(::getpid());
    // Only a real hierarchy: a folder of a plain file system would take any file written.
    const bool v1 = fs::exists("/sys/fs/cgroup/cpu/cpu.cfs_quota_us");
    const bool v2 = ReadText("/sys/fs/cgroup/cgroup.subtree_control").find("cpu") != std::string::npos;
    made_ = (v1 && Make("/sys/fs/cgroup/cpu/" + name, {{"cpu.cfs_period_us", "100000"}, {"cpu.cfs_quota_us", "100000"}})) ||
            (v2 && Make("/sys/fs/cgroup/" + name, {{"cpu.max", "100000 100000"}}));
  }
  ~RealCgroup() {
    std::error_code error;
    if (made_) fs::remove(folder_, error);
  }
  bool Made() const { return made_; }
  // In the child: moves it into the cgroup.
  void Enter() const { std::ofstream(folder_ / "cgroup.procs") << ::getpid() << "\n"; }

 private:
  bool Make(const fs::path& folder, const std::vector<std::pair<std::string, std::string>>& files) {
    std::error_code error;
    if (!fs::create_directory(folder, error)) return false;
    for (const auto& [name, text] : files) {
      std::ofstream file(folder / name);
      file << text << "\n";
      file.close();
      if (file.fail()) {
        fs::remove(folder, error);
        return false;
      }
    }
    folder_ = folder;
    return true;
  }

  fs::path folder_;
  bool made_ = false;
};

TEST(UsableProcessors, ARealCgroupQuotaOfOneGivesOneReader) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed: the threads cannot be seen";
  if (AffinityProcessors() < 2) GTEST_SKIP() << "one processor: every count is one";
  const RealCgroup cgroup;
  if (!cgroup.Made()) GTEST_SKIP() << "no cgroup with a processor quota can be made here";
  TempFolder folder;
  const std::string metadata = SevenBandScene(folder);
  const int held = ProgramThreads(folder, {"--scene", metadata}, [&] { cgroup.Enter(); });
  const int free = ProgramThreads(folder, {"--scene", metadata, "--threads", "1"});
  // Held by the cgroup's quota as by --threads 1.
  EXPECT_EQ(held, free);
}

}  // namespace
}  // namespace zandrel::testing
