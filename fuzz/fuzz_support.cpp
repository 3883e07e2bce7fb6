/*
 * Silences the C++ streams, aborts on a failed expectation and keeps a temporary folder of known
 * fixtures for the fuzz targets. The first Sandbox::Get makes the folder, points the settings
 * variables into it, creates the fixtures and registers the removal at exit. ChooserPath and
 * OutputPath turn any path into one inside that folder, so a target passes paths through them
 * before the program uses them. RestoreFixtures then compares each fixture's kind, and a file's
 * size, with the shared table and remakes those that differ.
 */
#include "fuzz/fuzz_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <streambuf>

#include "kernels/plane.h"

namespace zandrel::fuzzing {
namespace {

namespace fs = std::filesystem;

// Both overrides report success, because a failed write would set the stream's error state and
// change what the program under test sees.
class NullBuffer : public std::streambuf {
 protected:
  int overflow(int c) override { return c; }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// A few scratch names only, so that a long run does not fill the disk with dumps.
constexpr std::size_t kScratchFiles = 4;

// The same path gives the same index, 0 to 3, throughout a run, so a file saved under a path is
// found again under it.
std::size_t ScratchIndex(const std::string& path) { return std::hash<std::string>{}(path) % kScratchFiles; }

// The match is case-sensitive: "a.png" gives ".png", while "a.PNG" gives an empty suffix. The
// length test keeps the subtraction from wrapping on short paths.
std::string KnownSuffix(const std::string& path) {
  for (const char* suffix : {".ppm", ".png", ".pgm", ".pdf", ".tif"}) {
    const std::string text = suffix;
    if (path.size() >= text.size() && path.compare(path.size() - text.size(), text.size(), text) == 0) return text;
  }
  return "";
}

void RemoveSandbox() {
  std::error_code error;
  fs::remove_all(Sandbox::Get().Folder(), error);
}

}  // namespace

void QuietOutput() {
  if (std::getenv("ZANDREL_FUZZ_VERBOSE") != nullptr) return;
  // Static because the streams keep the pointer after this function returns.
  static NullBuffer nowhere;
  std::cout.rdbuf(&nowhere);
  std::cerr.rdbuf(&nowhere);
}

void Fail(const std::string& what) {
  // C stdio does not pass through the replaced stream buffers, so this message appears even when
  // output is quiet.
  std::fprintf(stderr, "zandrel fuzz: expectation failed: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

// 131 is odd, so 256 bytes in a row within a block take every value. Each block of 2048 starts one
// higher, byte 0 being 0 and byte 2048 being 1, so a read shifted by a block shows.
std::uint8_t FixtureByte(std::size_t i) { return static_cast<std::uint8_t>(i * 131 + i / 2048); }

const std::vector<Fixture>& Sandbox::Fixtures() {
  static const std::vector<Fixture> fixtures = {
      {"band", FixtureKind::File, kPlaneSamples},
      {"short", FixtureKind::File, 100},
      {"rows", FixtureKind::File, 3 * 2048 + 5},
      {"empty", FixtureKind::File, 0},
      {"long", FixtureKind::File, kPlaneSamples + 4096},
      {"dir", FixtureKind::Folder, 0},
      {"fifo", FixtureKind::Fifo, 0},
      {"device", FixtureKind::Device, 0},
      {"unreadable", FixtureKind::ReadError, 0},
      {"missing", FixtureKind::Missing, 0},
  };
  return fixtures;
}

Sandbox& Sandbox::Get() {
  static Sandbox* sandbox = [] {
    // Never deleted, so that folder_ is still there when RemoveSandbox runs at exit.
    auto* made = new Sandbox();
    std::atexit(RemoveSandbox);
    return made;
  }();
  return *sandbox;
}

Sandbox::Sandbox() {
  std::string pattern = (fs::temp_directory_path() / "zandrel-fuzz-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name only after this call.
  if (::mkdtemp(pattern.data()) == nullptr) Fail("cannot make the sandbox folder");
  folder_ = pattern;
  fs::create_directories(fs::path(folder_) / "home");
  fs::create_directories(fs::path(folder_) / "config");
  fs::create_directories(fs::path(folder_) / "out");
  ::setenv("HOME", (fs::path(folder_) / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (fs::path(folder_) / "config").c_str(), 1);
  // Comes last, since the fixture paths need folder_ and an existing folder.
  for (const Fixture& fixture : Fixtures()) MakeFixture(fixture);
}

std::string Sandbox::FixturePath(const Fixture& fixture) const { return (fs::path(folder_) / fixture.name).string(); }

void Sandbox::MakeFixture(const Fixture& fixture) const {
  const std::string path = FixturePath(fixture);
  std::error_code error;
  // Removing first matters: writing to a leftover link would reach its target, and opening a
  // leftover fifo would block without a reader. It is also all that a Missing fixture needs.
  fs::remove_all(path, error);
  switch (fixture.kind) {
    case FixtureKind::File: {
      std::vector<char> bytes(fixture.size);
      for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(FixtureByte(i));
      std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
      break;
    }
    case FixtureKind::Folder: fs::create_directory(path, error); break;
    case FixtureKind::Fifo: ::mkfifo(path.c_str(), 0600); break;
    case FixtureKind::Device: fs::create_symlink("/dev/zero", path, error); break;
    // Opens as a regular file, but reading from offset 0 fails with an I/O error.
    case FixtureKind::ReadError: fs::create_symlink("/proc/self/mem", path, error); break;
    case FixtureKind::Missing: break;
  }
}

void Sandbox::RestoreFixtures() const {
  for (const Fixture& fixture : Fixtures()) {
    std::error_code error;
    // symlink_status looks at the link itself; following it would report the target's kind, and
    // the two link fixtures would never count as intact.
    const fs::file_status status = fs::symlink_status(FixturePath(fixture), error);
    bool intact = false;
    switch (fixture.kind) {
      case FixtureKind::File:
        intact = fs::is_regular_file(status) && fs::file_size(FixturePath(fixture), error) == fixture.size;
        break;
      case FixtureKind::Folder: intact = fs::is_directory(status); break;
      case FixtureKind::Fifo: intact = fs::is_fifo(status); break;
      case FixtureKind::Device:
      case FixtureKind::ReadError: intact = fs::is_symlink(status); break;
      case FixtureKind::Missing: intact = !fs::exists(status); break;
    }
    if (!intact) MakeFixture(fixture);
  }
}

std::string Sandbox::ChooserPath(const std::string& path) const {
  // Only the last part counts: "/any/where/band" leads to the band fixture, while "x/photo.png"
  // leads to a scratch file ending in ".png".
  const std::string name = fs::path(path).filename().string();
  for (const Fixture& fixture : Fixtures())
    if (name == fixture.name) return FixturePath(fixture);
  return (fs::path(folder_) / "out" / ("chosen" + std::to_string(ScratchIndex(path)) + KnownSuffix(path))).string();
}

std::string Sandbox::OutputPath(const std::string& path) const {
  const std::string name = "dump" + std::to_string(ScratchIndex(path)) + KnownSuffix(path);
  // The constructor does not create no-such-folder, which is what makes these writes fail.
  if (!path.empty() && path[0] == '/') return (fs::path(folder_) / "no-such-folder" / name).string();
  return (fs::path(folder_) / "out" / name).string();
}

}  // namespace zandrel::fuzzing
