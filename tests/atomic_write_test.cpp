// Every file the program writes is written whole or not at all: on a full file system, past the
// file-size limit, in a read-only folder and when the writer is killed, the file that was there
// before stays as it was, and no temporary file is left behind. No write does more than the user
// could by hand: a file the user may not write and a file with other hard links are refused.
// Then the write facility itself: links, permissions, devices, pipes, folders and long names.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/atomic_file.h"
#include "tests/session_support.h"
#include "tests/write_failure_support.h"

namespace zandrel::testing {
namespace {

constexpr const char* kStrace = "/usr/bin/strace";
const std::string kOld = "old contents\n";
constexpr std::size_t kPlaneBytes = 2048 * 2048;
constexpr const char* kSettings = "out/config/Local AppWizard-Generated Applications/Zandrel.conf";

// One writer of the program, run as the program runs it.
struct WriterCase {
  const char* name;
  std::vector<std::string> args;  // "--script session.txt" follows when there is a script
  std::string script;
  std::string target;        // below the test folder
  int failedStatus;          // the exit status when the write fails
  const char* failure;       // what standard error or output says then
  std::size_t bytes;         // about how many bytes it writes
  long wholeSize;            // the size of the file written, where it is fixed; -1 otherwise
  std::string old = kOld;    // what the old file holds
};

const WriterCase kWriters[] = {
    {"DumpRaw", {}, "dump result out/r.raw\n", "out/r.raw", 1, "session.txt:1: cannot write out/r.raw", kPlaneBytes,
     kPlaneBytes},
    {"DumpPgm", {}, "dump band 3 out/b.pgm\n", "out/b.pgm", 1, "session.txt:1: cannot write out/b.pgm", kPlaneBytes,
     17 + kPlaneBytes},
    // A demonstration band compresses to some 2 MB.
    {"DumpGeoTiff", {"--demo"}, "dump band 1 out/b.tif\n", "out/b.tif", 1, "session.txt:1: cannot write out/b.tif",
     1 << 20, -1},
    {"ScreenshotPpm", {}, "screenshot out/s.ppm\n", "out/s.ppm", 1, "session.txt:1: cannot write out/s.ppm",
     1004 * 804 * 3, 16 + 1004 * 804 * 3},
    {"ScreenshotPng", {"--demo"}, "command 32773\nscreenshot out/s.png\n", "out/s.png", 1,
     "session.txt:2: cannot write out/s.png", 500 * 1000, -1},
    // The blank client area as an image: some 2.4 MB of samples deflate to about 3 KB.
    {"PrintedPage", {}, "file out/p.pdf\nkey Ctrl+P\n", "out/p.pdf", 1,
     "session.txt:1: cannot write the printed page to", 3200, -1},
    // A demonstration band's picture printed: some 450 KB.
    {"PrintedPicture", {"--demo"}, "command 32773\nfile out/p.pdf\nkey Ctrl+P\n", "out/p.pdf", 1,
     "session.txt:2: cannot write the printed page to", 450 * 1000, -1},
    {"DemoBands", {"--write-demo", "out/demo"}, "", "out/demo/band1.raw", 1, "zandrel: cannot write out/demo/band1.raw",
     kPlaneBytes, kPlaneBytes},
    // The session file of a document with no source to load again: a few lines. A save replaces
    // no file but a session file, so the old file is one. Its message box says why, and so does
    // standard error, with the chosen file's full path.
    {"SavedDocument", {}, "file out/saved.zan\nkey Ctrl+S\n", "out/saved.zan", 1, "session.txt:2: cannot write /", 100,
     -1, "# Zandrel session, an old one\n"},
    // The document is saved elsewhere; the recent-file list, in out/config, cannot be written.
    {"RecentFileList", {}, "file saved.zan\nkey Ctrl+S\n", kSettings, 0, "the settings file", 100, -1},
};

// Runs the writer with its old target in place; inChild runs in the program's process.
SessionRun RunWriter(const TempFolder& folder, const WriterCase& test, const std::function<void()>& inChild = {}) {
  const ScopedEnvironment config("XDG_CONFIG_HOME", (folder / "out/config").c_str());
  std::vector<std::string> args = test.args;
  if (!test.script.empty()) {
    std::ofstream(folder / "session.txt") << test.script;
    args.push_back("--script");
    args.push_back("session.txt");
  }
  return RunProgram(folder, args, "", inChild);
}

void PlaceOldTarget(const TempFolder& folder, const WriterCase& test) {
  std::filesystem::create_directories(std::filesystem::path(folder / test.target).parent_path());
  std::ofstream(folder / test.target, std::ios::binary) << test.old;
}

// The writers whose message ends in the system's reason: the session's own writes.
bool SaysWhy(const WriterCase& test) { return test.failedStatus == 1; }

// What a failed write must leave: the status and message (with the system's reason, where one
// of reasons is given), the old file, no temporary file.
void ExpectFailureLeftTheOldFile(const TempFolder& folder, const WriterCase& test, const SessionRun& run,
                                 std::vector<std::string> reasons = {}) {
  SCOPED_TRACE(test.name);
  EXPECT_EQ(run.exitStatus, test.failedStatus) << run.err;
  EXPECT_NE((run.err + run.out).find(test.failure), std::string::npos) << run.err << run.out;
  EXPECT_EQ(ReadText(folder / test.target), test.old);
  if (SaysWhy(test) && !reasons.empty()) {
    const bool said = std::any_of(reasons.begin(), reasons.end(), [&](const std::string& reason) {
      const std::size_t said = run.err.find(test.failure);
      return said != std::string::npos && run.err.find(": " + reason, said) != std::string::npos;
    });
    EXPECT_TRUE(said) << run.err;
  }
  EXPECT_EQ(TemporaryFiles(folder.Path() / "out"), std::vector<std::string>{});
}

TEST(AtomicWrites, EachWriterReplacesTheOldFileWhole) {
  for (const WriterCase& test : kWriters) {
    SCOPED_TRACE(test.name);
    TempFolder folder;
    PlaceOldTarget(folder, test);
    const SessionRun run = RunWriter(folder, test);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    const std::string written = ReadText(folder / test.target);
    EXPECT_NE(written, test.old);
    if (test.wholeSize >= 0) {
      EXPECT_EQ(static_cast<long>(written.size()), test.wholeSize);
    }
    EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
  }
}

// The order that makes a replacement survive a power cut, seen in a trace of the program's system
// calls: the new file's contents synced, then the file renamed over the target, then the folder
// synced so that the rename itself is on the disk. Without the first sync the renamed file can be
// empty after a crash; without the last the old file can come back.
struct DurableWrite {
  bool fileSynced = false;    // an fsync or fdatasync of the written file before its rename
  bool renamed = false;
  bool folderSynced = false;  // an fsync of the target's folder after the rename
};

// strace -y writes `fsync(4</dir/#1234>(deleted)) = 0`, `linkat(AT_FDCWD</cwd>, "/proc/self/fd/4",
// AT_FDCWD</cwd>, "out/.name.tmp-...", AT_SYMLINK_FOLLOW) = 0`, `rename("out/.name.tmp-...", "out/name") = 0`
// and `fsync(5</dir>) = 0`; relative names are the program's working folder's.
DurableWrite ReadDurableWrite(const std::string& tracePath, const std::filesystem::path& workingFolder,
                              const std::filesystem::path& target) {
  const auto absolute = [&](const std::string& name) {
    const std::filesystem::path path(name);
    return std::filesystem::weakly_canonical(path.is_absolute() ? path : workingFolder / path);
  };
  const std::filesystem::path wanted = absolute(target.string());
  std::map<std::string, std::filesystem::path> syncedFiles;  // fd -> the file strace showed for it
  std::map<std::filesystem::path, std::string> linkedNames;  // temporary name -> the fd linked to it
  DurableWrite seen;
  std::ifstream in(tracePath);
  for (std::string line; std::getline(in, line);) {
    line.erase(0, line.find_first_not_of("0123456789 "));  // the thread's id
    while (!line.empty() && line.back() == ' ') line.pop_back();
    if (!line.ends_with(" = 0")) continue;
    const std::size_t open = line.find('(');
    if (open == std::string::npos) continue;
    const std::string call = line.substr(0, open);
    if (call == "fsync" || call == "fdatasync") {
      // fsync(FD<PATH>...
      const std::size_t angle = line.find('<', open), close = line.find('>', angle);
      if (angle == std::string::npos || close == std::string::npos) continue;
      const std::string fd = line.substr(open + 1, angle - open - 1);
      const std::filesystem::path path = line.substr(angle + 1, close - angle - 1);
      if (seen.renamed && path == wanted.parent_path()) seen.folderSynced = true;
      if (!seen.renamed) syncedFiles[fd] = path;
    } else if (call == "linkat" || call == "rename" || call == "renameat" || call == "renameat2") {
      // The first two quoted names.
      std::vector<std::string> names;
      for (std::size_t at = line.find('"', open); at != std::string::npos && names.size() < 2;) {
        const std::size_t end = line.find('"', at + 1);
        if (end == std::string::npos) break;
        names.push_back(line.substr(at + 1, end - at - 1));
        at = line.find('"', end + 1);
      }
      if (names.size() < 2) continue;
      const std::string& from = names[0];
      const std::string& to = names[1];
      if (call == "linkat") {
        if (from.starts_with("/proc/self/fd/")) linkedNames[absolute(to)] = from.substr(std::strlen("/proc/self/fd/"));
        continue;
      }
      if (absolute(to) != wanted) continue;
      seen.renamed = true;
      const auto linked = linkedNames.find(absolute(from));
      for (const auto& [fd, path] : syncedFiles)
        if (path == absolute(from) || (linked != linkedNames.end() && fd == linked->second)) seen.fileSynced = true;
    }
  }
  return seen;
}

TEST(AtomicWrites, EachWriterSyncsTheFileRenamesItThenSyncsTheFolder) {
  if (::access(kStrace, X_OK) != 0) GTEST_SKIP() << "strace is not installed: the system calls cannot be seen";
  for (const WriterCase& test : kWriters) {
    SCOPED_TRACE(test.name);
    TempFolder folder;
    PlaceOldTarget(folder, test);
    const std::string trace = folder / "trace";
    const SessionRun run = RunWriter(folder, test, [&] {
      // LeakSanitizer cannot run under a tracer.
      const char* options = std::getenv("ASAN_OPTIONS");
      ::setenv("ASAN_OPTIONS", (std::string(options != nullptr ? options : "") + ":detect_leaks=0").c_str(), 1);
      std::vector<const char*> argv = {kStrace, "-f", "-qq", "-y", "-e",
                                       "trace=fsync,fdatasync,linkat,rename,renameat,renameat2", "-o", trace.c_str(),
                                       ZANDREL_BINARY};
      std::vector<std::string> args = test.args;
      if (!test.script.empty()) args.insert(args.end(), {"--script", "session.txt"});
      for (const std::string& arg : args) argv.push_back(arg.c_str());
      argv.push_back(nullptr);
      ::execv(kStrace, const_cast<char* const*>(argv.data()));
    });
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const DurableWrite seen = ReadDurableWrite(trace, folder.Path(), test.target);
    EXPECT_TRUE(seen.renamed) << "the file was not renamed over the target";
    EXPECT_TRUE(seen.fileSynced) << "the file's contents were not synced before the rename";
    EXPECT_TRUE(seen.folderSynced) << "the folder was not synced after the rename";
  }
}

TEST(AtomicWrites, FullFileSystemKeepsTheOldFile) {
  for (const WriterCase& test : kWriters) {
    if (test.bytes == 0) continue;  // an empty file needs no free block
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "out");
    SmallFileSystem disk(folder.Path() / "out", 1 << 20);
    if (!disk.Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk.Problem();
    PlaceOldTarget(folder, test);
    disk.Fill();
    ExpectFailureLeftTheOldFile(folder, test, RunWriter(folder, test), {"No space left on device"});
  }
}

// `ulimit -f`: the kernel's SIGXFSZ must not end the program half way through a file.
TEST(AtomicWrites, FileSizeLimitKeepsTheOldFile) {
  constexpr rlim_t kLimit = 64 * 1024;
  int tried = 0;
  for (const WriterCase& test : kWriters) {
    if (test.bytes <= kLimit) continue;
    ++tried;
    TempFolder folder;
    PlaceOldTarget(folder, test);
    const SessionRun run = RunWriter(folder, test, [] {
      const struct rlimit limit = {kLimit, kLimit};
      ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    ExpectFailureLeftTheOldFile(folder, test, run, {"File too large"});
  }
  EXPECT_EQ(tried, 7);
}

TEST(AtomicWrites, ReadOnlyFolderKeepsTheOldFile) {
  for (const WriterCase& test : kWriters) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "out");
    // Root writes into any folder of a writable file system: a read-only mount stops it.
    std::unique_ptr<SmallFileSystem> disk;
    if (::geteuid() == 0) {
      disk = std::make_unique<SmallFileSystem>(folder.Path() / "out", 8 << 20);
      if (!disk->Mounted()) GTEST_SKIP() << "cannot mount a small file system here: " << disk->Problem();
    }
    PlaceOldTarget(folder, test);
    if (disk) {
      ASSERT_TRUE(disk->MakeReadOnly());
    } else {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path() / "out"))
        if (entry.is_directory()) std::filesystem::permissions(entry.path(), std::filesystem::perms(0555));
      std::filesystem::permissions(folder.Path() / "out", std::filesystem::perms(0555));
    }
    ExpectFailureLeftTheOldFile(folder, test, RunWriter(folder, test), {"Read-only file system", "Permission denied"});
    if (!disk) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path() / "out"))
        if (entry.is_directory()) std::filesystem::permissions(entry.path(), std::filesystem::perms(0755));
      std::filesystem::permissions(folder.Path() / "out", std::filesystem::perms(0755));
    }
  }
}

