/*
 * Writes a session as a short script and reads that script back, refusing lines of other kinds.
 * SessionFileText writes a mark line, then either a scene with its view lines or the band files
 * with the key that opens them. ReadSessionFileText checks the mark, feeds each line to
 * SavedSessionReader::Take, and leaves to Finish what no single line can tell. The reader
 * remembers what it has accepted, so order matters: the source first, then the window, then the
 * picture. SaveMayReplace uses the same mark test to decide which existing files a save may
 * overwrite.
 */
#include "document/session_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "platform/control_characters.h"
#include "platform/letter_case.h"
#include "platform/session.h"
#include "document/session_paths.h"

namespace zandrel {
namespace {

constexpr std::string_view kMark = "# Zandrel session";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kOpenKey = "key Ctrl+O";
// The view's lines: a window, a band's picture ("...noK" and the closing quote), a composite.
constexpr const char* kWindowWord = "window";
constexpr std::string_view kBandPicture = "command \"Disp B/W > Show Pic no";
constexpr std::string_view kCompositePicture = "command \"Disp Color > Choose Channels\"";
// A session file holds a few lines; a file far larger is none.
constexpr off_t kLargestSessionFile = 1 << 20;
// A message quotes this much of a line.
constexpr std::size_t kQuotedLineBytes = 80;

bool IsWord(const ScriptToken& token, std::string_view word) { return !token.quoted && token.text == word; }

std::string Quoted(const std::string& name) { return "\"" + EscapeControlCharacters(name) + "\""; }

bool IsBand(int band) { return band >= 1 && band <= kBandCount; }

// Calls take for each line of text, split at line feeds, until it returns false.
template <typename Take>
bool ForEachLine(std::string_view text, Take take) {
  // A line feed at the very end adds no empty line: "a\nb\n" gives a, then b. Empty text makes no
  // call at all and counts as success.
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (!take(text.substr(0, end))) return false;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return true;
}

// The view's lines after a scene's: its window and its picture.
std::string ViewLines(const SessionView& view) {
  std::string lines;
  // The window goes before the picture, because TakeViewLine refuses a window once it has seen
  // channels or a picture.
  if (view.window)
    lines += std::string(kWindowWord) + " " + std::to_string(view.window->x) + "," + std::to_string(view.window->y) + "," +
             std::to_string(view.window->size) + "\n";
  if (view.bands) {
    const std::array<int, 3>& bands = *view.bands;
    // Three equal bands are a single band's picture: 4,4,4 gives the one line ending in no4 and a
    // quote. Bands 4,3,2 give `channels 4 3 2` and then the composite command, a pair that the
    // reader expects in this order.
    if (bands[0] == bands[1] && bands[1] == bands[2]) {
      lines += std::string(kBandPicture) + std::to_string(bands[0]) + "\"\n";
    } else {
      lines += "channels " + std::to_string(bands[0]) + " " + std::to_string(bands[1]) + " " + std::to_string(bands[2]) +
               "\n" + std::string(kCompositePicture) + "\n";
    }
  }
  return lines;
}

}  // namespace

std::string SessionFileText(const LoadedSource& source, const SessionView& view) {
  std::string text = std::string(kMark) + ", written by zandrel " + ZANDREL_VERSION +
                     ": `zandrel FILE` opens it, `zandrel --script FILE` plays it\n";
  if (source.kind == LoadedSource::Kind::Scene) {
    // Stretched over another window than the load's: loaded so, as Stretch to View took it.
    LoadedSource loaded = source;
    // Only the copy is changed. Its load window becomes the one the stretch was taken over, while
    // the window the view shows follows in its own line from ViewLines.
    if (view.stretchedAt) {
      loaded.scene.window = view.stretchedAt;
      loaded.scene.stretch.given = true;
    }
    text += SourceLine(loaded) + "\n" + ViewLines(view);
  } else if (source.kind == LoadedSource::Kind::BandFiles) {
    // The files must precede the key line, which Take accepts only after seven of them. The view
    // is not written for band files.
    for (const std::string& file : source.bandFiles) text += "file " + session_log::Quote(file) + "\n";
    text += std::string(kOpenKey) + "\n";
  } else {
    // The text still carries the mark, so it reads back as a valid session whose source is
    // Kind::None.
    text += "# the planes came from no files that this could open again\n";
  }
  return text;
}

bool IsSessionMarkLine(std::string_view line) { return TrimScriptBlanks(line).starts_with(kMark); }

bool IsSessionFileText(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  bool marked = false;
  // Looks only through the leading blank and comment lines, so the mark may stand below another
  // comment but not below a command. The scan stops early both on success and on failure, which is
  // why marked gives the answer and not ForEachLine's result.
  ForEachLine(text, [&](std::string_view line) {
    if (!IsBlankOrCommentScriptLine(line)) return false;
    marked = IsSessionMarkLine(line);
    return !marked;
  });
  return marked;
}

// Has three outcomes: true when the line was taken, false with error set when it is a faulty view
// line, and false with error untouched when it is no view line at all. The caller must clear error
// first to tell the last two apart, and must pass at least one word.
bool SavedSessionReader::TakeViewLine(std::string_view line, const std::vector<ScriptToken>& words, std::string& error) {
  const std::string_view trimmed = TrimScriptBlanks(line);
  SceneWindow window;
  std::string unused;
  // A window is taken once at most. One that does not parse falls through with its reason dropped,
  // and Take then refuses the line with its general message.
  if (IsWord(words[0], kWindowWord) && words.size() == 2 && !view_.window && !view_.bands && !channels_ &&
      ParseSceneWindow(words[1].text, window, unused)) {
    view_.window = window;
    return true;
  }
  if (IsWord(words[0], "channels") && words.size() == 4 && !view_.bands && !channels_) {
    std::array<int, 3> bands{};
    for (int i = 0; i < 3; ++i) {
      const std::string& text = words[i + 1].text;
      // Only one-character words can name a band: "7" gives 7, "12" gives 0 and "x" gives 72, and
      // IsBand refuses the last two.
      bands[i] = text.size() == 1 ? text[0] - '0' : 0;
    }
    if (!IsBand(bands[0]) || !IsBand(bands[1]) || !IsBand(bands[2])) {
      error = "its line \"" + EscapeControlCharacters(std::string(line.substr(0, kQuotedLineBytes))) + "\" names no bands";
      return false;
    }
    // The channels wait here until the composite command shows them. Until then only blank or
    // comment lines may come between; another command is refused, and Finish refuses a file that
    // ends in this state.
    channels_ = bands;
    return true;
  }
  if (channels_ && trimmed == kCompositePicture) {
    view_.bands = channels_;
    channels_.reset();
    return true;
  }
  // The length leaves room for exactly one digit and the closing quote, so no4 passes and no12
  // does not. The trimmed line is compared, not its words, so spacing and quotes must match what
  // ViewLines writes.
  if (!view_.bands && !channels_ && trimmed.starts_with(kBandPicture) && trimmed.size() == kBandPicture.size() + 2 &&
      IsBand(trimmed[trimmed.size() - 2] - '0') && trimmed.back() == '"') {
    const int band = trimmed[trimmed.size() - 2] - '0';
    view_.bands = std::array<int, 3>{band, band, band};
    return true;
  }
  return false;
}

bool SavedSessionReader::Take(std::string_view line, std::string& error) {
  if (IsBlankOrCommentScriptLine(line)) return true;
  // A line that holds a null character is not split at all. Like a line that fails to split, it
  // ends at the general message below, which replaces the tokenizer's reason.
  const std::optional<std::vector<ScriptToken>> tokens =
      line.find('\0') == std::string_view::npos ? TokenizeScriptLine(line, error) : std::nullopt;
  const auto fileError = [&](const char* what, const std::string& file, const std::string& reason) {
    error = std::string("its ") + what + " " + Quoted(file) + " cannot be opened: " + reason;
    return false;
  };
  if (tokens && !tokens->empty()) {
    const std::vector<ScriptToken>& words = *tokens;
    // A session has one source: a second scene, or a scene after a band file, does not enter here
    // and ends up refused.
    if (IsWord(words[0], "scene") && !scene_ && files_.empty()) {
      std::optional<LoadedSource> scene = ParseSourceLine(line, error);
      if (!scene) return false;
      // Each name is resolved against the session's folder before the scene is kept, so a single
      // file that cannot be resolved fails the session and leaves scene_ unset.
      for (std::string& file : scene->scene.files) {
        std::string reason;
        const std::optional<std::string> resolved = ResolveSessionFile(file, folder_, reason);
        if (!resolved) return fileError("scene file", file, reason);
        file = *resolved;
      }
      scene_ = std::move(scene);
      return true;
    }
    // After the scene: what its view showed, which only shows the planes again.
    if (scene_) {
      error.clear();
      if (TakeViewLine(line, words, error)) return true;
      if (!error.empty()) return false;
    }
    // A band file, as Save Session writes it: one quoted path a line (an unquoted `cancel` is a
    // script's cancel, which no session holds).
    if (IsWord(words[0], "file") && words.size() == 2 && !IsWord(words[1], "cancel") && !scene_ && !opened_ &&
        files_.size() < static_cast<std::size_t>(kBandCount)) {
      std::string reason;
      const std::optional<std::string> resolved = ResolveSessionFile(words[1].text, folder_, reason);
      if (!resolved) return fileError("band file", words[1].text, reason);
      // The order of the lines is the band order, band 1 first. An eighth file line fails the
      // count test above and is refused.
      files_.push_back(*resolved);
      return true;
    }
    // Accepted once, and only with exactly seven files read. After it, opened_ shuts out further
    // file lines.
    if (IsWord(words[0], "key") && words.size() == 2 && !words[1].quoted && EqualIgnoringCase(words[1].text, "ctrl+o") &&
        files_.size() == static_cast<std::size_t>(kBandCount) && !opened_) {
      opened_ = true;
      return true;
    }
  }
  error = "its line \"" + EscapeControlCharacters(std::string(line.substr(0, kQuotedLineBytes))) +
          "\" is not one that Zandrel writes";
  return false;
}

std::optional<SessionFileContents> SavedSessionReader::Finish(std::string& error) const {
  // This also catches too few files: after three file lines the key is never accepted, so opened_
  // is still false at the end.
  if (!files_.empty() && !opened_) {
    error = "it names band files but does not open them";
    return std::nullopt;
  }
  if (channels_) {
    error = "it names a composite's channels but does not show it";
    return std::nullopt;
  }
  SessionFileContents contents;
  if (scene_) {
    contents.source = *scene_;
    contents.view = view_;
  } else if (opened_) {
    contents.source = LoadedSource::BandFiles(files_);
  }
  // With neither a scene nor opened files the contents stay at their defaults. That is a success,
  // not an error, and is how a session without files reads back.
  return contents;
}

std::optional<SessionFileContents> ReadSessionFileText(std::string_view text, const std::string& folder,
                                                       std::string& error) {
  // The test skips a byte order mark on its own copy of the view, so the mark has to be removed
  // again before the lines are read.
  if (!IsSessionFileText(text)) {
    error = "it is not a session file of Zandrel";
    return std::nullopt;
  }
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  SavedSessionReader reader(folder);
  // The first refused line ends the reading with its reason in error; Finish runs only when every
  // line was accepted.
  if (!ForEachLine(text, [&](std::string_view line) { return reader.Take(line, error); })) return std::nullopt;
  return reader.Finish(error);
}

// Answers true for a path where stat finds nothing, a folder or an empty file. Any other path must
// be a regular file of limited size that shows the session mark.
bool SaveMayReplace(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return true;
  if (!S_ISREG(status.st_mode)) return false;
  if (status.st_size == 0) return true;
  if (status.st_size > kLargestSessionFile) return false;
  // Not waiting on a file that turned into a pipe since.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  std::string text(static_cast<std::size_t>(status.st_size), '\0');
  // Stays 0 if the check or the read fails; the text is then empty, carries no mark, and the file
  // is not replaced.
  ssize_t got = 0;
  struct stat opened {};
  // Checks the opened descriptor and not the path, which may name something else since the first
  // stat.
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) got = ::read(fd, text.data(), text.size());
  ::close(fd);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return IsSessionFileText(text);
}

}  // namespace zandrel
