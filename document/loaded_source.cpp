/*
 * Turns the record of a load into one line of words and back, so that the same text can serve a
 * saved scene and a recent-file entry. SourceLine writes the line and ParseSourceLine reads it,
 * and both hold to one convention: file names are quoted, settings are bare. RecentEntry shortens
 * the line to a plain path where that loses nothing, and NoteRecentSource hands the entry to the
 * application's list.
 */
#include "document/loaded_source.h"

#include <filesystem>

#include "platform/script_words.h"
#include "platform/session.h"
#include "platform/window.h"

namespace zandrel {
namespace {

constexpr std::string_view kSceneWord = "scene";
constexpr std::string_view kBandsWord = "bands";

std::string FileName(const std::string& path) { return std::filesystem::path(path).filename().string(); }

}  // namespace

LoadedSource LoadedSource::Scene(SceneRequest request) {
  LoadedSource source;
  source.kind = Kind::Scene;
  source.scene = std::move(request);
  return source;
}

LoadedSource LoadedSource::BandFiles(std::vector<std::string> paths) {
  LoadedSource source;
  source.kind = Kind::BandFiles;
  source.bandFiles = std::move(paths);
  return source;
}

std::string SourceLine(const LoadedSource& source) {
  std::string line;
  if (source.kind == LoadedSource::Kind::Scene) {
    line = kSceneWord;
    // A file is always quoted, so that no file name reads as a setting.
    for (const std::string& file : source.scene.files) line += " " + session_log::Quote(file);
    for (const std::string& setting : SceneSettingWords(source.scene)) line += " " + setting;
  } else if (source.kind == LoadedSource::Kind::BandFiles) {
    line = kBandsWord;
    for (const std::string& file : source.bandFiles) line += " " + session_log::Quote(file);
  }
  // Kind::None passes both branches, so the line stays empty, and NoteRecentSource then adds no
  // entry.
  return line;
}

std::optional<LoadedSource> ParseSourceLine(std::string_view line, std::string& error) {
  std::optional<std::vector<ScriptToken>> tokens = TokenizeScriptLine(line, error);
  if (!tokens) return std::nullopt;
  // The emptiness test has to come first, since front() on an empty vector is undefined. A quoted
  // first word is refused because quotes mark a file name, not a keyword.
  if (tokens->empty() || tokens->front().quoted ||
      (tokens->front().text != kSceneWord && tokens->front().text != kBandsWord)) {
    error = "it is neither a scene nor a set of band files";
    return std::nullopt;
  }
  const bool scene = tokens->front().text == kSceneWord;
  SceneRequest request;
  std::vector<std::string> files, settings;
  for (std::size_t i = 1; i < tokens->size(); ++i) {
    const ScriptToken& token = (*tokens)[i];
    // Quoting decides before spelling does: a quoted word goes to the files even if it looks like
    // a setting. In a bands line every word after the first is a file.
    if (scene && !token.quoted && IsSceneSettingWord(token.text)) settings.push_back(token.text);
    else files.push_back(token.text);
  }
  if (files.empty() || (!scene && files.size() != static_cast<std::size_t>(kBandCount))) {
    error = scene ? "it names no file" : "it does not name seven band files";
    return std::nullopt;
  }
  if (!scene) return LoadedSource::BandFiles(std::move(files));
  request.files = std::move(files);
  if (!ApplySceneSettingWords(settings, request, error)) return std::nullopt;
  return LoadedSource::Scene(std::move(request));
}

std::string RecentEntry(const LoadedSource& source) {
  // The leading '/' makes the bare path independent of the current folder and keeps it distinct
  // from a line that starts with "scene" or "bands". One file /data/a.tif without settings gives
  // just that path; with a setting it gives the whole scene line.
  if (source.kind == LoadedSource::Kind::Scene && source.scene.files.size() == 1 &&
      SceneSettingWords(source.scene).empty() && source.scene.files.front().starts_with('/'))
    return source.scene.files.front();
  return SourceLine(source);
}

void NoteRecentSource(const LoadedSource& source) {
  const std::string entry = RecentEntry(source);
  if (CWinApp* app = AfxGetApp(); app != nullptr && !entry.empty()) app->RecentFiles().AddEntry(entry);
}

std::string SourceMenuName(const LoadedSource& source) {
  if (source.kind == LoadedSource::Kind::Scene) {
    // The scene must name at least one file, as ParseSourceLine ensures; with none, the
    // subtraction would wrap around. Two files give "a.tif +1 file", three give "a.tif +2 files".
    const std::size_t more = source.scene.files.size() - 1;
    return FileName(source.scene.files.front()) +
           (more > 0 ? " +" + std::to_string(more) + (more == 1 ? " file" : " files") : std::string());
  }
  if (source.kind == LoadedSource::Kind::BandFiles)
    return FileName(source.bandFiles.front()) + " ... " + FileName(source.bandFiles.back());
  return {};
}

}  // namespace zandrel