// The user whom a file's permissions refuse a write: this process's own when it is not root; for
// root, who may write any file, a nobody-like user that the program's process becomes after the
// fork, before the program starts.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;

void BecomeNobody() {
  if (::setgroups(0, nullptr) != 0 || ::setgid(kNogroup) != 0 || ::setuid(kNobody) != 0) ::_exit(126);
}

// Whether a child of this process can become that user and still start the program; why not.
bool NobodyCanRunTheProgram(std::string& why) {
  const pid_t child = ::fork();
  if (child < 0) {
    why = "fork failed";
    return false;
  }
  if (child == 0) {
    BecomeNobody();
    ::_exit(::access(ZANDREL_BINARY, X_OK) == 0 ? 0 : 125);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code == 126) why = "this process cannot give up root's rights (setuid)";
  if (code == 125) why = "the user " + std::to_string(kNobody) + " cannot run " + ZANDREL_BINARY;
  return code == 0;
}

// Hands the test folder, and all below it, to that user.
void GiveToNobody(const TempFolder& folder) {
  ASSERT_EQ(::chown(folder.Path().c_str(), kNobody, kNogroup), 0) << std::strerror(errno);
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path()))
    ASSERT_EQ(::lchown(entry.path().c_str(), kNobody, kNogroup), 0) << std::strerror(errno);
}

