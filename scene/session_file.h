// The document's saved form: a small session file that loads the planes' source again. It is a
// session script, so `zandrel --script FILE` plays it too: a comment line that marks it, then a
// `scene` line (the scene's files with their load settings) or the seven `file` answers of a File
// Open and its `key Ctrl+O`. A document whose planes have no source to load again (the
// demonstration scene, a File Open that stopped short) saves the mark alone.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "scene/loaded_source.h"

namespace zandrel {

// The file's text for a source.
std::string SessionFileText(const LoadedSource& source);

// Whether a file's text is one of these: its first line is the mark.
bool IsSessionFileText(std::string_view text);

// The source a session file's text loads: nothing for the mark alone; an error for a text that
// is not one of these files or holds other lines.
struct SessionFileContents {
  LoadedSource source;
};
std::optional<SessionFileContents> ReadSessionFileText(std::string_view text, std::string& error);

// Whether the file at path may be replaced by a save: it does not exist, is empty, or is a
// session file. Any other file is the user's data, which a save never replaces. A folder is left
// to the save, which cannot write it and says so as for any other name it cannot write.
bool SaveMayReplace(const std::string& path);

}  // namespace zandrel
