// What the fuzz targets share: quiet output, and a sandbox folder that holds every file a fuzz
// input can read or write, with fixtures of every kind the band loader may meet.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zandrel::fuzzing {

// Sends the program's standard output and error to nowhere, unless ZANDREL_FUZZ_VERBOSE is set
// (to read what a crashing input printed).
void QuietOutput();

// Stops the run with a message when an expectation of a target fails.
[[noreturn]] void Fail(const std::string& what);
inline void Expect(bool condition, const char* what) {
  if (!condition) Fail(what);
}

// A fixture of the sandbox, as the loader meets it.
enum class FixtureKind { File, Folder, Fifo, Device, ReadError, Missing };

struct Fixture {
  const char* name;
  FixtureKind kind;
  std::size_t size;  // for files
};

// Byte i of every fixture file: all 256 values, 10, 13 and 26 among them.
std::uint8_t FixtureByte(std::size_t i);

class Sandbox {
 public:
  // The one sandbox of the process, made on first use and removed at exit. HOME and
  // XDG_CONFIG_HOME point into it, so that the program's settings stay there too.
  static Sandbox& Get();

  const std::string& Folder() const { return folder_; }
  static const std::vector<Fixture>& Fixtures();
  std::string FixturePath(const Fixture& fixture) const;

  // Where a chooser's answer leads: the fixture of that name (the last part of the path), or
  // else one of a few scratch files, which a save or a print may write.
  std::string ChooserPath(const std::string& path) const;
  // Where a dump or screenshot goes: one of a few scratch files with the same suffix, or a
  // folder that does not exist when the path is absolute (so that the write fails).
  std::string OutputPath(const std::string& path) const;
  // Puts back every fixture that a save or a print has overwritten, and removes a "missing" one
  // that was created.
  void RestoreFixtures() const;

 private:
  Sandbox();
  void MakeFixture(const Fixture& fixture) const;
  std::string folder_;
};

}  // namespace zandrel::fuzzing