mode_t ModeOf(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// A file the user may not write (0444 and the user's own, in a folder the user may write) is
// refused as a shell's redirect refuses it, with the system's reason, and stays as it was.
TEST(AtomicWrites, ReadOnlyTargetIsRefusedWithTheSystemsReason) {
  const bool root = ::geteuid() == 0;
  std::string why;
  if (root && !NobodyCanRunTheProgram(why)) GTEST_SKIP() << "no user without root's rights to run as: " << why;
  for (const WriterCase& test : kWriters) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "out");
    PlaceOldTarget(folder, test);
    ASSERT_EQ(::chmod((folder / test.target).c_str(), 0444), 0);
    if (root) GiveToNobody(folder);
    ExpectFailureLeftTheOldFile(folder, test, RunWriter(folder, test, root ? BecomeNobody : std::function<void()>{}),
                                {"Permission denied"});
    EXPECT_EQ(ModeOf(folder / test.target), 0444u) << test.name;
  }
}

// Root may write a 0444 file, in a shell too: the program writes it as before, its mode kept.
TEST(AtomicWrites, RootWritesAReadOnlyFileAsAShellDoes) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may write a file that is not writable";
  for (const WriterCase& test : kWriters) {
    SCOPED_TRACE(test.name);
    TempFolder folder;
    PlaceOldTarget(folder, test);
    ASSERT_EQ(::chmod((folder / test.target).c_str(), 0444), 0);
    const SessionRun run = RunWriter(folder, test);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_NE(ReadText(folder / test.target), test.old);
    EXPECT_EQ(ModeOf(folder / test.target), 0444u);
  }
}

