/*
 * Turns a loaded source and what its view showed into the text of a session file, reads such text
 * back, and decides whether a save may overwrite a file. The writer and the reader mirror each
 * other: the reader takes the writer's lines in the writer's order and refuses a line that does
 * not fit what came before it. A change to a line's form therefore has to be made on both sides.
 * The mark that opens the text is what the reader and the save check both test.
 */
#include "scene/session_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/script_words.h"
#include "platform/session.h"

namespace zandrel {
namespace {

// Only this prefix is compared, so the version written after it does not matter. Its # also makes
// the first line a comment for the reader's loop.
constexpr std::string_view kMark = "# Zandrel session";
constexpr const char* kOpenKey = "key Ctrl+O";
// The view's lines: a window, a band's picture ("...noK" and the closing quote), a composite.
constexpr const char* kWindowWord = "window";
constexpr const char* kBandPicture = "command \"Disp B/W > Show Pic no";
constexpr const char* kCompositePicture = "command \"Disp Color > Choose Channels\"";
// A session file holds a few lines; a file far larger is none.
constexpr std::uintmax_t kLargestSessionFile = 1 << 20;

// The lines are views into text, which must outlive them. A final newline adds no empty line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A file with CRLF line ends would otherwise fail the exact comparisons with the picture
    // commands.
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

// The view's lines after a scene's: its window and its picture.
std::string ViewLines(const SessionView& view) {
  std::string lines;
  if (view.window)
    lines += std::string(kWindowWord) + " " + std::to_string(view.window->x) + "," + std::to_string(view.window->y) + "," +
             std::to_string(view.window->size) + "\n";
  if (view.bands) {
    const std::array<int, 3>& bands = *view.bands;
    // Bands {4, 4, 4} give the command that ends in no4 and a closing quote; {4, 3, 2} give the
    // line channels 4 3 2 and then the composite's command.
    if (bands[0] == bands[1] && bands[1] == bands[2]) {
      lines += std::string(kBandPicture) + std::to_string(bands[0]) + "\"\n";
    } else {
      lines += "channels " + std::to_string(bands[0]) + " " + std::to_string(bands[1]) + " " + std::to_string(bands[2]) +
               "\n" + kCompositePicture + "\n";
    }
  }
  return lines;
}

bool IsBand(int band) { return band >= 1 && band <= kBandCount; }

}  // namespace

std::string SessionFileText(const LoadedSource& source, const SessionView& view) {
  std::string text = std::string(kMark) + ", written by zandrel " + ZANDREL_VERSION +
                     ": `zandrel FILE` opens it, `zandrel --script FILE` plays it\n";
  if (source.kind == LoadedSource::Kind::Scene) {
    // Stretched over another window than the load's: loaded so, as Stretch to View took it.
    LoadedSource loaded = source;
    if (view.stretchedAt) {
      // Only the copy changes: the scene line carries the window the stretch came from, while
      // ViewLines still writes the shown window from view.
      loaded.scene.window = view.stretchedAt;
      loaded.scene.stretch.given = true;
    }
    text += SourceLine(loaded) + "\n" + ViewLines(view);
  } else if (source.kind == LoadedSource::Kind::BandFiles) {
    for (const std::string& file : source.bandFiles) text += "file " + session_log::Quote(file) + "\n";
    text += std::string(kOpenKey) + "\n";
  } else {
    text += "# the planes came from no files that this could open again\n";
  }
  return text;
}

bool IsSessionFileText(std::string_view text) { return text.starts_with(kMark); }

std::optional<SessionFileContents> ReadSessionFileText(std::string_view text, std::string& error) {
  if (!IsSessionFileText(text)) {
    error = "it is not a session file of Zandrel";
    return std::nullopt;
  }
  std::vector<std::string> files;
  std::optional<LoadedSource> scene;
  bool opened = false;
  SessionView view;
  std::optional<std::array<int, 3>> channels;  // a composite's channels, before its command
  for (std::string_view line : Lines(text)) {
    if (IsBlankOrComment(line)) continue;
    std::optional<std::vector<ScriptToken>> tokens = TokenizeScriptLine(line, error);
    if (!tokens) return std::nullopt;
    const std::string& word = tokens->front().text;
    SceneWindow window;
    std::string unused;
    // A text holds either one scene or band files, so a scene line is refused after another scene
    // or after a file line.
    if (word == "scene" && !scene && files.empty()) {
      scene = ParseSourceLine(line, error);
      if (!scene) return std::nullopt;
    } else if (scene && word == kWindowWord && tokens->size() == 2 && !view.window && !view.bands &&
               ParseSceneWindow((*tokens)[1].text, window, unused)) {
      view.window = window;
    } else if (scene && word == "channels" && tokens->size() == 4 && !view.bands && !channels) {
      std::array<int, 3> bands{};
      // atoi gives 0 for a word that does not start with a number, and IsBand refuses 0.
      for (int i = 0; i < 3; ++i) bands[i] = std::atoi((*tokens)[i + 1].text.c_str());
      if (!IsBand(bands[0]) || !IsBand(bands[1]) || !IsBand(bands[2])) {
        error = "its line \"" + std::string(line.substr(0, 80)) + "\" names no bands";
        return std::nullopt;
      }
      channels = bands;
    } else if (scene && channels && line == kCompositePicture) {
      view.bands = channels;
      // Left set, the channels would count as never shown and fail the check after the loop.
      channels.reset();
    } else if (scene && !view.bands && !channels && line.starts_with(kBandPicture) && line.size() == std::string_view(kBandPicture).size() + 2 &&
               IsBand(line[line.size() - 2] - '0') && line.back() == '"') {
      // The digit stands just before the closing quote, so the character '4' minus '0' gives band
      // 4. The form has room for one digit, enough for seven planes.
      const int band = line[line.size() - 2] - '0';
      view.bands = std::array<int, 3>{band, band, band};
    } else if (word == "file" && tokens->size() == 2 && !scene && !opened) {
      files.push_back((*tokens)[1].text);
    } else if (line == kOpenKey && files.size() == static_cast<std::size_t>(kBandCount) && !opened) {
      // Reached only when as many files as there are planes have been named; from here on a
      // further file line is refused.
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
  if (channels) {
    error = "it names a composite's channels but does not show it";
    return std::nullopt;
  }
  SessionFileContents contents;
  if (scene) {
    contents.source = std::move(*scene);
    contents.view = view;
  } else if (opened) {
    contents.source = LoadedSource::BandFiles(std::move(files));
  }
  return contents;
}

bool SaveMayReplace(const std::string& path) {
  // Passing an error code keeps these queries from throwing; a size that cannot be read refuses
  // the save.
  std::error_code status;
  const std::filesystem::path target(path);
  if (!std::filesystem::exists(target, status) || std::filesystem::is_directory(target, status)) return true;
  if (!std::filesystem::is_regular_file(target, status)) return false;
  const std::uintmax_t size = std::filesystem::file_size(target, status);
  if (status) return false;
  if (size == 0) return true;
  if (size > kLargestSessionFile) return false;
  std::ifstream in(target, std::ios::binary);
  // Reads just as many bytes as the mark has. A shorter file ends the read early, which sets the
  // stream's fail state, so the result is false.
  std::string head(kMark.size(), '\0');
  in.read(head.data(), static_cast<std::streamsize>(head.size()));
  return in && IsSessionFileText(head);
}

}  // namespace zandrel
