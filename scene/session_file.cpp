#include "scene/session_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "platform/control_characters.h"
#include "platform/script_words.h"
#include "platform/session.h"
#include "scene/session_paths.h"

namespace zandrel {
namespace {

constexpr std::string_view kMark = "# Zandrel session";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kOpenKey = "key Ctrl+O";
// A session file holds a few lines; a file far larger is none.
constexpr off_t kLargestSessionFile = 1 << 20;
// A message quotes this much of a line.
constexpr std::size_t kQuotedLineBytes = 80;

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

bool IsWord(const ScriptToken& token, std::string_view word) { return !token.quoted && token.text == word; }

std::string Quoted(const std::string& name) { return "\"" + EscapeControlCharacters(name) + "\""; }

// Calls take for each line of text, split at line feeds, until it returns false.
template <typename Take>
bool ForEachLine(std::string_view text, Take take) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    if (!take(text.substr(0, end))) return false;
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return true;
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

bool IsSessionMarkLine(std::string_view line) { return TrimScriptBlanks(line).starts_with(kMark); }

bool IsSessionFileText(std::string_view text) {
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  bool marked = false;
  ForEachLine(text, [&](std::string_view line) {
    if (!IsBlankOrCommentScriptLine(line)) return false;
    marked = IsSessionMarkLine(line);
    return !marked;
  });
  return marked;
}

bool SavedSessionReader::Take(std::string_view line, std::string& error) {
  if (IsBlankOrCommentScriptLine(line)) return true;
  const std::optional<std::vector<ScriptToken>> tokens =
      line.find('\0') == std::string_view::npos ? TokenizeScriptLine(line, error) : std::nullopt;
  const auto fileError = [&](const char* what, const std::string& file, const std::string& reason) {
    error = std::string("its ") + what + " " + Quoted(file) + " cannot be opened: " + reason;
    return false;
  };
  if (tokens && !tokens->empty()) {
    const std::vector<ScriptToken>& words = *tokens;
    if (IsWord(words[0], "scene") && !scene_ && files_.empty()) {
      std::optional<LoadedSource> scene = ParseSourceLine(line, error);
      if (!scene) return false;
      for (std::string& file : scene->scene.files) {
        std::string reason;
        const std::optional<std::string> resolved = ResolveSessionFile(file, folder_, reason);
        if (!resolved) return fileError("scene file", file, reason);
        file = *resolved;
      }
      scene_ = std::move(scene);
      return true;
    }
    // A band file, as Save Session writes it: one quoted path a line (an unquoted `cancel` is a
    // script's cancel, which no session holds).
    if (IsWord(words[0], "file") && words.size() == 2 && !IsWord(words[1], "cancel") && !scene_ && !opened_ &&
        files_.size() < static_cast<std::size_t>(kBandCount)) {
      std::string reason;
      const std::optional<std::string> resolved = ResolveSessionFile(words[1].text, folder_, reason);
      if (!resolved) return fileError("band file", words[1].text, reason);
      files_.push_back(*resolved);
      return true;
    }
    if (IsWord(words[0], "key") && words.size() == 2 && !words[1].quoted && Lower(words[1].text) == "ctrl+o" &&
        files_.size() == static_cast<std::size_t>(kBandCount) && !opened_) {
      opened_ = true;
      return true;
    }
  }
  error = "its line \"" + EscapeControlCharacters(std::string(line.substr(0, kQuotedLineBytes))) +
          "\" is not one that Zandrel writes";
  return false;
}

std::optional<LoadedSource> SavedSessionReader::Finish(std::string& error) const {
  if (!files_.empty() && !opened_) {
    error = "it names band files but does not open them";
    return std::nullopt;
  }
  if (scene_) return scene_;
  if (opened_) return LoadedSource::BandFiles(files_);
  return LoadedSource{};
}

std::optional<LoadedSource> ReadSessionFileText(std::string_view text, const std::string& folder, std::string& error) {
  if (!IsSessionFileText(text)) {
    error = "it is not a session file of Zandrel";
    return std::nullopt;
  }
  if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
  SavedSessionReader reader(folder);
  if (!ForEachLine(text, [&](std::string_view line) { return reader.Take(line, error); })) return std::nullopt;
  return reader.Finish(error);
}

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
  ssize_t got = 0;
  struct stat opened {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode)) got = ::read(fd, text.data(), text.size());
  ::close(fd);
  text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  return IsSessionFileText(text);
}

}  // namespace zandrel