// A file with another name elsewhere (a hard link) is refused, so that the two names never come
// to hold different contents; both keep the old ones.
TEST(AtomicWrites, TargetWithOtherHardLinksIsRefused) {
  for (const WriterCase& test : kWriters) {
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "out");
    PlaceOldTarget(folder, test);
    const std::string other = folder / "out/other-name";
    ASSERT_EQ(::link((folder / test.target).c_str(), other.c_str()), 0) << std::strerror(errno);
    ExpectFailureLeftTheOldFile(folder, test, RunWriter(folder, test), {WriteFailureReason(kTargetHasOtherLinks)});
    EXPECT_EQ(ReadText(other), test.old) << test.name;
  }
  TempFolder folder;
  const std::string target = folder / "file.txt";
  std::ofstream(target) << kOld;
  ASSERT_EQ(::link(target.c_str(), (folder / "second.txt").c_str()), 0);
  EXPECT_FALSE(WriteWholeFile(target, "new"));
  EXPECT_EQ(errno, kTargetHasOtherLinks);
  EXPECT_EQ(WriteFailureReason(errno),
            "it has other hard links, which would keep the old contents if it were replaced; it was left as it was");
  EXPECT_EQ(ReadText(target), kOld);
  // Once the other name is gone, the file is written as any other.
  std::filesystem::remove(folder / "second.txt");
  EXPECT_TRUE(WriteWholeFile(target, "new"));
  EXPECT_EQ(ReadText(target), "new");
}

