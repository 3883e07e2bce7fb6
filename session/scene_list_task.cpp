/*
 * Turns a task number and a list file into one scene path. ParseTaskNumber checks the number, and
 * SceneOfTask has ReadList pass once over the list, counting its lines and keeping the text of the
 * wanted one, before it tests that text and resolves it against the list's folder.
 */
#include "session/scene_list_task.h"

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/control_characters.h"

namespace zandrel {
namespace {

constexpr std::size_t kReadBytes = 1 << 16;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string Quoted(const std::string& name) { return "\"" + EscapeControlCharacters(name) + "\""; }

// What a pass over the list finds: the lines it holds and the text of the one asked for.
struct ListRead {
  long long lines = 0;
  std::string wanted;
  bool wantedTooLong = false;
};

// Reads the whole list: a line is counted at its line break, or at the end when the last line
// has none.
bool ReadList(std::FILE* file, long long task, ListRead& read) {
  std::unique_ptr<char[]> buffer(new char[kReadBytes]);
  bool inLine = false;
  for (;;) {
    const std::size_t count = std::fread(buffer.get(), 1, kReadBytes, file);
    for (std::size_t i = 0; i < count; ++i) {
      const char byte = buffer[i];
      // lines counts finished lines, so the current one is lines + 1: for task 3, bytes are kept
      // while lines is 2.
      const bool wanted = read.lines + 1 == task;
      if (byte == '\n') {
        ++read.lines;
        inLine = false;
        continue;
      }
      inLine = true;
      if (!wanted || read.wantedTooLong) continue;
      // One byte beyond the limit is kept, so that a line of full length followed by a CR still
      // passes. Further bytes are dropped, which bounds the memory used however long the line is.
      if (read.wanted.size() >= kMostSceneListLineBytes + 1) {
        read.wantedTooLong = true;
        continue;
      }
      read.wanted += byte;
    }
    // A short read means the end or an error; ferror tells them apart below.
    if (count < kReadBytes) break;
  }
  // Both "a\nb" and "a\nb\n" count as two lines.
  if (inLine) ++read.lines;
  return std::ferror(file) == 0;
}

}  // namespace

// The digit test turns away "-1", which from_chars would parse; a number too large for long long
// fails through status. Leading zeros are accepted, so "007" is 7. task is left alone on failure.
bool ParseTaskNumber(std::string_view text, long long& task, std::string& error) {
  long long value = 0;
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
  const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (!digits || status != std::errc() || end != text.data() + text.size() || value < 1) {
    error = "--task needs a task number, 1 for the first line of the list: " + Quoted(std::string(text)) +
            " is not one";
    return false;
  }
  task = value;
  return true;
}

bool SceneOfTask(const std::string& list, long long task, std::string& scene, std::string& error) {
  const std::unique_ptr<std::FILE, FileCloser> file(std::fopen(list.c_str(), "rb"));
  if (file == nullptr) {
    error = "cannot read the scene list " + Quoted(list) + ": " + std::strerror(errno);
    return false;
  }
  ListRead read;
  if (!ReadList(file.get(), task, read)) {
    error = "cannot read the scene list " + Quoted(list) + ": " + std::strerror(errno);
    return false;
  }
  if (read.lines == 0) {
    error = "the scene list " + Quoted(list) + " is empty: it names no scene";
    return false;
  }
  if (task > read.lines) {
    error = "task " + std::to_string(task) + " is past the end of the scene list " + Quoted(list) + ", which has " +
            std::to_string(read.lines) + (read.lines == 1 ? " line" : " lines");
    return false;
  }
  std::string& line = read.wanted;
  // Done before the length and empty tests, so a line holding only a CR is reported as empty.
  if (line.ends_with('\r')) line.pop_back();
  const std::string where = "line " + std::to_string(task) + " of the scene list " + Quoted(list);
  if (read.wantedTooLong || line.size() > kMostSceneListLineBytes) {
    error = where + " is longer than " + std::to_string(kMostSceneListLineBytes) + " bytes: it names no file";
    return false;
  }
  if (line.empty()) {
    error = where + " is empty";
    return false;
  }
  // C file functions end a path at the first NUL, so the rest of the name would be silently lost.
  if (line.find('\0') != std::string::npos) {
    error = where + " holds a NUL byte: it names no file";
    return false;
  }
  const std::filesystem::path named(line);
  // For the list /data/a.txt, the line x/b.tif gives /data/x/b.tif. A list named without a folder
  // has an empty parent path, which leaves the line relative to the working folder.
  scene = named.is_absolute() ? line : (std::filesystem::path(list).parent_path() / named).string();
  return true;
}

}  // namespace zandrel
