/*
 * Writes a loaded source as a short script, reads such a script back, and decides whether a save
 * may overwrite an existing file. The mark at the start of the text ties these together: the
 * writer puts it first, and both the reader and the overwrite check look for it. The reader is
 * strict and refuses a script line that does not fit the forms and order the writer uses.
 */
#include "scene/session_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/script_words.h"
#include "platform/session.h"

namespace zandrel {
namespace {

constexpr std::string_view kMark = "# Zandrel session";
constexpr const char* kOpenKey = "key Ctrl+O";
// A session file holds a few lines; a file far larger is none.
constexpr std::uintmax_t kLargestSessionFile = 1 << 20;

// A line feed at the end of the text adds no empty last line. A carriage return before a line feed
// is dropped, so that the exact comparison with kOpenKey holds for either line ending.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

bool IsBlankOrComment(std::string_view line) {
  const std::size_t first = line.find_first_not_of(" \t");
  return first == std::string_view::npos || line[first] == '#';
}

}  // namespace

std::string SessionFileText(const LoadedSource& source) {
  std::string text = std::string(kMark) + ", written by zandrel " + ZANDREL_VERSION +
                     ": `zandrel FILE` opens it, `zandrel --script FILE` plays it\n";
  if (source.kind == LoadedSource::Kind::Scene) {
    text += SourceLine(source) + "\n";
  } else if (source.kind == LoadedSource::Kind::BandFiles) {
    for (const std::string& file : source.bandFiles) text += "file " + session_log::Quote(file) + "\n";
    text += std::string(kOpenKey) + "\n";
  } else {
    text += "# the planes came from no files that this could open again\n";
  }
  return text;
}

// Only the mark is compared, so the version written after it on the same line does not matter.
bool IsSessionFileText(std::string_view text) { return text.starts_with(kMark); }

std::optional<SessionFileContents> ReadSessionFileText(std::string_view text, std::string& error) {
  if (!IsSessionFileText(text)) {
    error = "it is not a session file of Zandrel";
    return std::nullopt;
  }
  std::vector<std::string> files;
  std::optional<LoadedSource> scene;
  bool opened = false;
  for (std::string_view line : Lines(text)) {
    if (IsBlankOrComment(line)) continue;
    std::optional<std::vector<ScriptToken>> tokens = TokenizeScriptLine(line, error);
    if (!tokens) return std::nullopt;
    const std::string& word = tokens->front().text;
    // One scene line at most, and none after a file line: a script loads either a scene or band
    // files.
    if (word == "scene" && !scene && files.empty()) {
      scene = ParseSourceLine(line, error);
      if (!scene) return std::nullopt;
    } else if (word == "file" && tokens->size() == 2 && !scene && !opened) {
      files.push_back((*tokens)[1].text);
    } else if (line == kOpenKey && files.size() == static_cast<std::size_t>(kBandCount) && !opened) {
      // Reached only after exactly seven file lines. From here on a further file, scene or key
      // line falls to the error below.
      opened = true;
    } else {
      error = "its line \"" + std::string(line.substr(0, 80)) + "\" is not one that Zandrel writes";
      return std::nullopt;
    }
  }
  if (!files.empty() && !opened) {
    error = "it names band files but does not open them";
    return std::nullopt;
  }
  // With the mark alone neither branch below applies, and the source stays as it is
  // default-constructed.
  SessionFileContents contents;
  if (scene) contents.source = std::move(*scene);
  else if (opened) contents.source = LoadedSource::BandFiles(std::move(files));
  return contents;
}

bool SaveMayReplace(const std::string& path) {
  std::error_code status;
  const std::filesystem::path target(path);
  if (!std::filesystem::exists(target, status) || std::filesystem::is_directory(target, status)) return true;
  if (!std::filesystem::is_regular_file(target, status)) return false;
  const std::uintmax_t size = std::filesystem::file_size(target, status);
  if (status) return false;
  if (size == 0) return true;
  if (size > kLargestSessionFile) return false;
  std::ifstream in(target, std::ios::binary);
  // Only as many bytes as the mark has are read. A file shorter than that makes the read fail, so
  // it is not replaced.
  std::string head(kMark.size(), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in && IsSessionFileText(head);
}

}  // namespace zandrel