// Killed in the middle of a run of dumps, at moments spread over the run: the file is the old one
// or a whole new one, and nothing is left beside it (the file being written has no name yet).
TEST(AtomicWrites, KilledWhileDumpingLeavesTheOldOrTheWholeNewFileAndNoLitter) {
  struct Dump {
    const char* target;
    std::vector<std::string> args;
  };
  for (const Dump& dump : {Dump{"out/r.raw", {}}, Dump{"out/b.tif", {"--demo"}}}) {
    SCOPED_TRACE(dump.target);
    TempFolder folder;
    std::filesystem::create_directories(folder.Path() / "out");
    // The whole file, as one dump writes it.
    const std::string whole = (folder.Path() / "whole").string() + std::filesystem::path(dump.target).extension().string();
    std::ofstream(folder / "once.txt") << "dump band 1 " << whole << "\n";
    std::vector<std::string> once = dump.args;
    once.insert(once.end(), {"--script", "once.txt"});
    ASSERT_EQ(RunProgram(folder, once).exitStatus, 0);
    const std::string expected = ReadText(whole);
    std::string script;
    for (int i = 0; i < 200; ++i) script += "dump band 1 " + std::string(dump.target) + "\n";
    std::ofstream(folder / "session.txt") << script;
    for (int trial = 0; trial < 8; ++trial) {
      std::ofstream(folder / dump.target, std::ios::binary) << kOld;
      const pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        if (::chdir(folder.Path().c_str()) != 0) ::_exit(127);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        std::vector<const char*> argv = {ZANDREL_BINARY};
        for (const std::string& arg : dump.args) argv.push_back(arg.c_str());
        argv.insert(argv.end(), {"--script", "session.txt", nullptr});
        ::execv(ZANDREL_BINARY, const_cast<char* const*>(argv.data()));
        ::_exit(127);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(40 + 35 * trial));
      ::kill(child, SIGKILL);
      int status = 0;
      ::waitpid(child, &status, 0);
      ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
      const std::string left = ReadText(folder / dump.target);
      if (left != kOld) {
        EXPECT_TRUE(left == expected) << "trial " << trial << ": a file of " << left.size() << " bytes";
      }
      // Killed between naming the complete file and the rename, a writer leaves it as a hidden
      // temporary of its process, whole; the next write of the same file removes it.
      const std::vector<std::string> litter = TemporaryFiles(folder.Path() / "out");
      EXPECT_LE(litter.size(), 1u) << "trial " << trial;
      if (litter.empty()) continue;
      EXPECT_NE(litter.front().find(".tmp-" + std::to_string(child) + "-"), std::string::npos) << litter.front();
      EXPECT_TRUE(ReadText(litter.front()) == expected) << "trial " << trial << ": a temporary that is not whole";
      std::ofstream(folder / "again.txt") << "dump band 1 " << dump.target << "\n";
      std::vector<std::string> again = dump.args;
      again.insert(again.end(), {"--script", "again.txt"});
      ASSERT_EQ(RunProgram(folder, again).exitStatus, 0);
      EXPECT_EQ(TemporaryFiles(folder.Path() / "out"), std::vector<std::string>{}) << "trial " << trial;
    }
  }
}

