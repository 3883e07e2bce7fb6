// What the planes were last loaded from, so that a saved session or a recent-file entry can load
// them again: a scene (its files, as full paths, and its load settings), or the seven band files
// of a File Open that read them all. The demonstration scene, a File Open that stopped short and
// the start of the program have none.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scene/scene_request.h"

namespace zandrel {

struct LoadedSource {
  enum class Kind { None, Scene, BandFiles };
  Kind kind = Kind::None;
  SceneRequest scene;                  // Kind::Scene
  std::vector<std::string> bandFiles;  // Kind::BandFiles: seven full paths, band 1 first

  static LoadedSource Scene(SceneRequest request);
  static LoadedSource BandFiles(std::vector<std::string> paths);
};

// The source as one line of words: `scene FILE... [bands=...] [window=...] [stretch=...]`, as
// a session script writes a scene, or `bands FILE1 ... FILE7`; empty for none.
std::string SourceLine(const LoadedSource& source);
// The line read back; nothing, with the reason, when it is neither form.
std::optional<LoadedSource> ParseSourceLine(std::string_view line, std::string& error);

// The recent-file list's entry for the source: the full path of a scene of one file loaded with
// its defaults (which `zandrel FILE` opens the same way), otherwise the source's line; empty for
// none.
std::string RecentEntry(const LoadedSource& source);
// Puts the source's entry first in the application's recent-file list.
void NoteRecentSource(const LoadedSource& source);

// A short name of the source for a menu: the scene's first file name (and "+N files" for more),
// or the band files' first and last names.
std::string SourceMenuName(const LoadedSource& source);

}  // namespace zandrel