// A GeoTIFF dump as any other file: a link is followed and kept, the replaced file keeps its
// permissions, and a pipe or a device, which a GeoTIFF's writer cannot seek in, is refused with
// the reason, the pipe left as it was.
TEST(AtomicWrites, GeoTiffDumpFollowsLinksKeepsPermissionsAndRefusesPipes) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "real");
  std::ofstream(folder / "real/b.tif") << kOld;
  ::chmod((folder / "real/b.tif").c_str(), 0600);
  std::filesystem::create_symlink("real/b.tif", folder.Path() / "link.tif");
  ASSERT_EQ(::mkfifo((folder / "pipe.tif").c_str(), 0600), 0);
  const SessionRun written = RunSession(folder, "dump band 1 link.tif\n", {"--demo"});
  EXPECT_EQ(written.exitStatus, 0) << written.err;
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.tif"));
  EXPECT_EQ(ReadText(folder / "real/b.tif").substr(0, 4), std::string("II*\0", 4));
  struct stat status {};
  ASSERT_EQ(::stat((folder / "real/b.tif").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0600u);
  const SessionRun piped = RunSession(folder, "dump band 1 pipe.tif\n", {"--demo"});
  EXPECT_EQ(piped.exitStatus, 1);
  EXPECT_NE(piped.err.find("session.txt:1: cannot write pipe.tif: a GeoTIFF cannot be written to a pipe or a device\n"),
            std::string::npos)
      << piped.err;
  EXPECT_TRUE(std::filesystem::is_fifo(folder.Path() / "pipe.tif"));
  std::filesystem::create_symlink("/dev/null", folder.Path() / "null.tif");
  const SessionRun device = RunSession(folder, "dump band 1 null.tif\n", {"--demo"});
  EXPECT_EQ(device.exitStatus, 1);
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));
  EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
}

// A hidden temporary file of a writer that is gone is removed by the next write of its target;
// one of a running process stays.
TEST(AtomicFile, NextWriteRemovesTheTemporariesOfWritersThatAreGone) {
  TempFolder folder;
  const pid_t gone = ::fork();
  ASSERT_GE(gone, 0);
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string left = folder / (".file.txt.tmp-" + std::to_string(gone) + "-abcdefgh");
  const std::string running = folder / (".file.txt.tmp-" + std::to_string(::getppid()) + "-abcdefgh");
  const std::string otherTarget = folder / (".other.txt.tmp-" + std::to_string(gone) + "-abcdefgh");
  for (const std::string& path : {left, running, otherTarget}) std::ofstream(path) << "half";
  ASSERT_TRUE(WriteWholeFile(folder / "file.txt", "new"));
  EXPECT_FALSE(std::filesystem::exists(left));
  EXPECT_TRUE(std::filesystem::exists(running));
  EXPECT_TRUE(std::filesystem::exists(otherTarget));
  EXPECT_EQ(ReadText(folder / "file.txt"), "new");
}

// The same at the facility's own steps: killed before the commit, then after it.
TEST(AtomicFile, KilledBeforeTheCommitKeepsTheOldFileAfterItTheNew) {
  TempFolder folder;
  const std::string target = folder / "file.bin";
  std::ofstream(target, std::ios::binary) << kOld;
  const std::string data(1 << 20, 'n');
  for (const bool commit : {false, true}) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      AtomicFile file;
      bool done = file.Open(target) && file.Write(data.data(), data.size() / 2);
      if (commit) done = done && file.Write(data.data() + data.size() / 2, data.size() / 2) && file.Commit();
      const char mark = done ? 'y' : 'n';
      if (::write(ready[1], &mark, 1) != 1) ::_exit(1);
      while (true) ::pause();
    }
    ::close(ready[1]);
    char mark = 0;
    ASSERT_EQ(::read(ready[0], &mark, 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    EXPECT_EQ(mark, 'y');
    EXPECT_EQ(ReadText(target), commit ? data : kOld) << (commit ? "after the commit" : "before the commit");
  }
}

TEST(AtomicFile, UncommittedWritesLeaveNothing) {
  TempFolder folder;
  const std::string target = folder / "file.txt";
  std::ofstream(target) << kOld;
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open(target));
    ASSERT_TRUE(file.Write("new"));
    EXPECT_NE(file.WritePath(), target);
    EXPECT_TRUE(std::filesystem::exists(file.WritePath()));
  }
  EXPECT_EQ(ReadText(target), kOld);
  EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissionsAndNewFilesFollowTheUmask) {
  TempFolder folder;
  const std::string kept = folder / "kept.txt";
  std::ofstream(kept) << kOld;
  ::chmod(kept.c_str(), 0640);
  ASSERT_TRUE(WriteWholeFile(kept, "new"));
  struct stat status {};
  ASSERT_EQ(::stat(kept.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0640u);

  const mode_t mask = ::umask(022);
  const std::string fresh = folder / "fresh.txt";
  ASSERT_TRUE(WriteWholeFile(fresh, "new"));
  ::umask(mask);
  ASSERT_EQ(::stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 07777, 0644u);
}

TEST(AtomicFile, LinkIsFollowedAndKept) {
  TempFolder folder;
  std::filesystem::create_directories(folder.Path() / "real");
  std::ofstream(folder / "real/file.txt") << kOld;
  std::filesystem::create_symlink("real/file.txt", folder.Path() / "link.txt");
  std::filesystem::create_symlink("real/absent.txt", folder.Path() / "dangling.txt");
  ASSERT_TRUE(WriteWholeFile(folder / "link.txt", "through the link"));
  ASSERT_TRUE(WriteWholeFile(folder / "dangling.txt", "made where it points"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "link.txt"));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.Path() / "dangling.txt"));
  EXPECT_EQ(ReadText(folder / "real/file.txt"), "through the link");
  EXPECT_EQ(ReadText(folder / "real/absent.txt"), "made where it points");
}

// What is no regular file is written in place (a device) or refused at once (a pipe nobody
// reads, a folder); a name near the longest a folder takes still finds a temporary name.
TEST(AtomicFile, TargetsThatAreNoRegularFile) {
  TempFolder folder;
  EXPECT_TRUE(WriteWholeFile("/dev/null", "nothing"));
  EXPECT_TRUE(std::filesystem::is_character_file("/dev/null"));

  const std::string fifo = folder / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_FALSE(WriteWholeFile(fifo, "nobody reads"));
  EXPECT_EQ(errno, ENXIO);
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));

  EXPECT_FALSE(WriteWholeFile(folder.Path().string(), "a folder"));
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(WriteWholeFile(folder / "missing/file.txt", "no folder"));
  EXPECT_EQ(errno, ENOENT);
  EXPECT_FALSE(WriteWholeFile("", "no name"));

  const std::string longName = folder / std::string(250, 'n');
  ASSERT_TRUE(WriteWholeFile(longName, "long"));
  EXPECT_EQ(ReadText(longName), "long");
  EXPECT_EQ(TemporaryFiles(folder.Path()), std::vector<std::string>{});
}

}  // namespace
}  // namespace zandrel::testing
